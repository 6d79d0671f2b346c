#pragma once

#include <cstdint>
#include <string>

#include "sim/lpt/lpt_fault_plan.h"
#include "sim/state/decoder_state.h"

namespace atalaya::sim {

// The decoder's firmware loader behind the PC's parallel port, seen at the PC's registers: what
// the PC reads is what its port would show of the lines the peripheral drives, what it writes
// drives the lines the peripheral watches.
//
// Registers (offsets from the base): 0 data, 1 status, 2 control, 0x402 extended control. Data,
// control and extended control read back what was written. Status, as the PC reads it: bit 7
// Busy (0 while busy), bit 6 nAck, bit 5 PError, bit 4 Select, bit 3 nFault, bits 2..0 read 0.
// Control: bit 0 set = nStrobe low, bit 1 set = nAutoFd low, bit 2 clear = nInit low, bit 3 set =
// nSelectIn low, bit 5 set = data lines turned around (not driven by the PC).
//
// What it does, IEEE 1284 from the peripheral's side, timed by the PC's accesses, never by the
// clock (a PC's polling loop may look any number of times; the answer only depends on how many):
// - Compatibility mode: the strobe's falling edge takes the data register as one byte of the
//   announced transfer (DecoderState::upload). Busy goes active on that edge and stays active
//   until the PC has read the status once with the strobe back high: the read the PC makes right
//   after its strobe still sees Busy, the next one sees the port free. A good byte leaves nAck
//   high; a byte the peripheral refuses (a fault plan) pulls nAck low until the next nInit edge
//   or strobe, and is not taken.
// - Negotiation (extensibility byte 0, nibble mode): nSelectIn high with nAutoFd low, while not
//   busy, is the request; phase 2 answers at once with nAck low, PError, Select and nFault high.
//   The strobe latches the extensibility byte; nAutoFd and nStrobe back high end the negotiation:
//   nAck high, Select low (nibble mode accepted), nFault high (no reverse data).
// - Termination: nSelectIn low in nibble mode gives nAck low; nAutoFd low then gives nAck high and
//   compatibility mode.
// - nInit: either edge returns the interface to compatibility mode (ending any negotiation or
//   termination, clearing Busy and a refused byte's nAck). The rising edge ends the reset: PError
//   reads high for the next kResetStatusReads status reads, then low. The level does not hold
//   the loader in reset: the PC forces compatibility mode with nInit low and goes on sending.
//
// What a healthy PC never does (a strobe while Busy, data changed in the middle of a negotiation,
// a register a parallel port does not have) is recorded in DecoderState::violations.
class ParallelPeripheral {
 public:
  // How many status reads PError stays high for after nInit returns high.
  static constexpr int kResetStatusReads = 3;

  enum class Phase {
    kCompatibility,
    kNegotiationAnswered,  // phase 2 shown, waiting for the strobe of the extensibility byte
    kExtensibilityTaken,   // strobe seen, waiting for nAutoFd and nStrobe back high
    kNibbleIdle,           // negotiated (phase 6 shown), reverse idle
    kTerminating,          // nAck low, waiting for nAutoFd low
  };

  explicit ParallelPeripheral(DecoderState& state, LptFaultPlan plan = {});

  uint8_t Read(uint16_t offset);
  void Write(uint16_t offset, uint8_t value);

  DecoderState& state() { return state_; }
  const LptFaultPlan& fault_plan() const { return plan_; }
  // A new plan also forgets that a once-only refusal of a byte has been made.
  void set_fault_plan(const LptFaultPlan& plan);

  Phase phase() const { return phase_; }
  // Bytes taken in compatibility mode (not counting refused ones), since the start.
  int bytes_taken() const { return bytes_taken_; }
  // The last extensibility byte a negotiation latched.
  uint8_t extensibility_byte() const { return extensibility_; }

 private:
  uint8_t Status() const;
  void WriteControl(uint8_t value);
  void OnStrobe();
  // Moves on from the lines' levels: answers a waiting negotiation request, ends a phase.
  void Advance();
  void Reset();
  bool BusyNow() const;
  void Violation(const std::string& what);

  bool StrobeLow() const { return (control_ & 0x01) != 0; }
  bool AutoFdLow() const { return (control_ & 0x02) != 0; }
  bool SelectInLow() const { return (control_ & 0x08) != 0; }

  DecoderState& state_;
  LptFaultPlan plan_;
  uint8_t data_ = 0;
  uint8_t control_ = 0x0C;  // as a PC's port starts: nInit high, nSelectIn low
  uint8_t extended_control_ = 0;
  Phase phase_ = Phase::kCompatibility;
  bool busy_ = false;
  bool nack_low_ = false;          // a refused byte
  bool autofd_seen_high_ = false;  // during termination
  bool refused_once_ = false;      // plan_.nack_byte has been refused once
  bool perror_stuck_ = false;      // plan_.perror_stuck, after its first nInit pulse
  int reset_reads_left_ = 0;
  int bytes_taken_ = 0;
  uint8_t extensibility_ = 0;
};

}  // namespace atalaya::sim
