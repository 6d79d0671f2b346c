#pragma once

#include <cstdint>

namespace atalaya {

// Time as the tasks see it: the millisecond tick counter they measure speed and time-outs with,
// and the counted loop the parallel-port timings are given in.
class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds from an arbitrary start; wraps like a 32-bit counter.
  virtual uint32_t TickMs() = 0;
  // n + 1 passes of a loop that really runs (the settings' delays in "ciclos" count them), so
  // a delay of 0 is still one pass.
  virtual void CycleDelay(uint32_t n) = 0;
};

// Waits, busy, until more than `ms` milliseconds have passed on the clock's tick counter. The
// time is measured as a difference, so a counter that wraps meanwhile cannot stretch the wait.
inline void TickWait(Clock& clock, uint32_t ms) {
  const uint32_t start = clock.TickMs();
  while (clock.TickMs() - start <= ms) {
  }
}

}  // namespace atalaya
