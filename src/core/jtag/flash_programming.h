#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/jtag/debug_link.h"
#include "core/jtag/flash_plan.h"
#include "core/jtag/jtag_operations.h"
#include "core/jtag/trap_routine.h"

namespace atalaya {

// Who programs the flash: the two senders speak of it in their own words.
enum class FlashCaller { kFlashTable, kFile };

// What to program and how.
struct FlashSend {
  std::span<const uint8_t> image;  // every byte of it goes to `address` on
  uint32_t address = 0;
  FlashChipPlace chip;
  bool verify = true;  // "Verificar escritura en Flash"
  bool force = false;  // "Forzar escritura en todos los bloques"
  FlashCaller caller = FlashCaller::kFile;
  // Asked after a block failed, with the block's start; without it the user is asked.
  std::function<FailureChoice(uint32_t block_start, const std::string& question)> ask;
};

struct FlashOutcome {
  uint32_t done = 0;  // the image's bytes that count as written
  // Blocks the user chose to leave after they failed: their bytes count as done, but the chip
  // does not hold them.
  std::vector<uint32_t> ignored_blocks;
};

// The image programmed block by block over one JTAG connection, with the routine loaded first:
// a block that already holds its bytes is left alone (unless forced), any other is erased and
// programmed, then read back (when verifying); a block that fails is the user's to abort, retry
// or ignore. A block the image covers only in part is read first and programmed whole with the
// image's bytes merged in, so the rest of it keeps what the chip held.
FlashOutcome ProgramFlash(DebugLink& link, TrapRoutine& trap, const FlashSend& send,
                          const JtagContext& context);

// Reads `count` bytes from `address` on into `out` block by block: how many came before a
// read failed.
uint32_t ReadMemory(DebugLink& link, uint32_t address, uint32_t count, std::vector<uint8_t>& out);

}  // namespace atalaya
