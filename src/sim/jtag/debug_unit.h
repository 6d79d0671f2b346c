#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/jtag/jtag_fault_plan.h"
#include "sim/jtag/trap_routine.h"
#include "sim/state/decoder_state.h"

namespace atalaya::sim {

// The debug unit's own words, reached at these addresses over the link like memory. The status
// word reads a fixed value (the processor running, no breakpoint hit) and takes no writes; the
// control word reads back what was written, but while a trap routine it started runs (see
// TrapRoutine), and is cleared by the unit's reset.
inline constexpr uint32_t kDebugStatusAddress = 0x3000;
inline constexpr uint32_t kDebugControlAddress = 0x3004;
inline constexpr uint32_t kDebugStatusValue = 0x00000001;

// The processor's debug unit behind the JTAG link, byte by byte: it takes the PC's requests and
// gives the bytes of its answers; DebugLink turns both into packets.
//
// Requests, multi-byte values least significant byte first:
// - 1, a 4-byte address: a read. The answer is a count byte c and then c data bytes, read from
//   the address on: 256 (c = 0) when the address has that many readable bytes before its area
//   ends, else as many as it has, rounded down to a multiple of 4, so a read running into the
//   end of RAM is cut there and the PC's next request, at the area's end, fails. An address
//   with fewer than 4 readable bytes (outside every area) gets no answer at all: the PC's wait
//   for the count byte runs out, and the receive names that address.
// - n (a multiple of 4 from 4 to 252), a 4-byte address, n data bytes: a write, answered by
//   acknowledges only. Only RAM, the on-chip and video memory and the control word take
//   writes; flash changes through the trap routine's commands, never by a plain write. A write
//   anywhere else (flash, the status word, no memory at all) is acknowledged like any other,
//   because the link acknowledges bytes, not what they mean, and then dropped: memory stays as
//   it was, as a flash chip ignores a plain bus write, and a reading back shows it. Refusing the
//   bytes instead would leave the two ends out of step: the PC's word write sends its four value
//   bytes whatever their acknowledges, its block write stops at the first one missing, and the
//   decoder could not tell which of the two it was talking to.
// - Any other first byte is not a request: recorded as a violation and dropped.
// The trap routine the PC may load and start is told of every write the unit stores and every
// read it answers, as the routine running on the processor would see them.
class DebugUnit {
 public:
  static constexpr uint8_t kReadCommand = 1;
  static constexpr size_t kLargestRead = 256;
  static constexpr size_t kLargestWrite = 252;

  DebugUnit(DecoderState& state, const JtagFaultPlan& plan);

  // One byte from the PC; the bytes the decoder answers with (empty but at the end of a read).
  std::vector<uint8_t> Receive(uint8_t byte);
  // The unit's reset: back to waiting for a request, the control word cleared.
  void Reset();

  uint32_t control_word() const { return control_word_; }
  TrapRoutine& trap() { return trap_; }
  const TrapRoutine& trap() const { return trap_; }
  // Writes dropped because their range does not take writes, since the start.
  int64_t dropped_writes() const { return dropped_writes_; }

  // The decoder's address space as the link reaches it: the debug unit's two words, then the
  // decoder's memory.
  size_t ReadableFrom(uint32_t address) const;
  std::vector<uint8_t> Read(uint32_t address, size_t count) const;  // count ≤ ReadableFrom
  bool Writable(uint32_t address, size_t count) const;

 private:
  enum class Phase { kCommand, kAddress, kData };

  std::vector<uint8_t> Answer();
  void Write();
  void Violation(const std::string& what);

  DecoderState& state_;
  const JtagFaultPlan& plan_;
  TrapRoutine trap_;
  uint32_t control_word_ = 0;
  Phase phase_ = Phase::kCommand;
  uint8_t command_ = 0;
  int address_bytes_ = 0;  // of the request's address, taken so far
  uint32_t address_ = 0;
  std::vector<uint8_t> data_;  // of a write, taken so far
  int64_t dropped_writes_ = 0;
};

}  // namespace atalaya::sim
