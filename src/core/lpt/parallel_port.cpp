/*
 * Drives one parallel port's registers through PortIo for the decoder's loader. DelaysOf turns the
 * settings into timings. OpenAndNegotiate resets the peripheral and checks the link with
 * Negotiate, and SendByte moves compatibility-mode bytes. Terminate, ForceCompatibility and
 * RecoverAfterError bring the port back to compatibility mode. Every control change goes through
 * ChangeControl, which reads the register back, so each step builds on what the port reports
 * rather than on a kept copy. link_state_ is the only state shared between calls: OpenAndNegotiate
 * sets it from the negotiation, and the other calls return it to kCompatibility.
 */
#include "core/lpt/parallel_port.h"

#include "core/config/text_keys.h"
#include "core/config/text_table.h"
#include "core/shell/operator.h"

namespace atalaya {
namespace {

// Control register bits.
constexpr uint8_t kStrobe = 0x01;     // 1: nStrobe low
constexpr uint8_t kAutoFeed = 0x02;   // 1: nAutoFd low
constexpr uint8_t kInit = 0x04;       // 0: nInit low
constexpr uint8_t kSelectIn = 0x08;   // 1: nSelectIn low
constexpr uint8_t kInterrupt = 0x10;  // acknowledge interrupt enabled
constexpr uint8_t kDirection = 0x20;  // 1: data lines as inputs

// Status register bits.
constexpr uint8_t kNotBusy = 0x80;  // 0 while the peripheral is busy
constexpr uint8_t kAck = 0x40;      // the nAck line
constexpr uint8_t kPaperError = 0x20;
constexpr uint8_t kSelect = 0x10;
constexpr uint8_t kFault = 0x08;  // the nFault line

// Byte mode, with the error and service interrupts off.
constexpr uint8_t kByteMode = 0x34;
// How long the recovery waits for PError to drop.
constexpr uint32_t kRecoveryMs = 500;

// Plain truncation: Low8(300) keeps 300 − 256 = 44, and Low32(−1) gives 4294967295.
uint32_t Low32(int64_t value) { return static_cast<uint32_t>(value); }
uint8_t Low8(int64_t value) { return static_cast<uint8_t>(value); }

}  // namespace

LptDelays DelaysOf(const Settings& s) {
  LptDelays d;
  d.busy_ms = Low32(s.Value(Bar::kRetardoBusy));
  d.strobe_cycles = Low8(s.Value(Bar::kRetardoStrobe));
  d.negotiation1_cycles = Low8(s.Value(Bar::kRetardoNegociacion1));
  d.negotiation2_ms = Low32(s.Value(Bar::kRetardoNegociacion2));
  d.negotiation3_ms = Low32(s.Value(Bar::kRetardoNegociacion3));
  d.negotiation4_cycles = Low8(s.Value(Bar::kRetardoNegociacion4));
  d.opening1_ms = Low32(s.Value(Bar::kRetardoApertura1));
  d.opening2_ms = Low32(s.Value(Bar::kRetardoApertura2));
  d.closing1_ms = Low32(s.Value(Bar::kRetardoClausura1));
  d.closing2_ms = Low32(s.Value(Bar::kRetardoClausura2));
  d.start_ms = Low32(s.Value(Bar::kRetardoComienzo));
  d.verification_ms = Low32(s.Value(Bar::kRetardoVerificacion));
  // Unlike the other cycle counts, this one keeps 32 bits, matching its 32-bit field.
  d.between_bytes_cycles = Low32(s.Value(Bar::kRetardoEntreBytes));
  return d;
}

// kNone, and any value outside the enum, falls through to the empty string.
const char* LinkStateText(LinkState state) {
  switch (state) {
    case LinkState::kNoDataAvailable:
      return "DNA";
    case LinkState::kDataAvailable:
      return "DA";
    case LinkState::kCompatibility:
      return "CPT";
    case LinkState::kError:
      return "ERROR";
    case LinkState::kNone:
      break;
  }
  return "";
}

// delays_ is a copy, so later changes to the settings reach a port only through a new object.
ParallelPort::ParallelPort(PortIo& io, Clock& clock, const LptDelays& delays, Operator& user,
                           const TextTable& texts)
    : io_(io), clock_(clock), delays_(delays), user_(user), texts_(texts) {}

uint8_t ParallelPort::ChangeControl(uint8_t set, uint8_t clear) {
  // A bit named in both set and clear ends up cleared; for example, control 0x0C with set 0x01 and
  // clear 0x04 writes 0x09.
  const auto value = static_cast<uint8_t>((Control() | set) & ~clear);
  SetControl(value);
  return value;
}

template <typename Done>
bool ParallelPort::WaitFor(Done done, uint32_t limit_ms) {
  const uint32_t start = clock_.TickMs();
  while (true) {
    // The condition is tested before the clock, so one already true passes even with a zero limit.
    // Unsigned subtraction copes with a wrap: start 0xFFFFFFF0 and now 0x10 give 0x20, which is 32
    // ms.
    if (done(Status())) return true;
    if (clock_.TickMs() - start > limit_ms) return false;
  }
}

void ParallelPort::OpenAndNegotiate() {
  io_.Out(kDataRegister, 0x00);
  // Host lines at rest: nSelectIn low, nInit high, nAutoFd and nStrobe high, acknowledge interrupt
  // off, with data 0 already on the lines.
  ChangeControl(kSelectIn | kInit, kInterrupt | kAutoFeed | kStrobe);
  io_.Out(kExtendedControlRegister, kByteMode);
  // Clearing kInit drives nInit low and starts the reset pulse. k keeps that value, so the write
  // after the wait is built from it and not from a new read.
  const uint8_t k = ChangeControl(0, kInit);
  TickWait(delays_.opening1_ms);
  // Ends the reset pulse and clears kDirection in the same write, so the data lines drive out
  // again.
  SetControl(static_cast<uint8_t>((k | kInit) & ~kDirection));
  TickWait(delays_.opening2_ms);
  if (on_repaint) on_repaint();

  const int result = Negotiate();
  // Negotiate's failure value 3 maps to kError. This assignment runs after FailNegotiation's
  // ForceCompatibility, so it overrides the kCompatibility that call set.
  link_state_ = result == 0   ? LinkState::kNoDataAvailable
                : result == 1 ? LinkState::kDataAvailable
                              : LinkState::kError;
  if (link_state_ == LinkState::kNoDataAvailable) {
    // Only a link with nothing to send back enables the acknowledge interrupt and asserts nAutoFd.
    // Terminate undoes the interrupt for the same state.
    ChangeControl(kInterrupt, 0);
    ChangeControl(kAutoFeed, 0);
  }
}

// Shows the keyed text, drops the port back to compatibility mode, and answers 3, Negotiate's
// failure value.
int ParallelPort::FailNegotiation(int text_key) {
  user_.ShowError(texts_.Text(text_key));
  ForceCompatibility();
  return 3;
}

int ParallelPort::Negotiate() {
  io_.Out(kDataRegister, 0x00);  // the extensibility byte of nibble mode
  // Computed before the delay and written after it, so the extensibility byte sits on the data
  // lines for negotiation1_cycles before the request appears (nAutoFd low, nSelectIn high).
  const auto request = static_cast<uint8_t>((Control() | kAutoFeed) & ~kSelectIn);
  clock_.CycleDelay(delays_.negotiation1_cycles);
  SetControl(request);

  const auto answered = [](uint8_t status) {
    return (status & kAck) == 0 && (status & kFault) != 0 && (status & kSelect) != 0 &&
           (status & kPaperError) != 0;
  };
  WaitFor(answered, delays_.negotiation2_ms);
  // The wait's own result is not used; a fresh read decides, so an answer that lands just after
  // the limit still counts.
  if (!answered(Status())) return FailNegotiation(text_key::kNegotiationPhase2TimedOut);

  const uint8_t strobe = ChangeControl(kStrobe, 0);
  clock_.CycleDelay(delays_.negotiation4_cycles);
  // Clears nStrobe and nAutoFd in one write, ending the strobe pulse and the request together.
  SetControl(static_cast<uint8_t>(strobe & ~(kAutoFeed | kStrobe)));

  WaitFor([](uint8_t status) { return (status & kAck) != 0; }, delays_.negotiation3_ms);
  if ((Status() & kAck) == 0) return FailNegotiation(text_key::kNegotiationPhase6AckLow);
  // Once nAck is back high, Select must be low. nFault then picks the result: high gives 0 (no
  // data), low gives 1 (data available).
  if ((Status() & kSelect) != 0) return FailNegotiation(text_key::kNegotiationPhase6SelectHigh);
  return (Status() & kFault) != 0 ? 0 : 1;
}

bool ParallelPort::Terminate() {
  if (link_state_ == LinkState::kNoDataAvailable) ChangeControl(0, kInterrupt);
  // c (nSelectIn low, nAutoFd high) is the base of both later writes, so neither depends on
  // another register read.
  const uint8_t c = ChangeControl(kSelectIn, kAutoFeed);
  // A time-out at either handshake step forces compatibility mode and returns false, so
  // link_state_ ends as kCompatibility on every path.
  if (!WaitFor([](uint8_t status) { return (status & kAck) == 0; }, delays_.closing1_ms)) {
    ForceCompatibility();
    return false;
  }
  SetControl(c | kAutoFeed);
  if (!WaitFor([](uint8_t status) { return (status & kAck) != 0; }, delays_.closing2_ms)) {
    ForceCompatibility();
    return false;
  }
  SetControl(static_cast<uint8_t>(c & ~kAutoFeed));
  link_state_ = LinkState::kCompatibility;
  return true;
}

void ParallelPort::ForceCompatibility() {
  // Sets nSelectIn low and clears the interrupt, nInit, nAutoFd and nStrobe bits in one write;
  // kDirection is left as it was.
  ChangeControl(kSelectIn, kInterrupt | kInit | kAutoFeed | kStrobe);
  link_state_ = LinkState::kCompatibility;
}

bool ParallelPort::RecoverAfterError() {
  const uint8_t c = Control();
  // A 1 ms pulse of nInit low, then the original control value with kInit set.
  SetControl(static_cast<uint8_t>(c & ~kInit));
  TickWait(1);
  SetControl(c | kInit);
  const bool dropped =
      WaitFor([](uint8_t status) { return (status & kPaperError) == 0; }, kRecoveryMs);
  // Runs whether or not PError dropped, so the port leaves in compatibility mode either way.
  ForceCompatibility();
  return !dropped;
}

ByteResult ParallelPort::SendByte(uint8_t value) {
  // kNotBusy set means ready. On a time-out the data register is not touched.
  if (!WaitFor([](uint8_t status) { return (status & kNotBusy) != 0; }, delays_.busy_ms)) {
    return ByteResult::kBusy;
  }
  io_.Out(kDataRegister, value);
  const uint8_t strobe = ChangeControl(kStrobe, 0);
  clock_.CycleDelay(delays_.strobe_cycles);
  SetControl(static_cast<uint8_t>(strobe & ~kStrobe));
  // One status read right after the strobe decides the result.
  return (Status() & kAck) == 0 ? ByteResult::kRejected : ByteResult::kAccepted;
}

}  // namespace atalaya
