#include "core/jtag/flash_programming.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/config/text_keys.h"
#include "core/jtag/jtag_run.h"

namespace atalaya {
namespace {

// The caller's line after a block read back equal.
std::string VerifiedText(FlashCaller caller, const TextTable& texts) {
  if (caller == FlashCaller::kFlashTable) return "Verificación correcta !";
  return texts.Text(text_key::kVerifiedOk);
}

// The question after a block failed.
std::string FailedBlockQuestion(FlashCaller caller, bool verify_failed, const TextTable& texts) {
  if (caller == FlashCaller::kFile && verify_failed) return texts.Text(text_key::kVerifyFailed);
  return texts.Text(text_key::kJtagSendFailed) + "\r\n" + texts.Text(text_key::kJtagCheckCable) +
         "\r\n" + texts.Text(text_key::kJtagCheckAddresses);
}

// One block on its way: the bytes that go into the chip and where.
class BlockWork {
 public:
  BlockWork(DebugLink& link, TrapRoutine& trap, const FlashSend& send, const JtagContext& c)
      : link_(link), trap_(trap), send_(send), c_(c) {}

  // Compares (unless forced), erases, programs and verifies one block; whether it is good.
  // `written` tells whether it was erased and programmed.
  bool Run(const BlockStep& step, uint32_t done, bool& written);

 private:
  // The bytes the block must hold: the image's own for a whole block; for a partial one the
  // block as the chip holds it with the image's bytes laid over. False when the chip could not
  // be read.
  bool Prepare(const BlockStep& step, uint32_t done);
  bool Identical();

  DebugLink& link_;
  TrapRoutine& trap_;
  const FlashSend& send_;
  const JtagContext& c_;
  uint32_t destination_ = 0;
  std::vector<uint8_t> wanted_;
  std::vector<uint8_t> found_;  // what the chip held, when read
  bool found_read_ = false;
};

bool BlockWork::Prepare(const BlockStep& step, uint32_t done) {
  const uint32_t first = send_.address + done;
  found_read_ = false;
  if (step.whole()) {
    destination_ = first;
    wanted_.assign(send_.image.begin() + done, send_.image.begin() + done + step.chunk);
    return true;
  }
  destination_ = step.block_start;
  const uint32_t size = step.block_end - step.block_start;
  if (ReadMemory(link_, destination_, size, found_) < size) return false;
  found_read_ = true;
  wanted_ = found_;
  std::memcpy(wanted_.data() + (first - destination_), send_.image.data() + done, step.chunk);
  return true;
}

bool BlockWork::Identical() {
  if (!found_read_ && ReadMemory(link_, destination_, static_cast<uint32_t>(wanted_.size()),
                                 found_) < wanted_.size()) {
    return false;
  }
  return found_ == wanted_;
}

bool BlockWork::Run(const BlockStep& step, uint32_t done, bool& written) {
  written = false;
  const uint32_t first = send_.address + done;
  if (!Prepare(step, done)) return false;
  if (!send_.force) {
    c_.log.Append(c_.texts.Text(text_key::kCheckingAddress) + Hex8(first));
    if (Identical()) {
      c_.log.Append(c_.texts.Text(text_key::kFlashIdentical));
      return true;
    }
  }
  const uint32_t size = static_cast<uint32_t>(wanted_.size());
  written = trap_.EraseBlock(send_.chip.start, step.block_start,
                             static_cast<uint8_t>(send_.chip.layout.erase_code)) &&
            trap_.ProgramBlock(destination_, first, send_.chip.start, wanted_, done, size);
  if (!written || !send_.verify) return written;
  c_.log.Append(c_.texts.Text(text_key::kVerifyingAddress) + Hex8(first));
  found_read_ = false;
  if (ReadMemory(link_, destination_, size, found_) < size || found_ != wanted_) return false;
  c_.log.Append(VerifiedText(send_.caller, c_.texts));
  return true;
}

}  // namespace

uint32_t ReadMemory(DebugLink& link, uint32_t address, uint32_t count, std::vector<uint8_t>& out) {
  out.assign(count, 0);
  ReadBuffer block{};
  uint32_t got = 0;
  while (got < count) {
    const int read = link.ReadBlock(address + got, block);
    if (read <= 0) break;
    const uint32_t kept = std::min<uint32_t>(static_cast<uint32_t>(read), count - got);
    std::memcpy(out.data() + got, block.data(), kept);
    got += kept;
  }
  return got;
}

FlashOutcome ProgramFlash(DebugLink& link, TrapRoutine& trap, const FlashSend& send,
                          const JtagContext& c) {
  FlashOutcome outcome;
  link.BeginConnection();
  c.log.Append(c.texts.Text(text_key::kSendingFile));
  // Without the routine nothing can be done; the connection is left as it is.
  if (!link.ReadWord(kDcuStatusWord) || !trap.Load()) return outcome;

  const auto total = static_cast<uint32_t>(send.image.size());
  std::optional<int> found = BlockHolding(send.chip, send.address);
  if (!found) {
    c.user.ShowError(c.texts.Text(text_key::kNotInFlashChip));
  }
  uint32_t& done = outcome.done;
  BlockWork work(link, trap, send, c);
  for (int block = found.value_or(send.chip.layout.block_count);
       block < send.chip.layout.block_count && done < total;) {
    const BlockStep step = PlanBlock(send.chip, block, send.address, total, done);
    c.log.Append(std::string(40, '-'));
    bool written = false;
    if (work.Run(step, done, written)) {
      done += step.chunk;
      c.status.SetProgress(done);
      ++block;
      continue;
    }
    const bool verify_failed = written && send.verify;
    const std::string question = FailedBlockQuestion(send.caller, verify_failed, c.texts);
    const FailureChoice choice =
        send.ask ? send.ask(step.block_start, question) : c.user.AskAbortRetryIgnore(question);
    switch (choice) {
      case FailureChoice::kRetry:
        break;
      case FailureChoice::kIgnore:
        outcome.ignored_blocks.push_back(step.block_start);
        done += step.chunk;
        ++block;
        break;
      case FailureChoice::kAbort:
        block = send.chip.layout.block_count;
        break;
    }
  }
  link.ReadWord(kDcuStatusWord);
  link.EndConnection();
  return outcome;
}

}  // namespace atalaya
