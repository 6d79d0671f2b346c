#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace atalaya::sim {

inline constexpr size_t kEepromSize = 2048;
inline constexpr size_t kEepromRowSize = 16;
inline constexpr int kEepromRows = static_cast<int>(kEepromSize / kEepromRowSize);

using Eeprom = std::array<uint8_t, kEepromSize>;

// Everything the virtual decoder holds, in one place, so that every side it is reached from
// (the service mode on the serial line now; the parallel-port peripheral and the JTAG debug
// unit next) sees the same decoder: what "%EE=" writes, a JTAG EEPROM read gives back.
struct DecoderState {
  DecoderState() { eeprom.fill(0xFF); }  // an erased part

  Eeprom eeprom;

  // What the decoder saw that a healthy PC never sends (a command with a bad checksum, one it
  // does not know, one it had to refuse), in the order seen. A test of a healthy exchange
  // asserts that this stays empty; refusals a fault plan asks for are not counted.
  std::vector<std::string> violations;
};

}  // namespace atalaya::sim
