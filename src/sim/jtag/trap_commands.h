#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "sim/state/decoder_state.h"

namespace atalaya::sim {

// The commands a started trap routine carries out for the PC, each described by a block of
// eight little-endian words at the command block address P. Word 0 is the code (bit 0 is the
// routine's "done"); the others, by command:
//
//   word  program        erase block     erase chip   EEPROM read / write
//   1     destination    block start
//   2     source (RAM)
//   3     byte count                                   device address (A0 hex)
//   4     chip start     chip start      chip start   EEPROM offset
//   5                                                  byte count
//   6                                                  RAM buffer
//   7                    erase mode
struct TrapCommandBlock {
  static constexpr size_t kWords = 8;
  static constexpr size_t kBytes = 4 * kWords;

  std::array<uint32_t, kWords> words{};

  uint32_t code() const { return words[0]; }
};

inline constexpr uint32_t kTrapDoneBit = 0x1;
inline constexpr uint32_t kTrapProgramCode = 0x100;
inline constexpr uint32_t kTrapEraseBlockCode = 0x200;
inline constexpr uint32_t kTrapEraseChipCode = 0x400;
inline constexpr uint32_t kTrapEepromReadCode = 0x800;
inline constexpr uint32_t kTrapEepromWriteCode = 0x1000;
// The EEPROM's address on the decoder's serial bus; the routine talks to no other device.
inline constexpr uint32_t kEepromDeviceAddress = 0xA0;

// The ways the fault plan makes a command go wrong.
struct TrapCommandFaults {
  // A program command covering this flash address programs the byte there with its lowest bit
  // inverted: a 0 that would not program stays 1, a 1 is lost to 0. Over erased flash the byte
  // always reads back wrong.
  std::optional<uint32_t> spoil_at;
  bool erase_fails = false;  // erases change nothing
};

struct TrapCommandOutcome {
  std::optional<StoragePart> changed;  // the part a flash or EEPROM write command changed
  bool spoiled = false;                // the command covered TrapCommandFaults::spoil_at
};

// Carries out one command against the decoder's memory and EEPROM. A field out of range (a chip
// start where no chip starts, a range past a chip's or the EEPROM's end, memory that cannot be
// read or written, a block start that is no block's, an erase mode the chip does not use,
// another device, an unknown code) is recorded in state.violations, and nothing is done.
TrapCommandOutcome RunTrapCommand(DecoderState& state, const TrapCommandBlock& block,
                                  const TrapCommandFaults& faults);

}  // namespace atalaya::sim
