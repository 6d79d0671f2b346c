/*
 * Emulates the decoder's IEEE 1284 peripheral side: byte transfers in compatibility mode,
 * negotiation into nibble mode, and termination back. PC accesses to the four registers drive a
 * phase machine. WriteControl reacts to nInit changes and to rising strobe edges. Both control
 * writes and status reads call Advance, which moves the phase according to the control lines.
 * Status builds the status byte from the phase, a pending busy, the reset read countdown and
 * LptFaultPlan. PC protocol breaches are appended to state violations, and the emulation carries
 * on.
 */
#include "sim/lpt/parallel_peripheral.h"

#include "core/lpt/port_io.h"
#include "core/service/checksum.h"
#include "sim/state/firmware_loader.h"

namespace atalaya::sim {
namespace {

constexpr uint8_t kStrobeBit = 0x01;
constexpr uint8_t kInitBit = 0x04;
// Set means the data lines are inputs, so a strobe cannot deliver a byte.
constexpr uint8_t kDirectionBit = 0x20;

// Set means not busy. The line is read inverted.
constexpr uint8_t kNotBusyBit = 0x80;
constexpr uint8_t kAckBit = 0x40;
constexpr uint8_t kPaperErrorBit = 0x20;
constexpr uint8_t kSelectBit = 0x10;
// Set means no fault, so it is cleared to report a fault.
constexpr uint8_t kFaultBit = 0x08;

// The only mode this loader negotiates: nibble mode, requested with extensibility byte 0.
constexpr uint8_t kNibbleModeRequest = 0x00;

std::string Hex(unsigned value, int digits) { return "0x" + HexDigits(value, digits); }

}  // namespace

ParallelPeripheral::ParallelPeripheral(DecoderState& state, LptFaultPlan plan)
    : state_(state), plan_(plan) {}

void ParallelPeripheral::set_fault_plan(const LptFaultPlan& plan) {
  plan_ = plan;
  // A new plan gets its refused byte refused again.
  refused_once_ = false;
}

uint8_t ParallelPeripheral::Read(uint16_t offset) {
  switch (offset) {
    case kDataRegister:
      return data_;
    case kControlRegister:
      return control_;
    case kExtendedControlRegister:
      return extended_control_;
    case kStatusRegister: {
      // Status is taken before busy is released. The first read after a strobe, with the strobe
      // back low, still shows Busy, and the next read shows it cleared.
      const uint8_t status = Status();
      // This read is the PC's look at the port after the strobe: the loader has the byte now.
      if (busy_ && !StrobeLow()) busy_ = false;
      // After nInit rises, kResetStatusReads status reads show PError high.
      if (reset_reads_left_ > 0) --reset_reads_left_;
      // Advance runs after the status is built, so a phase change shows only on the next read.
      Advance();
      return status;
    }
    default:
      Violation("lectura de un registro que el puerto no tiene: " + Hex(offset, 4));
      // An unknown register reads 0xFF and records a violation.
      return 0xFF;
  }
}

void ParallelPeripheral::Write(uint16_t offset, uint8_t value) {
  switch (offset) {
    case kDataRegister:
      // The extensibility byte must stay put from the request until the negotiation ends, and
      // a negotiated port is not in a mode that takes bytes.
      if (phase_ != Phase::kCompatibility && value != data_) {
        Violation("dato " + Hex(value, 2) + " escrito fuera del modo compatible");
      }
      data_ = value;
      return;
    case kControlRegister:
      WriteControl(value);
      return;
    case kExtendedControlRegister:
      extended_control_ = value;
      return;
    default:
      Violation("escritura en un registro que el puerto no tiene: " + Hex(offset, 4));
      return;
  }
}

void ParallelPeripheral::WriteControl(uint8_t value) {
  const uint8_t before = control_;
  control_ = value;
  // Either edge of nInit resets the phase. Only the rising edge starts the PError countdown and,
  // under perror_stuck, latches PError high.
  if ((before ^ value) & kInitBit) {
    Reset();
    if (value & kInitBit) {
      reset_reads_left_ = kResetStatusReads;
      if (plan_.perror_stuck) perror_stuck_ = true;
    }
  }
  // The byte is taken on the strobe bit's 0-to-1 change only, so holding the bit high takes
  // nothing more.
  if ((value & kStrobeBit) && !(before & kStrobeBit)) OnStrobe();
  Advance();
}

void ParallelPeripheral::Reset() {
  phase_ = Phase::kCompatibility;
  busy_ = false;
  nack_low_ = false;
}

void ParallelPeripheral::OnStrobe() {
  switch (phase_) {
    case Phase::kCompatibility:
      // Compatibility mode goes on to the byte transfer below.
      break;
    case Phase::kNegotiationAnswered:
      // The extensibility byte is whatever the data register holds at the strobe. A non-zero byte
      // still moves the phase on, with a violation recorded.
      extensibility_ = data_;
      phase_ = Phase::kExtensibilityTaken;
      if (extensibility_ != kNibbleModeRequest) {
        Violation("byte de extensibilidad " + Hex(extensibility_, 2) +
                  " (solo se negocia el modo nibble, 0x00)");
      }
      return;
    case Phase::kExtensibilityTaken:
      Violation("segundo strobe en la negociación");
      return;
    case Phase::kNibbleIdle:
    case Phase::kTerminating:
      Violation("strobe en modo nibble, que no recibe bytes");
      return;
  }

  // BusyNow also covers the plan's permanent Busy after busy_after_bytes.
  if (busy_ || BusyNow()) {
    Violation("strobe con Busy activo");
    return;
  }
  if (control_ & kDirectionBit) {
    Violation("strobe con las líneas de datos como entradas");
    return;
  }
  busy_ = true;
  nack_low_ = false;
  // A refused byte does not count toward bytes_taken_, so its resend has the same index. With
  // nack_byte 2, the third byte is dropped once and taken when resent, unless nack_always is set.
  if (bytes_taken_ == plan_.nack_byte && (plan_.nack_always || !refused_once_)) {
    refused_once_ = true;
    nack_low_ = true;
    return;
  }
  ++bytes_taken_;
  // A byte with no transfer waiting still counts as taken.
  if (!StoreUploadedByte(state_, data_)) {
    Violation("byte " + Hex(data_, 2) + " sin transferencia anunciada que lo espere");
  }
}

void ParallelPeripheral::Advance() {
  switch (phase_) {
    case Phase::kCompatibility:
      // The negotiation request: port idle, nSelectIn high and nAutoFd low. The plan can ignore
      // it.
      if (!busy_ && !SelectInLow() && AutoFdLow() && !plan_.no_negotiation) {
        phase_ = Phase::kNegotiationAnswered;
      }
      return;
    case Phase::kNegotiationAnswered:
      if (SelectInLow()) {
        phase_ = Phase::kCompatibility;  // the PC gave up
      } else if (!AutoFdLow()) {
        Violation("nAutoFd alto antes del strobe de la negociación");
        phase_ = Phase::kCompatibility;
      }
      return;
    case Phase::kExtensibilityTaken:
      if (SelectInLow()) {
        phase_ = Phase::kCompatibility;
      } else if (!StrobeLow() && !AutoFdLow()) {
        phase_ = Phase::kNibbleIdle;
      }
      return;
    case Phase::kNibbleIdle:
      if (SelectInLow()) {
        phase_ = Phase::kTerminating;
        // Records whether nAutoFd is already high, so that a later low counts as the
        // acknowledgement.
        autofd_seen_high_ = !AutoFdLow();
      }
      return;
    case Phase::kTerminating:
      // The PC acknowledges the termination by lowering nAutoFd, so it must have been high first.
      if (!AutoFdLow()) {
        autofd_seen_high_ = true;
      } else if (autofd_seen_high_) {
        phase_ = Phase::kCompatibility;
      }
      return;
  }
}

bool ParallelPeripheral::BusyNow() const {
  // busy_after_bytes 0 means Busy from the start; -1 means never.
  return busy_ || (plan_.busy_after_bytes >= 0 && bytes_taken_ >= plan_.busy_after_bytes);
}

uint8_t ParallelPeripheral::Status() const {
  // The healthy defaults: Select high, no fault, PError low, nAck high.
  bool ack_high = true;
  bool paper_error = false;
  bool select = true;
  bool no_fault = true;
  switch (phase_) {
    case Phase::kCompatibility:
      ack_high = !nack_low_;
      break;
    case Phase::kNegotiationAnswered:
    case Phase::kExtensibilityTaken:
      ack_high = false;
      paper_error = true;
      break;
    case Phase::kNibbleIdle:
      ack_high = !plan_.ack_stuck_low;
      // In nibble idle, Select is low unless the plan holds it high.
      select = plan_.select_high;
      no_fault = !plan_.reverse_data;
      paper_error = !plan_.reverse_data;
      break;
    case Phase::kTerminating:
      ack_high = false;
      break;
  }
  // The reset countdown and a stuck PError override every phase.
  paper_error = paper_error || reset_reads_left_ > 0 || perror_stuck_;
  return static_cast<uint8_t>((BusyNow() ? 0 : kNotBusyBit) | (ack_high ? kAckBit : 0) |
                              (paper_error ? kPaperErrorBit : 0) | (select ? kSelectBit : 0) |
                              (no_fault ? kFaultBit : 0));
}

void ParallelPeripheral::Violation(const std::string& what) {
  state_.violations.push_back("puerto paralelo: " + what);
}

}  // namespace atalaya::sim
