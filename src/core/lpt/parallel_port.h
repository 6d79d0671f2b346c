#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/config/settings.h"
#include "core/lpt/port_io.h"
#include "core/shell/clock.h"

namespace atalaya {

class Operator;
class TextTable;

// The parallel port's timings, from the settings' bars: values in "ciclos" are passes of the
// clock's delay loop, values in "ms" are waits on its tick counter.
struct LptDelays {
  uint32_t busy_ms = 0;               // RetardoBusy
  uint8_t strobe_cycles = 0;          // RetardoStrobe
  uint8_t negotiation1_cycles = 0;    // RetardoNegociacion1
  uint32_t negotiation2_ms = 0;       // RetardoNegociacion2
  uint32_t negotiation3_ms = 0;       // RetardoNegociacion3
  uint8_t negotiation4_cycles = 0;    // RetardoNegociacion4
  uint32_t opening1_ms = 0;           // RetardoApertura1
  uint32_t opening2_ms = 0;           // RetardoApertura2
  uint32_t closing1_ms = 0;           // RetardoClausura1
  uint32_t closing2_ms = 0;           // RetardoClausura2
  uint32_t start_ms = 0;              // RetardoComienzo
  uint32_t verification_ms = 0;       // RetardoVerificacion
  uint32_t between_bytes_cycles = 0;  // RetardoEntreBytes
};
// The 8-bit delays keep their low byte, the others their low 32 bits.
LptDelays DelaysOf(const Settings& settings);

// Where the link to the decoder's loader stands.
enum class LinkState {
  kNone,             // nothing done yet in this run
  kNoDataAvailable,  // "DNA": nibble mode, the peripheral has nothing to send back
  kDataAvailable,    // "DA": nibble mode, the peripheral has data to send back
  kCompatibility,    // "CPT"
  kError,            // "ERROR": the last negotiation failed
};
// "DNA", "DA", "CPT", "ERROR" (empty before anything was done).
const char* LinkStateText(LinkState state);

// What SendByte answers.
enum class ByteResult : uint8_t {
  kAccepted = 0,
  kBusy = 1,      // the peripheral stayed busy; nothing was written
  kRejected = 2,  // nAck was low right after the strobe: the peripheral reports a bad byte
};

// The IEEE 1284 signalling with the decoder's firmware loader, step by step on the registers:
// compatibility-mode bytes, the nibble-mode negotiation used as a link check, its termination
// and the recovery after a bad byte. Every access is one the sequence names, in its order, so a
// trace of the accesses reads like the sequence itself.
//
// Every line condition is a fresh read of the status register. A wait on a line takes a fresh
// tick reading on every pass and ends once more than its limit has elapsed since its start
// (measured as a difference, so a tick counter that wraps in the middle cannot stretch it).
class ParallelPort {
 public:
  ParallelPort(PortIo& io, Clock& clock, const LptDelays& delays, Operator& user,
               const TextTable& texts);

  LinkState link_state() const { return link_state_; }

  // Resets the peripheral, puts the port in byte mode and checks the link by negotiating.
  void OpenAndNegotiate();
  // 0 (nibble mode, no data), 1 (nibble mode, data available) or 3 (failed: the user was told
  // and the port forced back to compatibility mode).
  int Negotiate();
  // Back from nibble mode to compatibility mode; false when the peripheral did not follow (the
  // port is then forced to compatibility mode).
  bool Terminate();
  void ForceCompatibility();
  // Pulses nInit and waits for PError to drop; true when the wait ran out (recovery failed).
  bool RecoverAfterError();
  ByteResult SendByte(uint8_t value);

  void TickWait(uint32_t ms) { atalaya::TickWait(clock_, ms); }

  // Called where the port would repaint the window (after the opening pulse); the window's
  // faces show what was reported so far.
  std::function<void()> on_repaint;

 private:
  uint8_t Status() { return io_.In(kStatusRegister); }
  uint8_t Control() { return io_.In(kControlRegister); }
  void SetControl(uint8_t value) { io_.Out(kControlRegister, value); }
  // Reads control, sets and clears the given bits, writes it back; answers the written value.
  uint8_t ChangeControl(uint8_t set, uint8_t clear);
  // Polls until `done(status)` holds (true) or more than `limit_ms` have elapsed (false).
  template <typename Done>
  bool WaitFor(Done done, uint32_t limit_ms);
  int FailNegotiation(int text_key);

  PortIo& io_;
  Clock& clock_;
  LptDelays delays_;
  Operator& user_;
  const TextTable& texts_;
  LinkState link_state_ = LinkState::kNone;
};

}  // namespace atalaya
