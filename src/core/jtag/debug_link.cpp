#include "core/jtag/debug_link.h"

#include <algorithm>

#include "core/config/text_keys.h"
#include "core/config/text_table.h"
#include "core/shell/operator.h"
#include "core/shell/task_status.h"

namespace atalaya {
namespace {

// How long the decoder may take to acknowledge a byte that was not acknowledged while it went.
constexpr int kAckWaitBits = 64;
// What the decoder may still have pending before a request: more means it is not listening.
constexpr int kReadDrainLimit = 1024;
constexpr int kWriteDrainLimit = 1023;
constexpr uint8_t kReadCommand = 1;
// How many times over a wait for a decoder's byte may be renewed by acknowledges going by.
constexpr uint64_t kWaitStartRenewals = 8;
// The pauses around the debug unit's reset, in milliseconds.
constexpr uint32_t kResetPauseMs = 100;
// A data byte's first four bits are clocked as the polls before it are: sampled, TDI low.
constexpr uint32_t kBitsClockedAsPolls = 4;

// The fewest polls that can complete a data packet's start (0, 1, 1) after the last three
// samples `history`.
uint32_t PollsBeforeStart(uint32_t history) {
  if ((history & 3) == 1) return 1;  // 0, 1 so far: a 1 completes it
  if ((history & 1) == 0) return 2;  // a 0: then 1, 1
  return 3;                          // 1, 1: 0, 1, 1 again
}

}  // namespace

void DebugLink::BeginConnection() {
  cable_.SetResetLine(false);
  cable_.WaitMs(kResetPauseMs);
  cable_.SetResetLine(true);
  log_.Append(texts_.Text(text_key::kDcuResetOn));
  cable_.WaitMs(kResetPauseMs);
  cable_.ResetTap();
  log_.Append(texts_.Text(text_key::kDcuRunTestIdle));
  cable_.WaitMs(kResetPauseMs);
}

void DebugLink::EndConnection() {
  cable_.SetResetLine(false);
  log_.Append(texts_.Text(text_key::kDcuResetOff));
}

void DebugLink::SendAck() {
  LinkBit(false, false);
  LinkBit(true, false);
  LinkBit(false, false);
}

bool DebugLink::SendLinkByte(uint8_t value) {
  LinkBit(false, false);
  LinkBit(true, false);
  LinkBit(true, false);
  // The decoder may acknowledge while the byte is still going: a 1 after a 0 among these
  // samples (or a 1 at the first of them).
  // The data bits do not depend on what comes back: they go as one run, looked at after.
  std::array<uint8_t, 8> samples{};
  for (int i = 0; i < 8; ++i) {
    cable_.ClockTapLater(false, ((value >> i) & 1) != 0, &samples[static_cast<size_t>(i)]);
  }
  cable_.Collect();
  uint32_t history = 0;
  bool acknowledged = false;
  for (uint8_t status : samples) {
    history = ((history | (JtagCable::Tdo(status) ? 1u : 0u)) << 1) & 7;
    if (history == 2) acknowledged = true;
  }
  if (!acknowledged) acknowledged = WaitAck(kAckWaitBits);
  LinkBit(false, false);
  return acknowledged;
}

bool DebugLink::SendLinkWord(uint32_t value) {
  bool all = true;
  for (int i = 0; i < 4; ++i) all = SendLinkByte(static_cast<uint8_t>(value >> (8 * i))) && all;
  return all;
}

bool DebugLink::WaitAck(int limit) {
  uint32_t history = 0;
  for (int i = 0; i < limit; ++i) {
    history = ((history << 1) | (LinkBit(false, true) ? 1u : 0u)) & 7;
    if (history == 2) return true;  // 0, 1, 0: an acknowledge packet
  }
  return false;
}

bool DebugLink::FindStart(uint32_t limit, uint32_t bits_after_start) {
  uint32_t history = 0;
  uint32_t count = 0;
  // A late acknowledge or two may go by before the answer starts; a line that does nothing but
  // acknowledge must still not hold the program forever.
  const uint64_t most = uint64_t{limit} * kWaitStartRenewals;
  for (uint64_t bits = 0; count < limit && history != 3 && bits < most; ++bits) {
    if (ahead_count_ == 0) {
      // Whatever they show, the polls go on until the wait could end or a start be complete;
      // renewals only make it longer.
      const uint64_t polls_left = std::min<uint64_t>(limit - count, most - bits);
      ClockAhead(static_cast<size_t>(
          std::min<uint64_t>(polls_left, PollsBeforeStart(history) + bits_after_start)));
    }
    history = ((history << 1) | (JtagCable::Tdo(TakeAhead()) ? 1u : 0u)) & 7;
    // An acknowledge going by shows the decoder is alive: the wait starts again.
    if (history == 2) count = 0;
    ++count;
  }
  return history == 3;  // 0, 1, 1: a data packet starts
}

void DebugLink::ClockAhead(size_t count) {
  for (size_t i = 0; i < count; ++i) cable_.ClockTapLater(false, false, &ahead_[i]);
  cable_.Collect();
  ahead_next_ = 0;
  ahead_count_ = count;
}

LinkByte DebugLink::ReadLinkByte(bool another_follows) {
  if (!FindStart(wait_start_bits_, kBitsClockedAsPolls)) return {};
  // The fifth bit carries the PC's acknowledge while the byte is still arriving; what the bits
  // say is looked at after the run. The first ones may have gone as polls of the wait.
  std::array<uint8_t, 8> samples{};
  size_t taken = 0;
  while (ahead_count_ > 0) samples[taken++] = TakeAhead();
  for (size_t i = taken; i < 8; ++i) cable_.ClockTapLater(false, i == 4, &samples[i]);
  // The next byte's wait is sure to begin with as many polls as a start needs and its first
  // data bits: they go in the same run.
  const size_t next_polls =
      another_follows
          ? std::min<size_t>(wait_start_bits_, PollsBeforeStart(0) + kBitsClockedAsPolls)
          : 0;
  for (size_t i = 0; i < next_polls; ++i) cable_.ClockTapLater(false, false, &ahead_[i]);
  cable_.Collect();
  ahead_next_ = 0;
  ahead_count_ = next_polls;
  LinkByte byte{true, 0};
  for (size_t i = 0; i < 8; ++i) {
    if (JtagCable::Tdo(samples[i])) byte.value = static_cast<uint8_t>(byte.value | (1u << i));
  }
  return byte;
}

bool DebugLink::Drain(int limit) {
  for (int dropped = 0; ReadLinkByte(dropped + 1 < limit).ok;) {
    if (++dropped >= limit) return false;
  }
  return true;
}

int DebugLink::ReadBlock(uint32_t address, ReadBuffer& buffer) {
  cable_.EnterLinkMode();
  // A decoder that is still talking would answer some earlier request: nothing is asked of it.
  if (!Drain(kReadDrainLimit)) return 0;
  const bool command = SendLinkByte(kReadCommand);
  const bool addressed = SendLinkWord(address);
  const LinkByte count = ReadLinkByte(command && addressed);
  const int wanted = (count.value & 0xFC) == 0 ? kMaxReadBlock : (count.value & 0xFC);
  // Once the request has failed, waiting for its answer byte by byte would only cost time.
  if (!command || !addressed || !count.ok) return 0;
  int stored = 0;
  while (stored < wanted) {
    const LinkByte byte = ReadLinkByte(stored + 1 < wanted);
    if (!byte.ok) return 0;
    buffer[static_cast<size_t>(stored++)] = byte.value;
  }
  return wanted;
}

std::optional<uint32_t> DebugLink::ReadWord(uint32_t address) {
  ReadBuffer buffer{};
  if (ReadBlock(address, buffer) > 0) {
    return uint32_t{buffer[0]} | uint32_t{buffer[1]} << 8 | uint32_t{buffer[2]} << 16 |
           uint32_t{buffer[3]} << 24;
  }
  if (address == kDcuStatusWord) {
    const std::string& text = texts_.Text(text_key::kDcuStatusUnreadable);
    log_.Append(text);
    user_.ShowError(text);
  }
  return std::nullopt;
}

int DebugLink::WriteBlock(uint32_t address, std::span<const uint8_t> data) {
  const int length = static_cast<int>(data.size());
  if (length < 4 || length > kMaxWriteBlock || length % 4 != 0) return 0;
  cable_.EnterLinkMode();
  if (!Drain(kWriteDrainLimit)) return 0;
  SendAck();
  const bool command = SendLinkByte(static_cast<uint8_t>(length & 0xFC));
  const bool addressed = SendLinkWord(address);
  if (!command || !addressed) return 0;
  for (uint8_t byte : data) {
    if (!SendLinkByte(byte)) return 0;
  }
  return length;
}

bool DebugLink::WriteWord(uint32_t address, uint32_t value) {
  cable_.EnterLinkMode();
  if (!Drain(kWriteDrainLimit)) return false;
  SendAck();
  const bool command = SendLinkByte(4);
  const bool addressed = SendLinkWord(address);
  const bool written = SendLinkWord(value);
  return command && addressed && written;
}

std::optional<std::string_view> CpuName(uint32_t id_code) {
  if (id_code == kSti5510IdCode) return "STi5510";
  if (id_code == kSti5512IdCode) return "STi5512";
  return std::nullopt;
}

std::string CpuText(uint32_t id_code, const TextTable& texts) {
  if (const std::optional<std::string_view> name = CpuName(id_code)) {
    return texts.Text(text_key::kCpuType) + std::string(*name);
  }
  // A line stuck at 1 reads as all ones, one stuck at 0 as a code whose lowest bit is 0, which
  // no chip has (that bit of an identification code is always 1): no decoder answers, rather
  // than an unknown one.
  const bool no_chip = id_code == 0xFFFFFFFF || (id_code & 1) == 0;
  return texts.Text(no_chip ? text_key::kCpuCodeWrong : text_key::kCpuCodeUnknown);
}

}  // namespace atalaya
