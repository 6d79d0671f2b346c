#pragma once

// The PC's side of the parallel port, written out here step by step as the service tool makes
// its register accesses (OpenAndNegotiate, Negotiate, Terminate, ForceCompatibility,
// RecoverAfterError, SendByte, and the upload's transfer loop), so the decoder's side is tried
// against exactly those sequences and not against a second model of its own. Each time limit of
// the PC is a number of status reads here: the decoder's answers depend on how often the PC
// looks, never on how long it waits.

#include <cstdint>
#include <string>
#include <vector>

#include "core/lpt/port_io.h"

namespace atalaya::sim {

class HandPc {
 public:
  // Every poll gives up after this many reads, standing for the PC's millisecond limits.
  static constexpr int kPollReads = 40;
  // The upload gives up after this many byte errors.
  static constexpr int kMaxErrors = 100;

  explicit HandPc(PortIo& io) : io_(io) {}

  // Link state after it: "DNA", "DA" or "ERROR".
  std::string OpenAndNegotiate() {
    io_.Out(kDataRegister, 0x00);
    ModifyControl(0x0C, 0x13);
    io_.Out(kExtendedControlRegister, 0x34);
    const uint8_t k = static_cast<uint8_t>(io_.In(kControlRegister) & ~0x04);
    io_.Out(kControlRegister, k);
    io_.Out(kControlRegister, static_cast<uint8_t>((k | 0x04) & ~0x20));
    const int r = Negotiate();
    link_state = r == 0 ? "DNA" : r == 1 ? "DA" : "ERROR";
    if (link_state == "DNA") {
      ModifyControl(0x10, 0);
      ModifyControl(0x02, 0);
    }
    return link_state;
  }

  // 0 nibble mode without reverse data, 1 with, 3 failed (the message is in `messages`).
  int Negotiate() {
    io_.Out(kDataRegister, 0x00);
    const uint8_t c = static_cast<uint8_t>((io_.In(kControlRegister) | 0x02) & ~0x08);
    io_.Out(kControlRegister, c);
    auto answered = [](uint8_t s) {
      return (s & 0x40) == 0 && (s & 0x08) && (s & 0x10) && (s & 0x20);
    };
    PollUntil(answered);
    if (!answered(Status())) return Fail("traduc1");
    const uint8_t s = static_cast<uint8_t>(io_.In(kControlRegister) | 0x01);
    io_.Out(kControlRegister, s);
    io_.Out(kControlRegister, static_cast<uint8_t>(s & ~0x03));
    if (!PollUntil([](uint8_t st) { return (st & 0x40) != 0; })) return Fail("traduc2");
    if (Status() & 0x10) return Fail("traduc3");
    return (Status() & 0x08) ? 0 : 1;
  }

  bool Terminate() {
    if (link_state == "DNA") ModifyControl(0, 0x10);
    const uint8_t c = static_cast<uint8_t>((io_.In(kControlRegister) | 0x08) & ~0x02);
    io_.Out(kControlRegister, c);
    bool ok = PollUntil([](uint8_t s) { return (s & 0x40) == 0; });
    if (ok) {
      io_.Out(kControlRegister, static_cast<uint8_t>(c | 0x02));
      ok = PollUntil([](uint8_t s) { return (s & 0x40) != 0; });
    }
    if (!ok) {
      ForceCompatibility();
      return false;
    }
    io_.Out(kControlRegister, static_cast<uint8_t>(c & ~0x02));
    link_state = "CPT";
    return true;
  }

  void ForceCompatibility() {
    ModifyControl(0x08, 0x17);
    link_state = "CPT";
  }

  // True when PError stayed high (the recovery failed).
  bool RecoverAfterError() {
    const uint8_t c = io_.In(kControlRegister);
    io_.Out(kControlRegister, static_cast<uint8_t>(c & ~0x04));
    io_.Out(kControlRegister, static_cast<uint8_t>(c | 0x04));
    const bool cleared = PollUntil([](uint8_t s) { return (s & 0x20) == 0; });
    ForceCompatibility();
    return !cleared;
  }

  // 0 taken, 1 the port stayed busy (nothing written), 2 nAck low after the strobe.
  int SendByte(uint8_t value) {
    if (!PollUntil([](uint8_t s) { return (s & 0x80) != 0; })) return 1;
    io_.Out(kDataRegister, value);
    const uint8_t s = static_cast<uint8_t>(io_.In(kControlRegister) | 0x01);
    io_.Out(kControlRegister, s);
    io_.Out(kControlRegister, static_cast<uint8_t>(s & ~0x01));
    after_strobe = Status();
    return (after_strobe & 0x40) == 0 ? 2 : 0;
  }

  struct TransferResult {
    int errors = 0;
    bool recovery_failed = false;
    size_t sent = 0;  // bytes the decoder took
    bool first_termination = true;
    bool last_termination = true;
  };

  // The upload's transfer after an accepted announcement: open and negotiate, terminate, every
  // byte with recovery after each error, then negotiate and terminate once more.
  TransferResult Transfer(const std::vector<uint8_t>& bytes) {
    TransferResult result;
    OpenAndNegotiate();
    if (link_state == "DNA" || link_state == "DA") result.first_termination = Terminate();
    size_t pos = 0;
    while (pos < bytes.size() && result.errors < kMaxErrors && !result.recovery_failed) {
      if (SendByte(bytes[pos]) == 0) {
        ++pos;
        continue;
      }
      ++result.errors;
      result.recovery_failed = RecoverAfterError();
    }
    result.sent = pos;
    Negotiate();
    result.last_termination = Terminate();
    return result;
  }

  uint8_t Status() { return io_.In(kStatusRegister); }

  std::string link_state = "CPT";
  std::vector<std::string> messages;  // the message boxes a negotiation failure showed
  uint8_t after_strobe = 0;           // the status SendByte read after its last strobe

 private:
  void ModifyControl(uint8_t set, uint8_t clear) {
    const uint8_t c = io_.In(kControlRegister);
    io_.Out(kControlRegister, static_cast<uint8_t>((c | set) & ~clear));
  }

  // Reads the status until `done` holds or the limit runs out; whether it held.
  template <typename Done>
  bool PollUntil(Done done) {
    for (int i = 0; i < kPollReads; ++i) {
      if (done(Status())) return true;
    }
    return false;
  }

  int Fail(const char* message) {
    messages.emplace_back(message);
    ForceCompatibility();
    return 3;
  }

  PortIo& io_;
};

}  // namespace atalaya::sim
