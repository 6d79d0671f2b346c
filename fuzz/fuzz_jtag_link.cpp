// The TDO line is outside input: a cable wired wrong, a decoder that answers nonsense, talks
// without end or stops halfway. Whatever it says, every request on the debug link must end
// within the bounds of its waits, never store past its buffer, and answer only what a request
// may answer.
//
// The trap routine's load and commands and a flash block's compare, erase, program and verify
// read the decoder's answers too: whatever comes back, each ends within its limits, and a send
// counts its bytes written only when the block was good.
//
// Input: WStartBits (one byte, 3 to 66), the request (one byte: read block, read word, write
// block, identification code, routine load and a block erase, a one-block flash send), its length
// for a write (one byte), then the TDO samples, one bit
// per status read, least significant bit of each byte first; once they run out the last one
// holds, as a line stuck in one state would.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/config/text_table.h"
#include "core/jtag/debug_link.h"
#include "core/jtag/flash_programming.h"
#include "core/jtag/jtag_cable.h"
#include "core/jtag/trap_routine.h"
#include "core/lpt/port_io.h"
#include "fuzz_support.h"
#include "sim/stepping_clock.h"
#include "support/recording_sinks.h"

namespace atalaya::fuzz {
namespace {

class TdoFromInput : public PortIo {
 public:
  explicit TdoFromInput(std::string_view bits) : bits_(bits) {}
  std::optional<std::string> Open() override { return std::nullopt; }
  void Close() override {}
  std::string Describe() const override { return "fuzz"; }
  uint8_t In(uint16_t offset) override {
    if (offset != kStatusRegister) return 0;
    ++status_reads;
    if (next_ < bits_.size() * 8) {
      last_ = (static_cast<uint8_t>(bits_[next_ / 8]) >> (next_ % 8)) & 1;
      ++next_;
    }
    return last_ ? kCableWiring.tdo : 0;
  }
  void Out(uint16_t, uint8_t) override {}
  uint64_t status_reads = 0;

 private:
  std::string_view bits_;
  size_t next_ = 0;
  uint8_t last_ = 0;
};

}  // namespace
}  // namespace atalaya::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace atalaya;
  using namespace atalaya::fuzz;
  InputReader input(data, size);
  const uint32_t wait_start = 3 + input.Byte() % 64;
  const int request = input.Byte() % 6;
  const int write_length = 4 * (1 + input.Byte() % 63);
  TdoFromInput io(input.Rest());
  sim::SteppingClock clock(0, 1, 1);
  JtagCable cable(io, clock, 0);
  RecordingLog log;
  RecordingUser user;
  const TextTable texts;
  DebugLink link(cable, wait_start, log, user, texts);

  // The longest a decoder's byte may take: a start renewed by acknowledges up to eight times
  // over, then its eight bits.
  const uint64_t per_byte = 8 * uint64_t{wait_start} + 8;
  const uint64_t per_sent_byte = 8 + 64;
  const uint64_t drain = 1024 * per_byte + per_byte;  // the last, failing, wait included
  switch (request) {
    case 0:
    case 1: {
      // Exactly the buffer a request is given, on the heap, so a store past it is caught.
      auto buffer = std::make_unique<ReadBuffer>();
      const int stored =
          request == 0 ? link.ReadBlock(0x40000000, *buffer) : (link.ReadWord(0x3000) ? 4 : 0);
      FUZZ_CHECK(stored == 0 || (stored >= 4 && stored <= 256 && stored % 4 == 0));
      FUZZ_CHECK(io.status_reads <= 5 + drain + 5 * per_sent_byte + 257 * per_byte);
      // Only the status word's failure speaks for itself.
      FUZZ_CHECK(user.errors.size() == (request == 1 && stored == 0 ? 1u : 0u));
      break;
    }
    case 2: {
      const std::vector<uint8_t> bytes(static_cast<size_t>(write_length), 0xA5);
      const int written = link.WriteBlock(0x40000000, bytes);
      FUZZ_CHECK(written == 0 || written == write_length);
      FUZZ_CHECK(io.status_reads <= 5 + drain + (5 + 252) * per_sent_byte);
      break;
    }
    case 4:
    case 5: {
      RecordingStatus status;
      JtagContext context{status, log, user, texts, clock};
      TrapState state;
      TrapSetup setup{state, 0x40010000, [] { return std::optional(std::string(696, '\x11')); }};
      TrapRoutine routine(link, setup, context);
      // Any one request, a read or a write of the longest kind, with its drain.
      const uint64_t per_request = 5 + drain + (5 + 252) * per_sent_byte + 257 * per_byte;
      if (request == 4) {
        const bool erased = routine.Load() && routine.EraseBlock(0x60000000, 0x60000000, 48);
        // The load's requests: three writes, two word writes, three reads, at most 100 reads
        // of the control word and a last write; the erase's four writes and 1000 reads.
        FUZZ_CHECK(io.status_reads <= (3 + 2 + 3 + 100 + 2 + 4 + 1000) * per_request);
        FUZZ_CHECK(!erased || state.loaded);
      } else {
        FlashChipPlace chip{0x60000000, {}};
        chip.layout.block_count = 1;
        chip.layout.blocks[1] = 16;
        const std::vector<uint8_t> image(8, 0xA5);
        // The user aborts after the first failed block (no answers scripted).
        const FlashOutcome outcome = ProgramFlash(
            link, routine, {image, 0x60000004, chip, true, false, FlashCaller::kFile, {}}, context);
        FUZZ_CHECK(outcome.done == 0 || outcome.done == image.size());
        FUZZ_CHECK(outcome.ignored_blocks.empty());
        FUZZ_CHECK(user.questions.size() <= 1);
      }
      break;
    }
    default:
      cable.ReadIdCode();
      FUZZ_CHECK(io.status_reads == 5 + 32);
      break;
  }
  return 0;
}
