/*
 * Drive turns each write of the PC's data register into a reset hold, a rising edge or a falling
 * edge. Rising edges act on the current controller state and then advance it, and falling edges
 * update the instruction and TDO. In Shift-DR under the link instruction, each rising edge clocks
 * one DebugLink bit.
 */
#include "sim/jtag/jtag_tap.h"

namespace atalaya::sim {

JtagTap::JtagTap(DecoderState& state, JtagFaultPlan plan)
    : plan_(plan), unit_(state, plan_), link_(unit_, plan_, state.violations) {}

void JtagTap::Drive(uint8_t data) {
  const uint8_t before = lines_;
  // Stored even while held, so TCK's level is known when the reset line rises.
  lines_ = data;
  if (held_in_reset()) {
    // Only the write that takes the reset line low resets the TAP and the link; further writes
    // while held change nothing.
    if (before & kCableWiring.reset) HoldInReset();
    return;
  }
  const bool tck_before = (before & kCableWiring.tck) != 0;
  const bool tck_now = (data & kCableWiring.tck) != 0;
  if (!tck_before && tck_now) {
    RisingEdge((data & kCableWiring.tms) != 0, (data & kCableWiring.tdi) != 0);
  } else if (tck_before && !tck_now) {
    FallingEdge();
  }
}

bool JtagTap::tdo() const { return plan_.tdo_stuck >= 0 ? plan_.tdo_stuck != 0 : tdo_; }

void JtagTap::RisingEdge(bool tms, bool tdi) {
  switch (state_) {
    case TapState::kCaptureIr:
      instruction_shift_ = kInstructionCapture;
      break;
    case TapState::kShiftIr:
      instruction_shift_ = static_cast<uint8_t>((instruction_shift_ >> 1) |
                                                (tdi ? 1u << (kInstructionBits - 1) : 0));
      break;
    case TapState::kCaptureDr:
      if (instruction_ == kIdCodeInstruction) {
        data_shift_ = plan_.idcode;
      } else if (instruction_ != kLinkInstruction) {
        data_shift_ = 0;
      }
      break;
    case TapState::kShiftDr:
      if (instruction_ == kLinkInstruction) {
        link_.Clock(tdi);
      } else if (instruction_ == kIdCodeInstruction) {
        data_shift_ = (data_shift_ >> 1) | (tdi ? 0x80000000u : 0);
      } else {
        data_shift_ = tdi ? 1 : 0;
      }
      break;
    default:
      break;
  }
  // The transition comes after the action, so the action belongs to the state the edge found.
  state_ = NextTapState(state_, tms);
}

void JtagTap::FallingEdge() {
  switch (state_) {
    case TapState::kTestLogicReset:
      instruction_ = kIdCodeInstruction;
      tdo_ = true;
      return;
    case TapState::kUpdateIr:
      instruction_ = instruction_shift_;
      tdo_ = true;
      return;
    case TapState::kShiftIr:
      tdo_ = (instruction_shift_ & 1) != 0;
      return;
    case TapState::kShiftDr:
      tdo_ = instruction_ == kLinkInstruction ? link_.output() : (data_shift_ & 1) != 0;
      return;
    default:
      tdo_ = true;
      return;
  }
}

void JtagTap::HoldInReset() {
  state_ = TapState::kTestLogicReset;
  instruction_ = kIdCodeInstruction;
  tdo_ = true;
  link_.Reset();
}

}  // namespace atalaya::sim
