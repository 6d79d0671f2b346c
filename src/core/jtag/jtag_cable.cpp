#include "core/jtag/jtag_cable.h"

namespace atalaya {

bool JtagCable::ClockTap(bool tms, bool tdi, bool read_tdo) {
  const bool tdo = read_tdo && Tdo(io_.In(kStatusRegister));
  Drive(tms, tdi);
  return tdo;
}

void JtagCable::ClockTapLater(bool tms, bool tdi, uint8_t* status) {
  io_.InLater(kStatusRegister, status);
  Drive(tms, tdi);
}

void JtagCable::Drive(bool tms, bool tdi) {
  uint8_t data = 0;
  if (tms) data |= kCableWiring.tms;
  if (tdi) data |= kCableWiring.tdi;
  if (reset_level_) data |= kCableWiring.reset;
  // Most link bits repeat the previous TMS and TDI: the write would change nothing.
  if (data != last_data_) {
    io_.Out(kDataRegister, data);
    last_data_ = data;
  }
  clock_.CycleDelay(tck_cycles_);
  io_.Out(kDataRegister, data | kCableWiring.tck);
  clock_.CycleDelay(tck_cycles_);
  io_.Out(kDataRegister, data);
}

void JtagCable::ResetTap() {
  for (int i = 0; i < 5; ++i) ClockTap(true, false, false);
  ClockTap(false, false, false);
  link_mode_ = false;
}

void JtagCable::SetResetLine(bool level) {
  reset_level_ = level;
  last_data_ = 0xFF;
  ClockTap(false, false, false);
  link_mode_ = false;
}

uint32_t JtagCable::ShiftIr(int length, uint32_t value) {
  for (bool tms : {true, true, false, false}) ClockTap(tms, false, false);
  uint32_t out = 0;
  for (int i = 0; i < length; ++i) {
    if (ClockTap(i == length - 1, ((value >> i) & 1) != 0, true)) out |= uint32_t{1} << i;
  }
  ClockTap(true, false, false);
  return out;
}

uint32_t JtagCable::ReadIdCode() {
  ResetTap();
  ShiftIr(kInstructionLength, kIdCodeInstruction);
  for (bool tms : {true, false, false}) ClockTap(tms, false, false);
  uint32_t id = 0;
  for (int i = 0; i < 32; ++i) {
    if (ClockTap(i == 31, false, true)) id |= uint32_t{1} << i;
  }
  ClockTap(true, false, false);
  return id;
}

void JtagCable::EnterLinkMode() {
  if (link_mode_) return;
  ResetTap();
  ShiftIr(kInstructionLength, kLinkInstruction);
  for (bool tms : {true, false, false}) ClockTap(tms, false, false);
  link_mode_ = true;
}

}  // namespace atalaya
