#pragma once

// The PC's side of the trap routine, written out here as the service tool drives it over the
// debug link (its block and word writes and its word reads, through HandJtagPc), so the
// decoder's emulation is tried against those exact accesses.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hand_jtag_pc.h"

namespace atalaya::sim {

class HandTrapPc {
 public:
  static constexpr uint32_t kControlWord = 0x3004;
  static constexpr uint32_t kBlockPointer = 0x80000048;
  static constexpr uint32_t kHandler = 0x8000004C;
  static constexpr uint32_t kTakeTrap = 0x20000000;
  static constexpr uint32_t kStarted = 0x60000;
  static constexpr int kStartReads = 100;
  static constexpr size_t kRoutineLength = 696;

  explicit HandTrapPc(HandJtagPc& pc) : pc_(pc) {}

  // The load: the routine in blocks of 252, 252 and 192 at `trap`, the handler pointed at
  // `handler` (the PC's own load points it at `trap`), the trap taken, and the control word read
  // until it says started. Whether it did; the command block address is kept either way.
  // `written` cuts the routine short, for a load that went wrong.
  bool Load(uint32_t trap, const std::string& routine, std::optional<uint32_t> handler = {},
            size_t written = kRoutineLength) {
    for (size_t start : {size_t{0}, size_t{252}, size_t{504}}) {
      if (start >= written) break;
      const size_t end = std::min(written, std::min(start + 252, kRoutineLength));
      const std::vector<uint8_t> part(routine.begin() + static_cast<std::ptrdiff_t>(start),
                                      routine.begin() + static_cast<std::ptrdiff_t>(end));
      if (pc_.WriteBlock(trap + static_cast<uint32_t>(start), part) != part.size()) return false;
    }
    pc_.WriteWord(kControlWord, 0);
    block = pc_.ReadWord(kBlockPointer).value_or(0);
    pc_.ReadWord(kHandler);
    pc_.WriteWord(kHandler, handler.value_or(trap));
    pc_.ReadWord(kHandler);
    pc_.WriteWord(kControlWord, kTakeTrap);
    bool started = false;
    for (int i = 0; i < kStartReads && !started; ++i) {
      started = pc_.ReadWord(kControlWord) == kStarted;
    }
    // The control word is cleared only for a routine that answered; one that never did is left
    // as it is.
    if (started) pc_.WriteWord(kControlWord, 0);
    return started;
  }

  // The fields (offset from the block, value) in order, then the code at the block, then reads
  // of the code word until its bit 0 is set: how many reads that took, or nothing after `limit`.
  std::optional<int> Command(uint32_t code,
                             const std::vector<std::pair<uint32_t, uint32_t>>& fields,
                             int limit = 1000) {
    for (const auto& [offset, value] : fields) {
      if (!pc_.WriteWord(block + offset, value)) return std::nullopt;
    }
    if (!pc_.WriteWord(block, code)) return std::nullopt;
    for (int reads = 1; reads <= limit; ++reads) {
      const std::optional<uint32_t> word = pc_.ReadWord(block);
      if (!word) return std::nullopt;
      if ((*word & 1) != 0) return reads;
    }
    return std::nullopt;
  }

  // Sends `bytes` to `address` in the link's largest writes.
  bool Send(uint32_t address, const std::vector<uint8_t>& bytes) {
    for (size_t done = 0; done < bytes.size(); done += 252) {
      const size_t end = std::min(bytes.size(), done + 252);
      const std::vector<uint8_t> part(bytes.begin() + static_cast<std::ptrdiff_t>(done),
                                      bytes.begin() + static_cast<std::ptrdiff_t>(end));
      if (pc_.WriteBlock(address + static_cast<uint32_t>(done), part) != part.size()) return false;
    }
    return true;
  }

  uint32_t block = 0;  // P, as read during the load

 private:
  HandJtagPc& pc_;
};

}  // namespace atalaya::sim
