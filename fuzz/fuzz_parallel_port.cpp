// The status register is outside input: a peripheral that answers nonsense, holds a line or
// vanishes. Whatever it answers, every step of the parallel port must end within its time
// limit and leave the control lines where the step says.
//
// Input: the delays (one byte each, kept small so a run stays quick), then the status bytes
// the peripheral answers, one per read, in order; once they run out the last one repeats, as
// a line held in one state would.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/config/text_table.h"
#include "core/lpt/parallel_port.h"
#include "core/lpt/port_io.h"
#include "fuzz_support.h"
#include "sim/stepping_clock.h"
#include "support/recording_sinks.h"

namespace atalaya::fuzz {
namespace {

// Control bits as the idle compatibility state leaves them.
constexpr uint8_t kIdleMask = 0x1F;
constexpr uint8_t kIdleValue = 0x08;  // nSelectIn low; interrupt, nInit, nAutoFd, strobe clear

// A peripheral whose status answers come from the input. Control and data read back what was
// written, as a PC's registers do.
class ScriptedPort : public PortIo {
 public:
  explicit ScriptedPort(std::string_view statuses) : statuses_(statuses) {}

  std::optional<std::string> Open() override { return std::nullopt; }
  void Close() override {}
  std::string Describe() const override { return "fuzz"; }
  uint8_t In(uint16_t offset) override {
    if (offset == kControlRegister) return control_;
    if (offset == kDataRegister) return data_;
    if (offset != kStatusRegister) return 0xFF;
    if (next_ < statuses_.size()) last_ = static_cast<uint8_t>(statuses_[next_++]);
    return last_;
  }
  void Out(uint16_t offset, uint8_t value) override {
    if (offset == kControlRegister) control_ = value;
    if (offset == kDataRegister) data_ = value;
  }
  uint8_t control() const { return control_; }

 private:
  std::string_view statuses_;
  size_t next_ = 0;
  uint8_t last_ = 0xFF;
  uint8_t control_ = 0;
  uint8_t data_ = 0;
};

// How long a step may take on a clock that moves 1 ms per reading: its waits, plus the readings
// that end each one.
uint32_t Within(uint32_t waits_ms, int waits) {
  return waits_ms + 4 * static_cast<uint32_t>(waits);
}

}  // namespace
}  // namespace atalaya::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace atalaya;
  using namespace atalaya::fuzz;
  InputReader input(data, size);
  LptDelays delays;
  delays.busy_ms = input.Byte();
  delays.strobe_cycles = input.Byte();
  delays.negotiation1_cycles = input.Byte();
  delays.negotiation2_ms = input.Byte();
  delays.negotiation3_ms = input.Byte();
  delays.negotiation4_cycles = input.Byte();
  delays.opening1_ms = input.Byte();
  delays.opening2_ms = input.Byte();
  delays.closing1_ms = input.Byte();
  delays.closing2_ms = input.Byte();

  ScriptedPort io(input.Rest());
  sim::SteppingClock clock(0, 1, 1);
  RecordingUser user;
  const TextTable texts;
  ParallelPort port(io, clock, delays, user, texts);

  uint32_t before = clock.now_ms();
  port.OpenAndNegotiate();
  FUZZ_CHECK(clock.now_ms() - before <= Within(delays.opening1_ms + delays.opening2_ms +
                                                   delays.negotiation2_ms + delays.negotiation3_ms,
                                               4));
  const LinkState opened = port.link_state();
  FUZZ_CHECK(opened == LinkState::kNoDataAvailable || opened == LinkState::kDataAvailable ||
             opened == LinkState::kError);
  // A failed negotiation says so once and leaves the port idle in compatibility mode.
  if (opened == LinkState::kError) {
    FUZZ_CHECK(user.errors.size() == 1);
    FUZZ_CHECK((io.control() & kIdleMask) == kIdleValue);
  }

  before = clock.now_ms();
  const bool terminated = port.Terminate();
  FUZZ_CHECK(clock.now_ms() - before <= Within(delays.closing1_ms + delays.closing2_ms, 2));
  FUZZ_CHECK(port.link_state() == LinkState::kCompatibility);
  if (!terminated) FUZZ_CHECK((io.control() & kIdleMask) == kIdleValue);

  for (int byte = 0; byte < 4; ++byte) {
    before = clock.now_ms();
    const ByteResult result = port.SendByte(static_cast<uint8_t>(byte * 0x55));
    FUZZ_CHECK(clock.now_ms() - before <= Within(delays.busy_ms, 1));
    // The strobe always ends high.
    FUZZ_CHECK((io.control() & 0x01) == 0);
    if (result != ByteResult::kAccepted) {
      before = clock.now_ms();
      port.RecoverAfterError();
      FUZZ_CHECK(clock.now_ms() - before <= Within(500 + 1, 2));
      FUZZ_CHECK((io.control() & kIdleMask) == kIdleValue);
      FUZZ_CHECK(port.link_state() == LinkState::kCompatibility);
    }
  }

  before = clock.now_ms();
  const int negotiated = port.Negotiate();
  FUZZ_CHECK(clock.now_ms() - before <= Within(delays.negotiation2_ms + delays.negotiation3_ms, 2));
  FUZZ_CHECK(negotiated == 0 || negotiated == 1 || negotiated == 3);
  if (negotiated == 3) FUZZ_CHECK((io.control() & kIdleMask) == kIdleValue);
  port.Terminate();
  FUZZ_CHECK(port.link_state() == LinkState::kCompatibility);
  return 0;
}
