/*
 * Follows the PC's debug-unit traffic to decide when a loaded trap routine starts and when each of
 * its commands completes. MemoryWritten tracks runs of contiguous writes to learn where a
 * routine's worth of bytes was loaded. ControlWritten starts the routine when the handler word
 * points there. While the routine runs, a write to the command word arms a countdown, and reads of
 * that word in MemoryRead count it down until Finish runs the command and sets the done bit. The
 * fault plan can stop the start, hang a command, or spoil or fail it.
 */
#include "sim/jtag/trap_routine.h"

#include <vector>

#include "core/jtag/trap_mark.h"
#include "core/service/checksum.h"
#include "sim/jtag/trap_commands.h"

namespace atalaya::sim {
namespace {

// Half-open ranges compared in 64 bits, so an end past 0xFFFFFFFF cannot wrap. For example, 4
// bytes at 0xFFFFFFFE do not overlap a range starting at 0.
bool Overlaps(uint32_t address, size_t count, uint32_t start, size_t length) {
  return count > 0 && length > 0 && uint64_t{address} < uint64_t{start} + length &&
         uint64_t{start} < uint64_t{address} + count;
}

std::optional<uint32_t> WordAt(const DecoderMemory& memory, uint32_t address) {
  const std::optional<std::vector<uint8_t>> bytes = memory.Read(address, 4);
  if (!bytes) return std::nullopt;
  return LoadWord(bytes->data());
}

}  // namespace

TrapRoutine::TrapRoutine(DecoderState& state, const JtagFaultPlan& plan)
    : state_(state), plan_(plan) {}

uint32_t TrapRoutine::ControlWritten(uint32_t value) {
  // Any other value reads back as written and leaves the routine's state alone.
  if (value != kTakeTrap) return value;
  running_ = false;
  // Taking the trap ends any running routine and drops a waiting command, even when no new routine
  // starts.
  busy_reads_left_ = -1;
  if (plan_.trap_no_start || !loaded_at_) return value;
  // An unreadable handler word gives nullopt, which compares unequal, so nothing starts.
  if (WordAt(state_.memory, kTrapHandlerAddress) != loaded_at_) return value;
  // Both trap words are on-chip memory, always there to read.
  command_block_ = WordAt(state_.memory, kTrapBlockPointerAddress).value_or(0);
  running_ = true;
  return kRunning;
}

void TrapRoutine::MemoryWritten(uint32_t address, size_t count) {
  if (count == 0) return;
  // A write beginning exactly at run_end_ extends the run; any other address starts a new run
  // there.
  if (address != run_end_) {
    // Bytes written over a loaded routine from elsewhere leave no routine there.
    if (loaded_at_ && Overlaps(address, count, *loaded_at_, kTrapRoutineLength)) loaded_at_.reset();
    run_start_ = address;
    run_end_ = address;
  }
  run_end_ += count;
  // For example, a routine written in chunks, each starting where the last ended, is marked loaded
  // at its first address once the total reaches kTrapRoutineLength. Later contiguous writes keep
  // that start.
  if (run_end_ - run_start_ >= kTrapRoutineLength) loaded_at_ = run_start_;
  // Any write touching the 4-byte command word makes it be read again.
  if (running_ && Overlaps(address, count, command_block_, 4)) CommandWordWritten();
}

void TrapRoutine::CommandWordWritten() {
  const std::optional<uint32_t> code = WordAt(state_.memory, command_block_);
  // A readable code with the done bit clear arms the countdown. A code with the bit set, or an
  // unreadable word, leaves no command waiting.
  busy_reads_left_ = code && (*code & kTrapDoneBit) == 0 ? kBusyReads : -1;
}

void TrapRoutine::MemoryRead(uint32_t address, size_t count) {
  // With trap_hang the countdown never moves, so the done bit is never set.
  if (!running_ || busy_reads_left_ < 0 || plan_.trap_hang) return;
  if (!Overlaps(address, count, command_block_, 4)) return;
  // With kBusyReads 3, the first three reads of the word count down to 0. The fourth calls Finish
  // before that read is served, so it sees the done bit.
  if (busy_reads_left_ > 0) {
    --busy_reads_left_;
    return;
  }
  Finish();
}

void TrapRoutine::Finish() {
  busy_reads_left_ = -1;
  TrapCommandOutcome outcome;
  const std::optional<std::vector<uint8_t>> bytes =
      state_.memory.Read(command_block_, TrapCommandBlock::kBytes);
  if (!bytes) {
    state_.violations.push_back("jtag: rutina trap: el bloque de órdenes en " +
                                HexDigits(command_block_, 8) + " no cabe en la memoria");
  } else {
    TrapCommandBlock block;
    for (size_t i = 0; i < TrapCommandBlock::kWords; ++i) {
      block.words[i] = LoadWord(&(*bytes)[4 * i]);
    }
    TrapCommandFaults faults;
    // With trap_bad_block_once, the spoil stops after the first command that actually hit the
    // address.
    if (!(plan_.trap_bad_block_once && bad_block_spent_)) faults.spoil_at = plan_.trap_bad_block;
    faults.erase_fails = plan_.trap_erase_fails;
    outcome = RunTrapCommand(state_, block, faults);
    if (outcome.spoiled) bad_block_spent_ = true;
  }
  // The callback runs before the done bit is written, as the header requires.
  if (outcome.changed && on_storage_changed) on_storage_changed(*outcome.changed);
  // The command word was written by the PC, so it is memory that takes writes.
  uint8_t done[4];
  // Rereads the word and ORs in the done bit, so the code bits stay as the PC wrote them.
  StoreWord(done, WordAt(state_.memory, command_block_).value_or(0) | kTrapDoneBit);
  state_.memory.Write(command_block_, done, 4);
}

}  // namespace atalaya::sim
