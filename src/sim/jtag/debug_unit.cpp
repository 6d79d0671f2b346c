/*
 * Requests arrive one byte at a time through Receive, which cycles through command, address and
 * data phases and returns answer bytes only once a read's address is complete. ReadableFrom, Read
 * and Writable route the two debug words to the unit itself and every other address to the
 * decoder's memory. The trap routine hears of each stored memory write and each answered memory
 * read.
 */
#include "sim/jtag/debug_unit.h"

#include <algorithm>

#include "core/service/checksum.h"

namespace atalaya::sim {
namespace {

// 0x3008: the status word at 0x3000 and the control word at 0x3004, 8 bytes in all.
constexpr uint32_t kDebugWordsEnd = kDebugControlAddress + 4;

bool IsDebugWord(uint32_t address) {
  return address >= kDebugStatusAddress && address < kDebugWordsEnd;
}

bool IsWriteCommand(uint8_t byte) {
  // The command byte is the write's data length, so 4, 8 and so on up to 252 are writes.
  return byte % 4 == 0 && byte >= 4 && byte <= DebugUnit::kLargestWrite;
}

}  // namespace

DebugUnit::DebugUnit(DecoderState& state, const JtagFaultPlan& plan)
    : state_(state), plan_(plan), trap_(state, plan) {
  data_.reserve(kLargestWrite);
}

std::vector<uint8_t> DebugUnit::Receive(uint8_t byte) {
  switch (phase_) {
    case Phase::kCommand:
      if (byte != kReadCommand && !IsWriteCommand(byte)) {
        Violation("orden desconocida 0x" + HexDigits(byte, 2) + " (se descarta)");
        // The phase stays at kCommand, so the next byte is tried as a command.
        return {};
      }
      command_ = byte;
      address_ = 0;
      address_bytes_ = 0;
      phase_ = Phase::kAddress;
      return {};
    case Phase::kAddress:
      // Little-endian: the bytes 00 40 00 00 give 0x4000.
      address_ |= uint32_t{byte} << (8 * address_bytes_);
      if (++address_bytes_ < 4) return {};
      if (command_ == kReadCommand) {
        phase_ = Phase::kCommand;
        return Answer();
      }
      data_.clear();
      phase_ = Phase::kData;
      return {};
    case Phase::kData:
      data_.push_back(byte);
      if (data_.size() == command_) {
        Write();
        phase_ = Phase::kCommand;
      }
      return {};
  }
  return {};
}

void DebugUnit::Reset() {
  phase_ = Phase::kCommand;
  control_word_ = 0;
  data_.clear();
}

std::vector<uint8_t> DebugUnit::Answer() {
  const size_t limit = std::min<size_t>(kLargestRead, static_cast<size_t>(plan_.read_block));
  // Example: 100 readable bytes with read_block 64 give a count of 64, 6 readable give 4, and 3
  // give 0 and no answer at all.
  const size_t count = std::min(limit, ReadableFrom(address_)) & ~size_t{3};
  if (count == 0) return {};
  if (!IsDebugWord(address_)) trap_.MemoryRead(address_, count);
  std::vector<uint8_t> answer = Read(address_, count);
  // The count byte added below still promises the full count.
  if (plan_.stop_read_at >= 0 && static_cast<size_t>(plan_.stop_read_at) < count) {
    answer.resize(static_cast<size_t>(plan_.stop_read_at));
  }
  // 256 is sent as 0; the two low bits carry nothing.
  answer.insert(answer.begin(), static_cast<uint8_t>((count & 0xFC) | (plan_.count_low_bits & 3)));
  return answer;
}

size_t DebugUnit::ReadableFrom(uint32_t address) const {
  if (IsDebugWord(address)) return kDebugWordsEnd - address;
  return state_.memory.ReadableFrom(address);
}

std::vector<uint8_t> DebugUnit::Read(uint32_t address, size_t count) const {
  if (IsDebugWord(address)) {
    uint8_t words[8];
    StoreWord(words, kDebugStatusValue);
    StoreWord(words + 4, control_word_);
    const uint8_t* first = words + (address - kDebugStatusAddress);
    return std::vector<uint8_t>(first, first + count);
  }
  // A failed memory read answers with zeros of the asked length.
  return state_.memory.Read(address, count).value_or(std::vector<uint8_t>(count, 0));
}

bool DebugUnit::Writable(uint32_t address, size_t count) const {
  if (address == kDebugControlAddress) return count == 4;
  return state_.memory.Writable(address, count);
}

void DebugUnit::Write() {
  if (!Writable(address_, data_.size())) {
    ++dropped_writes_;
    return;
  }
  if (address_ == kDebugControlAddress) {
    // The control word keeps what the trap routine makes of the written value, not the value
    // itself.
    control_word_ = trap_.ControlWritten(LoadWord(data_.data()));
    return;
  }
  state_.memory.Write(address_, data_.data(), data_.size());
  trap_.MemoryWritten(address_, data_.size());
}

void DebugUnit::Violation(const std::string& what) { state_.violations.push_back("jtag: " + what); }

}  // namespace atalaya::sim
