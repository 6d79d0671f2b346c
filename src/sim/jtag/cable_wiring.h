#pragma once

#include <cstdint>

namespace atalaya::sim {

// The home-made JTAG cable on the PC's parallel port, seen from the decoder's end: which bit of
// the PC's data register drives each line into the decoder, and which bit of its status
// register shows the one line out. Bits 4 to 7 of the data register go nowhere.
struct CableWiring {
  uint8_t tms;    // data bit 0, pin 2
  uint8_t tck;    // data bit 1, pin 3
  uint8_t tdi;    // data bit 2, pin 4
  uint8_t reset;  // data bit 3, pin 5: the debug unit's reset, low holds it in reset
  uint8_t tdo;    // status bit 4 (Select), pin 13: reads 1 when the line is high
};

inline constexpr CableWiring kCableWiring{
    .tms = 0x01, .tck = 0x02, .tdi = 0x04, .reset = 0x08, .tdo = 0x10};

}  // namespace atalaya::sim
