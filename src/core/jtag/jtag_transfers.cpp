#include "core/jtag/jtag_transfers.h"

#include <algorithm>
#include <cstring>

#include "core/config/text_keys.h"
#include "core/service/checksum.h"
#include "core/shell/transfer_rate.h"

namespace atalaya {
namespace {

// Status rows are brought up to date only at these byte counts, not after every block.
constexpr uint32_t kShowEvery = 15;

// Speed and remaining time as the two loops show them; the send puts a space before each unit.
void ShowRate(const TransferProgress& p, uint32_t start, uint32_t done, uint32_t total,
              double& speed, const char* gap) {
  const uint32_t elapsed = p.clock.TickMs() - start;
  if (elapsed != 0) speed = (done / 1024.0) / (elapsed / 1000.0);
  p.status.ShowSpeed(FormatFixed(speed, 15, 2, p.decimal_separator) + gap +
                     p.texts.Text(text_key::kKbPerSecond));
  if (speed != 0) {
    p.status.ShowRemaining(
        RemainingText((total - done) / (speed * 1024), gap, p.texts.Text(text_key::kSeconds)));
  }
}

}  // namespace

uint32_t ReceiveRange(DebugLink& link, MemoryImage& image, uint32_t address, uint32_t count,
                      const TransferProgress& progress) {
  const uint32_t start = progress.clock.TickMs();
  double speed = 0;
  uint32_t done = 0;
  ReadBuffer block{};
  for (int got = 1; done < count && got > 0;) {
    got = link.ReadBlock(address + done, block);
    // What the decoder answers past the room the image has is dropped, never written.
    if (done < image.allocation()) {
      const size_t room = image.allocation() - done;
      std::memcpy(image.data() + done, block.data(), std::min<size_t>(room, size_t(got)));
    }
    done += static_cast<uint32_t>(got);
    if (done % kShowEvery == 0) {
      ShowRate(progress, start, done, count, speed, "");
      progress.status.SetProgress(done);
      progress.status.ShowAddress(HexDigits(address + done, 8));
    }
  }
  return done;
}

uint32_t SendRange(DebugLink& link, std::span<const uint8_t> bytes, uint32_t address,
                   uint32_t shown_base, uint32_t progress_base, uint32_t count,
                   const TransferProgress& progress) {
  count = static_cast<uint32_t>(std::min<size_t>(count, bytes.size()));
  const uint32_t tail = count & 3;
  const uint32_t words = count & ~uint32_t{3};
  const uint32_t start = progress.clock.TickMs();
  double speed = 0;
  uint32_t done = 0;
  for (int sent = 1; done < words && sent > 0;) {
    const uint32_t length = std::min<uint32_t>(words - done, kMaxWriteBlock);
    sent = link.WriteBlock(address + done, bytes.subspan(done, length));
    done += static_cast<uint32_t>(sent);
    if (done % kShowEvery == 0) {
      ShowRate(progress, start, done, words, speed, " ");
      progress.status.SetProgress(progress_base + done);
      progress.status.ShowAddress(HexDigits(shown_base + done, 8));
    }
  }
  if (tail != 0) {
    // The last word is only partly the image's: the rest is kept as the decoder has it.
    ReadBuffer word{};
    const int read = link.ReadBlock(address + done, word);
    std::memcpy(word.data(), bytes.data() + done, tail);
    if (read > 0) link.WriteBlock(address + done, {word.data(), 4});
    done += tail;
  }
  progress.status.SetProgress(progress_base + words);
  progress.status.ShowAddress(HexDigits(shown_base + words, 8));
  return done;
}

uint32_t SendToRam(DebugLink& link, const MemoryImage& image, uint32_t address, uint32_t count,
                   LogPane& log, const TransferProgress& progress) {
  link.BeginConnection();
  log.Append(progress.texts.Text(text_key::kSendingFile));
  const uint32_t sent = SendRange(link, image.meaningful(), address, 0, 0, count, progress);
  // Read back once, as the last step of every RAM write has been: the link is left idle.
  ReadBuffer ignored{};
  link.ReadBlock(address, ignored);
  link.EndConnection();
  return sent;
}

}  // namespace atalaya
