#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/jtag/jtag_cable.h"

namespace atalaya {

class LogPane;
class Operator;
class TextTable;

// Addresses of the debug unit itself.
inline constexpr uint32_t kDcuStatusWord = 0x3000;
inline constexpr uint32_t kDcuWord2 = 0x3004;

// The most one read request answers, and the buffer it needs (one byte more, as the reads have
// always been given).
inline constexpr int kMaxReadBlock = 256;
using ReadBuffer = std::array<uint8_t, kMaxReadBlock + 1>;
// The most one write request carries.
inline constexpr int kMaxWriteBlock = 252;

// A byte the decoder sent over the link, when one came.
struct LinkByte {
  bool ok = false;
  uint8_t value = 0;
};

// The ST20's debug unit over the JTAG cable: a serial link where every bit is one TCK with TMS
// low, carrying data and acknowledge packets, and on it the requests that read and write the
// decoder's memory. Nothing the decoder says is trusted: every wait and every count is bounded.
class DebugLink {
 public:
  // `wait_start_bits` is WStartBits: how many link bits a decoder's byte may take to start.
  DebugLink(JtagCable& cable, uint32_t wait_start_bits, LogPane& log, Operator& user,
            const TextTable& texts)
      : cable_(cable), wait_start_bits_(wait_start_bits), log_(log), user_(user), texts_(texts) {}

  // Bracket every JTAG operation: the debug unit taken out of reset and the TAP reset, then
  // the reset line held again.
  void BeginConnection();
  void EndConnection();

  void SendAck();
  // Whether the decoder acknowledged the byte.
  bool SendLinkByte(uint8_t value);
  // Four bytes, least significant first; true only when all four were acknowledged.
  bool SendLinkWord(uint32_t value);
  bool WaitAck(int limit);
  bool WaitStart(uint32_t limit) { return FindStart(limit, 0); }
  LinkByte ReadLinkByte() { return ReadLinkByte(false); }

  // Reads the block the decoder answers for `address` (4 to 256 bytes) into `buffer`: the
  // number of bytes stored, or 0 on failure.
  int ReadBlock(uint32_t address, ReadBuffer& buffer);
  std::optional<uint32_t> ReadWord(uint32_t address);
  // Writes `data` (4 to 252 bytes, a multiple of 4) at `address`: its length, or 0 on failure.
  int WriteBlock(uint32_t address, std::span<const uint8_t> data);
  bool WriteWord(uint32_t address, uint32_t value);

 private:
  bool LinkBit(bool tdi, bool sample) { return cable_.ClockTap(false, tdi, sample); }
  // WaitStart, with as many polls clocked ahead as are sure to be clocked whatever they show:
  // up to where the wait could end, plus `bits_after_start` link bits that the caller clocks
  // as polls are clocked (sampled, TMS and TDI low) once a start is seen.
  bool FindStart(uint32_t limit, uint32_t bits_after_start);
  // ReadLinkByte; when `another_follows`, the start of the next byte's wait is clocked with
  // this byte's bits.
  LinkByte ReadLinkByte(bool another_follows);
  // Clocks `count` polls (sampled, TMS and TDI low) as one run, for TakeAhead.
  void ClockAhead(size_t count);
  // The status sampled by the next of the polls clocked ahead.
  uint8_t TakeAhead() {
    --ahead_count_;
    return ahead_[ahead_next_++];
  }
  // Reads and drops what the decoder still had to say; false when it said `limit` bytes or more
  // (it stops there: a decoder that never stops must not hold the program).
  bool Drain(int limit);

  JtagCable& cable_;
  uint32_t wait_start_bits_;
  LogPane& log_;
  Operator& user_;
  const TextTable& texts_;
  // Polls already clocked and not yet looked at. Waiting for the decoder bit by bit would cost
  // a distant port a round trip a bit; clocking ahead only what the bit-by-bit loop is sure to
  // clock keeps the port's accesses exactly the same.
  static constexpr size_t kMaxAhead = 8;
  std::array<uint8_t, kMaxAhead> ahead_{};
  size_t ahead_next_ = 0;
  size_t ahead_count_ = 0;
};

// The identification codes of the two processors this program knows.
inline constexpr uint32_t kSti5510IdCode = 0x2D4CD041;
inline constexpr uint32_t kSti5512IdCode = 0x5D406041;
inline bool IsKnownCpu(uint32_t id_code) {
  return id_code == kSti5510IdCode || id_code == kSti5512IdCode;
}

// The processor an identification code names, or none for a code this program does not know.
std::optional<std::string_view> CpuName(uint32_t id_code);

// The log line naming the CPU of an identification code: its type, or why none can be told.
std::string CpuText(uint32_t id_code, const TextTable& texts);

}  // namespace atalaya
