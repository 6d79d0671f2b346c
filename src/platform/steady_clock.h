#pragma once

#include <chrono>

#include "core/shell/clock.h"

namespace atalaya {

// The machine's clock: milliseconds from a monotonic clock, immune to changes of the wall
// clock, and a delay loop the compiler cannot remove.
class SteadyClock : public Clock {
 public:
  SteadyClock() : start_(std::chrono::steady_clock::now()) {}
  uint32_t TickMs() override;
  void CycleDelay(uint32_t n) override;

 private:
  std::chrono::steady_clock::time_point start_;
};

}  // namespace atalaya
