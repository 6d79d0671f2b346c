#pragma once

#include <cstdint>

#include "core/shell/clock.h"

namespace atalaya::sim {

// Time for tests and the virtual decoder: it moves on by a fixed step every time somebody looks
// at it and by a fixed time for every delay pass, so a two-second wait costs microseconds and
// the results do not depend on the machine's speed.
class SteppingClock : public Clock {
 public:
  // `look_ms`: what each TickMs adds (50 ms is about one EEPROM row on a 9600-baud line);
  // `pass_ns`: what each delay pass adds.
  explicit SteppingClock(uint32_t start_ms = 1000, uint32_t look_ms = 50, uint64_t pass_ns = 100)
      : now_ns_(uint64_t{start_ms} * kNsPerMs),
        look_ns_(uint64_t{look_ms} * kNsPerMs),
        pass_ns_(pass_ns) {}

  uint32_t TickMs() override {
    now_ns_ += look_ns_;
    return static_cast<uint32_t>(now_ns_ / kNsPerMs);  // wraps as the tick counter does
  }
  void CycleDelay(uint32_t n) override {
    now_ns_ += (uint64_t{n} + 1) * pass_ns_;
    passes_ += uint64_t{n} + 1;
  }

  // Every delay pass so far, for tests of the timings.
  uint64_t passes() const { return passes_; }
  uint32_t now_ms() const { return static_cast<uint32_t>(now_ns_ / kNsPerMs); }

 private:
  static constexpr uint64_t kNsPerMs = 1'000'000;
  uint64_t now_ns_;
  uint64_t look_ns_;
  uint64_t pass_ns_;
  uint64_t passes_ = 0;
};

}  // namespace atalaya::sim
