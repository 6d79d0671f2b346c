#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "sim/jtag/jtag_fault_plan.h"
#include "sim/state/decoder_state.h"

namespace atalaya::sim {

// The trap routine as the decoder runs it: the code the PC loads into RAM or video memory and
// starts through the processor's trap, which then erases and programs flash and reads and writes
// the EEPROM at the PC's request. The virtual decoder runs no processor code; it watches what the
// PC writes and reads through the debug unit and does what the routine would.
//
// Starting: the PC writes the routine's kTrapRoutineLength bytes at T, points the handler word
// (kTrapHandlerAddress) at T and writes kTakeTrap into the debug unit's control word. If the last
// run of consecutive writes of that many bytes began at the handler's address, the routine
// starts: the control word reads kRunning until the PC writes it again, and the routine serves
// the command block whose address the block pointer word (kTrapBlockPointerAddress) held then.
// The bytes themselves are not looked at: a user's real routine and the stand-in start alike. A
// handler anywhere else (the firmware's own, in flash) starts nothing, and the control word
// reads back what was written. Taking the trap ends a routine already running, as the processor
// leaves it for the handler; the debug unit's reset does not, since it leaves the processor
// running, and the PC loads the routine once and uses it over several connections.
//
// Commands: once running, a code written into the command word with its done bit clear is a
// command (see RunTrapCommand). The PC then reads the word until the done bit is set; the first
// kBusyReads reads find it clear, the next one finds the command carried out and the bit set. A
// code written with the bit already set, or while no routine runs, is plain memory.
class TrapRoutine {
 public:
  static constexpr uint32_t kTakeTrap = 0x20000000;
  static constexpr uint32_t kRunning = 0x60000;
  // Enough for the PC's poll loop to go round a few times before the command is done.
  static constexpr int kBusyReads = 3;

  TrapRoutine(DecoderState& state, const JtagFaultPlan& plan);

  // The PC wrote `value` into the control word; what the word reads from now on.
  uint32_t ControlWritten(uint32_t value);
  // The PC's write of `count` bytes at `address` has been stored in memory.
  void MemoryWritten(uint32_t address, size_t count);
  // The PC is about to read `count` bytes from `address`.
  void MemoryRead(uint32_t address, size_t count);

  bool running() const { return running_; }
  // The command block served; meaningful while running.
  uint32_t command_block() const { return command_block_; }

  // Called after a command changed flash or the EEPROM, with the part it changed, before the PC
  // can see the command done, so the change can be kept first.
  std::function<void(StoragePart)> on_storage_changed;

 private:
  void CommandWordWritten();
  void Finish();

  DecoderState& state_;
  const JtagFaultPlan& plan_;
  // The PC's latest run of writes, each beginning where the one before ended.
  uint32_t run_start_ = 0;
  uint64_t run_end_ = 0;
  std::optional<uint32_t> loaded_at_;  // where the last routine's worth of them began
  bool running_ = false;
  uint32_t command_block_ = 0;
  int busy_reads_left_ = -1;  // for the command waiting to be done; -1: none waits
  bool bad_block_spent_ = false;
};

}  // namespace atalaya::sim
