#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "core/jtag/debug_link.h"
#include "core/jtag/jtag_operations.h"
#include "core/jtag/memory_image.h"
#include "core/jtag/trap_mark.h"

namespace atalaya {

// What the program knows of the trap routine for the rest of its run: once loaded it is not
// loaded again, whatever the trap address says by then (the decoder goes on running the first).
struct TrapState {
  bool loaded = false;
  uint32_t command_block = 0;  // P, read from 80000048 during the load
};

// Where the routine comes from and where it goes.
struct TrapSetup {
  TrapState& state;
  uint32_t address = 0x40010000;  // TrapAdr
  // The routine file's bytes, or nothing when it cannot be read; asked only for a load.
  std::function<std::optional<std::string>()> read_file;
  // Whether the port reaches the virtual decoder, the only one the stand-in routine may go to.
  bool virtual_decoder = false;
};

// Commands the routine carries out, and how many reads of the command word each may take.
inline constexpr uint32_t kTrapProgram = 0x100;
inline constexpr uint32_t kTrapEraseBlock = 0x200;
inline constexpr uint32_t kTrapEraseChip = 0x400;
inline constexpr uint32_t kTrapEepromRead = 0x800;
inline constexpr uint32_t kTrapEepromWrite = 0x1000;
inline constexpr uint32_t kTrapPollLimit = 1000;
inline constexpr uint32_t kTrapEepromWritePollLimit = 7500;
// The routine's data buffer lies this far past its own start.
inline constexpr uint32_t kTrapBufferOffset = 0x500;

// One word of a command block: its offset from P and its value.
struct TrapField {
  uint32_t offset;
  uint32_t value;
};

// The routine the program loads into decoder RAM and runs through a trap, then drives by
// writing commands into the command block at P and polling the command word for its done bit:
// the only way to erase and program flash and to reach the serial EEPROM over JTAG.
class TrapRoutine {
 public:
  TrapRoutine(DebugLink& link, TrapSetup& setup, const JtagContext& context)
      : link_(link), setup_(setup), c_(context) {}

  // Loads and starts the routine unless this run already has; false on any failure (a missing
  // file and a short write say so, a routine that does not start says nothing).
  bool Load();
  // Writes `fields` in order, then `code` at P, then reads P until bit 0 is set: false on the
  // first failed write, a failed read, or `limit` reads with bit 0 still clear.
  bool Command(uint32_t code, std::span<const TrapField> fields, uint32_t limit);

  bool EraseBlock(uint32_t chip_start, uint32_t block_address, uint8_t erase_mode);
  bool EraseChip(uint32_t chip_start);
  // Sends the first `count` of `bytes` into the routine's buffer and programs them at
  // `destination`; the log names `shown`, Dirección counts from it, the progress from
  // `progress_base`.
  bool ProgramBlock(uint32_t destination, uint32_t shown, uint32_t chip_start,
                    std::span<const uint8_t> bytes, uint32_t progress_base, uint32_t count);
  // `count` EEPROM bytes from `offset` into `image` (which must hold them): the bytes received,
  // 0 when the command failed.
  uint32_t EepromRead(MemoryImage& image, uint32_t offset, uint32_t count);
  bool EepromWrite(std::span<const uint8_t> bytes, uint32_t offset, uint32_t count);

  uint32_t buffer() const { return setup_.address + kTrapBufferOffset; }

 private:
  // The file's first 696 bytes, zero-padded; nothing, with the message shown, when it cannot be
  // had or must not go to this decoder.
  std::optional<std::string> RoutineBytes();
  bool WriteCommand(uint32_t code, std::span<const TrapField> fields);
  bool WaitDone(uint32_t limit);

  DebugLink& link_;
  TrapSetup& setup_;
  const JtagContext& c_;
};

}  // namespace atalaya
