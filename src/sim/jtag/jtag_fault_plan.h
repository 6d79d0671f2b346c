#pragma once

#include <cstdint>
#include <optional>

#include "core/jtag/debug_link.h"

namespace atalaya::sim {

// Identification codes the TAP can answer with: the two processors the PC names, and one of
// the same maker that it does not know.
using atalaya::kSti5510IdCode;
using atalaya::kSti5512IdCode;
inline constexpr uint32_t kUnknownCpuIdCode = 0x1D45A041;

// The ways the decoder's JTAG side or its cable misbehaves, so the PC's debug-link steps can be
// tried against each. The default plan is a healthy STi5512 on a good cable.
struct JtagFaultPlan {
  uint32_t idcode = kSti5512IdCode;
  int tdo_stuck = -1;      // 0 or 1: TDO reads this level whatever the TAP does (a broken
                           // cable); -1: TDO is the TAP's
  bool no_ack = false;     // never acknowledges a byte from the PC
  bool late_ack = false;   // acknowledges each byte only after its last bit, DebugLink::
                           // kLateAckBits later, so the PC needs its wait for the acknowledge
  int read_block = 256;    // the most data bytes one read is answered with (4..256, a
                           // multiple of 4); 64 makes the PC ask four times for a block
  bool chatter = false;    // sends data packets nobody asked for, without end, whenever it has
                           // nothing else to send
  int count_low_bits = 0;  // 0 to 3: set in every count byte, where the PC must ignore them
                           // (a full block of 256 then comes as 1, 2 or 3, 64 as 41 hex)
  int stop_read_at = -1;   // every read's answer stops after this many data bytes, though its
                           // count byte promised more; -1: never

  // The trap routine (TrapRoutine).
  bool trap_no_start = false;  // taking the trap never starts a loaded routine: the control
                               // word reads back what the PC wrote, never 60000 hex
  bool trap_hang = false;      // a started routine takes each command and never finishes it:
                               // the done bit stays clear and nothing is carried out
  // A program command covering this flash address leaves the byte there wrong, so the PC's
  // check of the block it sent fails; with trap_bad_block_once only the first such command.
  std::optional<uint32_t> trap_bad_block = std::nullopt;
  bool trap_bad_block_once = false;
  bool trap_erase_fails = false;  // block and chip erases finish but change nothing
};

}  // namespace atalaya::sim
