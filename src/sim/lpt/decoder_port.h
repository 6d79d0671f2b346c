#pragma once

#include <cstdint>

#include "sim/jtag/jtag_tap.h"
#include "sim/lpt/parallel_peripheral.h"

namespace atalaya::sim {

// The decoder's end of the PC's parallel port with both cables on it at once: the firmware
// loader (ParallelPeripheral, IEEE 1284 on the control and status lines) and the JTAG TAP (data
// bits 0 to 3 in, status bit 4 out). Every register access of the PC goes through here, so one
// register stream reaches both, whichever of the two the PC is speaking to.
//
// - Data writes go to both. The loader latches the data lines only on a strobe, which the JTAG
//   steps never make; the TAP acts only on TCK edges while its reset line is high, and the
//   loader's data bytes reach it too, which the PC's ResetTap at every connection start
//   undoes.
// - Control and extended control belong to the loader alone; so do data and control reads.
// - Status: every bit is the loader's but Select (bit 4), which both drive. In a negotiation or
//   termination phase (and in the nibble mode between them) the loader drives Select, as the
//   PC's IEEE 1284 steps check it there; in compatibility mode, where the PC's loader steps
//   never look at it, the loader leaves the line to the TAP and Select shows TDO.
//
// Without a TAP it is the loader alone, Select as the loader shows it.
class DecoderPort {
 public:
  explicit DecoderPort(ParallelPeripheral& loader, JtagTap* tap = nullptr)
      : loader_(&loader), tap_(tap) {}

  uint8_t Read(uint16_t offset);
  void Write(uint16_t offset, uint8_t value);

  ParallelPeripheral& loader() const { return *loader_; }
  JtagTap* tap() const { return tap_; }
  DecoderState& state() const { return loader_->state(); }
  // The plan that decides when the PC's connection is lost.
  const LptFaultPlan& fault_plan() const { return loader_->fault_plan(); }

 private:
  ParallelPeripheral* loader_;
  JtagTap* tap_;
};

}  // namespace atalaya::sim
