#include "platform/steady_clock.h"

namespace atalaya {

uint32_t SteadyClock::TickMs() {
  const auto elapsed = std::chrono::steady_clock::now() - start_;
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void SteadyClock::CycleDelay(uint32_t n) {
  // Each pass reads and writes memory the compiler must assume someone else watches, so the
  // loop runs every pass however it is optimised.
  volatile uint32_t passes = 0;
  for (uint64_t pass = 0; pass <= n; ++pass) passes = passes + 1;
}

}  // namespace atalaya
