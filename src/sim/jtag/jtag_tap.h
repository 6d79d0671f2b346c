#pragma once

#include <cstdint>

#include "sim/jtag/cable_wiring.h"
#include "sim/jtag/debug_link.h"
#include "sim/jtag/debug_unit.h"
#include "sim/jtag/jtag_fault_plan.h"
#include "sim/jtag/tap_state.h"
#include "sim/state/decoder_state.h"

namespace atalaya::sim {

// The decoder's JTAG test access port at the end of the PC's cable (kCableWiring): it sees the
// levels the PC writes into its data register and drives the one line the PC reads back.
//
// - Edges: a data write that takes TCK from 0 to 1 is a rising edge: TMS and TDI are sampled,
//   the register of the current state captures or shifts, and the controller moves on. A write
//   that takes TCK from 1 to 0 is a falling edge: an instruction is updated, and TDO changes.
//   So TDO holds still from one falling edge to the next, and the PC, which samples before its
//   next writes, sees the bit of the last shift. Writes that leave TCK as it was only change
//   the levels that the next rising edge will sample.
// - TDO is driven in Shift-IR and Shift-DR only; in every other state the line floats, and the
//   port's input reads it as 1.
// - Instruction register: 5 bits, capturing 00001. Test-Logic-Reset selects IDCODE (0x02,
//   a 32-bit register holding the plan's code); 0x10 selects the debug link; every other
//   instruction selects the 1-bit bypass register.
// - Reset line low: holds the debug unit in reset, the TAP with it (the controller stays in
//   Test-Logic-Reset and ignores TCK, as with TRST), and drops whatever the link was sending or
//   receiving. The PC's own connection start and end pulse it; a fresh decoder's port, all
//   zeros, starts held.
class JtagTap {
 public:
  static constexpr int kInstructionBits = 5;
  static constexpr uint8_t kIdCodeInstruction = 0x02;
  static constexpr uint8_t kLinkInstruction = 0x10;
  static constexpr uint8_t kInstructionCapture = 0x01;

  explicit JtagTap(DecoderState& state, JtagFaultPlan plan = {});
  JtagTap(const JtagTap&) = delete;
  JtagTap& operator=(const JtagTap&) = delete;

  // The PC wrote `data` into its data register.
  void Drive(uint8_t data);
  // The TDO line as status bit 4 shows it now: true when high.
  bool tdo() const;

  TapState state() const { return state_; }
  uint8_t instruction() const { return instruction_; }
  bool held_in_reset() const { return (lines_ & kCableWiring.reset) == 0; }
  const JtagFaultPlan& fault_plan() const { return plan_; }
  DebugLink& link() { return link_; }
  DebugUnit& unit() { return unit_; }

 private:
  void RisingEdge(bool tms, bool tdi);
  void FallingEdge();
  void HoldInReset();

  JtagFaultPlan plan_;
  DebugUnit unit_;
  DebugLink link_;
  uint8_t lines_ = 0;
  TapState state_ = TapState::kTestLogicReset;
  uint8_t instruction_ = kIdCodeInstruction;
  uint8_t instruction_shift_ = 0;
  uint32_t data_shift_ = 0;  // the IDCODE or the bypass register
  bool tdo_ = true;
};

}  // namespace atalaya::sim
