#pragma once

// The PC's side of the JTAG cable and of the ST20 debug link, written out here step by step as
// the service tool makes its register accesses (ClockTap, ResetTap, SetResetLine, ShiftIr,
// ReadIdCode, EnterLinkMode, the link packets, the drain, ReadBlock, WriteBlock, WriteWord), so
// the decoder's side is tried against exactly those sequences and not against a second model
// of its own. The millisecond waits of the connection start cost nothing here: the decoder's
// answers depend on the clocks the PC gives, never on time.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/lpt/port_io.h"

namespace atalaya::sim {

class HandJtagPc {
 public:
  static constexpr int kDrainLimitRead = 1024;
  static constexpr int kDrainLimitWrite = 1023;
  static constexpr int kAckWaitBits = 64;

  // `wait_start_bits` is the user's "Bits WaitStart" setting.
  explicit HandJtagPc(PortIo& io, int wait_start_bits = 1024)
      : io_(io), wait_start_bits_(wait_start_bits) {}

  bool ClockTap(bool tms, bool tdi, bool read_tdo) {
    bool sample = false;
    if (read_tdo) sample = (io_.In(kStatusRegister) & 0x10) != 0;
    const uint8_t b =
        static_cast<uint8_t>((tms ? 0x01 : 0) | (tdi ? 0x04 : 0) | (reset_level_ ? 0x08 : 0));
    if (b != last_written_) {
      io_.Out(kDataRegister, b);
      last_written_ = b;
    }
    io_.Out(kDataRegister, static_cast<uint8_t>(b | 0x02));
    io_.Out(kDataRegister, b);
    return sample;
  }

  void ResetTap() {
    for (int i = 0; i < 5; ++i) ClockTap(true, false, false);
    ClockTap(false, false, false);
    link_mode_ = false;
  }

  void SetResetLine(bool level) {
    reset_level_ = level;
    last_written_ = 0xFF;
    ClockTap(false, false, false);
    link_mode_ = false;
  }

  uint32_t ShiftIr(int length, uint32_t value) {
    for (bool tms : {true, true, false, false}) ClockTap(tms, false, false);
    uint32_t result = 0;
    for (int i = 0; i < length; ++i) {
      if (ClockTap(i == length - 1, ((value >> i) & 1) != 0, true)) result |= 1u << i;
    }
    ClockTap(true, false, false);
    return result;
  }

  uint32_t ReadIdCode() {
    ResetTap();
    ShiftIr(5, 0x02);
    for (bool tms : {true, false, false}) ClockTap(tms, false, false);
    uint32_t result = 0;
    for (int k = 1; k <= 32; ++k) {
      if (ClockTap(k == 32, false, true)) result |= 1u << (k - 1);
    }
    ClockTap(true, false, false);
    return result;
  }

  void EnterLinkMode() {
    if (link_mode_) return;
    ResetTap();
    ShiftIr(5, 0x10);
    for (bool tms : {true, false, false}) ClockTap(tms, false, false);
    link_mode_ = true;
  }

  void BeginConnection() {
    SetResetLine(false);
    SetResetLine(true);
    ResetTap();
  }
  void EndConnection() { SetResetLine(false); }

  bool LinkBit(bool tdi, bool sample) { return ClockTap(false, tdi, sample); }

  void SendAck() {
    for (bool tdi : {false, true, false}) LinkBit(tdi, false);
  }

  bool SendLinkByte(uint8_t value) {
    for (bool tdi : {false, true, true}) LinkBit(tdi, false);
    unsigned h = 0;
    bool acknowledged = false;
    for (int i = 0; i < 8; ++i) {
      const bool t = LinkBit(((value >> i) & 1) != 0, true);
      h = ((h | (t ? 1 : 0)) << 1) & 7;
      if (h == 2) acknowledged = true;
    }
    if (!acknowledged) {
      ++ack_waits;
      acknowledged = WaitAck(kAckWaitBits);
    }
    LinkBit(false, false);
    return acknowledged;
  }

