#pragma once

#include <cstdint>

#include "core/lpt/port_io.h"
#include "core/shell/clock.h"

namespace atalaya {

// Which register bits the home-made cable wires to which JTAG signal: TMS, TCK, TDI and the
// debug unit's reset line on the data register (pins 2 to 5), TDO on the status register's
// Select bit (pin 13). The other data bits are always written 0.
struct CableWiring {
  uint8_t tms;
  uint8_t tck;
  uint8_t tdi;
  uint8_t reset;
  uint8_t tdo;  // in the status register
};
inline constexpr CableWiring kCableWiring = {0x01, 0x02, 0x04, 0x08, 0x10};

// The instruction register's length and the instructions this program loads.
inline constexpr int kInstructionLength = 5;
inline constexpr uint32_t kIdCodeInstruction = 0x02;
inline constexpr uint32_t kLinkInstruction = 0x10;

// The JTAG cable driven bit by bit on the parallel port: the TAP state machine as far as the
// program needs it (a reset into Run-Test/Idle, an instruction scan, the identification code,
// and Shift-DR with the debug link selected, where every link bit is one clock).
class JtagCable {
 public:
  // `tck_cycles` is DuracionTCK: each half of a clock is that many passes of the delay loop,
  // plus one.
  JtagCable(PortIo& io, Clock& clock, uint32_t tck_cycles)
      : io_(io), clock_(clock), tck_cycles_(tck_cycles) {}

  // One TCK period: TDO sampled first (while TCK is still low) when asked, then TMS and TDI set
  // for the rising edge. A data write that would not change the register is skipped.
  bool ClockTap(bool tms, bool tdi, bool read_tdo);
  // The same clock, its TDO sample (the status register) stored in `*status` by the next
  // Collect: the link's eight data bits go as one run, answered at once by a distant port.
  void ClockTapLater(bool tms, bool tdi, uint8_t* status);
  void Collect() { io_.Collect(); }
  static bool Tdo(uint8_t status) { return (status & kCableWiring.tdo) != 0; }
  // Into Run-Test/Idle from any state.
  void ResetTap();
  // The debug unit's reset line (0 holds it in reset), applied by one clock.
  void SetResetLine(bool level);
  // Loads the instruction register from Run-Test/Idle, ending in Update-IR; the bits shifted
  // out, the first as bit 0.
  uint32_t ShiftIr(int length, uint32_t value);
  // The 32-bit identification code.
  uint32_t ReadIdCode();
  // Leaves the TAP in Shift-DR with the debug link selected, unless it is already there.
  void EnterLinkMode();
  void WaitMs(uint32_t ms) { TickWait(clock_, ms); }

  bool link_mode() const { return link_mode_; }

 private:
  // The writes of one clock: TMS and TDI set (unless unchanged), TCK up, TCK down.
  void Drive(bool tms, bool tdi);

  PortIo& io_;
  Clock& clock_;
  uint32_t tck_cycles_;
  bool reset_level_ = false;
  uint8_t last_data_ = 0;  // the data register as last written; 0xFF forces the next write
  bool link_mode_ = false;
};

}  // namespace atalaya
