#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/state/decoder_memory.h"

namespace atalaya::sim {

inline constexpr size_t kEepromSize = 2048;
inline constexpr size_t kEepromRowSize = 16;
inline constexpr int kEepromRows = static_cast<int>(kEepromSize / kEepromRowSize);

using Eeprom = std::array<uint8_t, kEepromSize>;

// Everything the virtual decoder holds, in one place, so that every side it is reached from
// (the service mode on the serial line now; the parallel-port peripheral and the JTAG debug
// unit next) sees the same decoder: what "%EE=" writes, a JTAG EEPROM read gives back.
struct DecoderState {
  // An erased EEPROM, and two chips of 2 MiB in 64 KiB blocks unless told their layouts.
  DecoderState();
  DecoderState(const FlashLayout& firmware_chip, const FlashLayout& list_chip);

  Eeprom eeprom;
  DecoderMemory memory;

  // What the decoder saw that a healthy PC never sends (a command with a bad checksum, one it
  // does not know, one it had to refuse), in the order seen. A test of a healthy exchange
  // asserts that this stays empty; refusals a fault plan asks for are not counted.
  std::vector<std::string> violations;
};

// What a decoder in use holds beyond its EEPROM: the channel list in its list chip and a test
// picture in its frame buffer, so a capture or a read of the list shows something real.
void PutStartingContents(DecoderState& state);

}  // namespace atalaya::sim