  bool SendLinkWord(uint32_t value) {
    bool all = true;
    for (int i = 0; i < 4; ++i) all = SendLinkByte(static_cast<uint8_t>(value >> (8 * i))) && all;
    return all;
  }

  bool WaitAck(int limit) {
    unsigned h = 0;
    for (int i = 0; i < limit; ++i) {
      h = ((h << 1) | (LinkBit(false, true) ? 1 : 0)) & 7;
      if (h == 2) return true;
    }
    return false;
  }

  // Acknowledges going by start the wait again, eight limits' worth of bits at the most.
  bool WaitStart(int limit) {
    unsigned h = 0;
    int count = 0;
    for (int bits = 0; count < limit && h != 3 && bits < 8 * limit; ++bits) {
      h = ((h << 1) | (LinkBit(false, true) ? 1 : 0)) & 7;
      if (h == 2) count = 0;
      ++count;
    }
    return h == 3;
  }

  std::optional<uint8_t> ReadLinkByte() {
    if (!WaitStart(wait_start_bits_)) return std::nullopt;
    uint8_t value = 0;
    for (int i = 0; i < 8; ++i) {
      if (LinkBit(i == 4, true)) value |= static_cast<uint8_t>(1u << i);
    }
    return value;
  }

  // Reads and drops what the decoder has pending; false once `limit` bytes came.
  bool Drain(int limit) {
    drained = 0;
    while (drained < limit && ReadLinkByte()) ++drained;
    return drained < limit;
  }

  // The n bytes read (4..256), or nothing on failure.
  std::optional<std::vector<uint8_t>> ReadBlock(uint32_t address) {
    EnterLinkMode();
    if (!Drain(kDrainLimitRead)) return std::nullopt;
    const bool a = SendLinkByte(1);
    const bool b = SendLinkWord(address);
    const std::optional<uint8_t> c = ReadLinkByte();
    size_t n = c.value_or(0) & 0xFC;
    if (n == 0) n = 256;
    std::vector<uint8_t> bytes;
    while (bytes.size() < n && a && b && c) {
      const std::optional<uint8_t> byte = ReadLinkByte();
      if (!byte) break;
      bytes.push_back(*byte);
    }
    if (bytes.size() != n || !a || !b || !c) return std::nullopt;
    return bytes;
  }

  std::optional<uint32_t> ReadWord(uint32_t address) {
    const std::optional<std::vector<uint8_t>> bytes = ReadBlock(address);
    if (!bytes) return std::nullopt;
    const std::vector<uint8_t>& v = *bytes;
    return uint32_t{v[0]} | uint32_t{v[1]} << 8 | uint32_t{v[2]} << 16 | uint32_t{v[3]} << 24;
  }

  // The length, or 0.
  size_t WriteBlock(uint32_t address, const std::vector<uint8_t>& data) {
    EnterLinkMode();
    if (!Drain(kDrainLimitWrite)) return 0;
    SendAck();
    const bool a = SendLinkByte(static_cast<uint8_t>(data.size() & 0xFC));
    const bool b = SendLinkWord(address);
    bool last = false;
    for (size_t i = 0; i < data.size() && a && b; ++i) {
      last = SendLinkByte(data[i]);
      if (!last) break;
    }
    return a && b && last ? data.size() : 0;
  }

  bool WriteWord(uint32_t address, uint32_t value) {
    EnterLinkMode();
    if (!Drain(kDrainLimitWrite)) return false;
    SendAck();
    const bool a = SendLinkByte(4);
    const bool b = SendLinkWord(address);
    const bool c = SendLinkWord(value);
    return a && b && c;
  }

  // How often SendLinkByte saw no acknowledge under its data bits and had to wait for one.
  int ack_waits = 0;
  // Bytes the last drain read and dropped.
  int drained = 0;

 private:
  PortIo& io_;
  int wait_start_bits_;
  bool reset_level_ = false;
  uint8_t last_written_ = 0;
  bool link_mode_ = false;
};

}  // namespace atalaya::sim
