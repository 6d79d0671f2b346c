/*
 * Runs an EEPROM read, write or verify over the service link, one row per command. Start resets
 * the counters and sends the first row. Each reply line to OnReplyLine stores or compares that
 * row, advances the link's row counter and sends the next row, until the range ends or ten
 * refusals come in a row. The current row lives in the link's row counter, so OnCommandSent and
 * ShowSpeed read it from there. Finish and OnTimeout clear running_, after which further reply
 * lines are ignored.
 */
#include "core/service/eeprom_transfer.h"

#include <algorithm>

#include "core/config/text_keys.h"
#include "core/service/checksum.h"
#include "core/shell/transfer_rate.h"

namespace atalaya {
namespace {

constexpr std::string_view kRefusal = "$?C0";
constexpr size_t kDataStart = 4;  // data follows the reply's four-character head

ServiceTask TaskFor(TransferKind kind, TransferRange range) {
  static constexpr ServiceTask kTasks[3][3] = {
      // all, low range, selected row
      {ServiceTask::kEepromReadAll, ServiceTask::kEepromReadLow, ServiceTask::kEepromReadRow},
      {ServiceTask::kEepromWriteAll, ServiceTask::kEepromWriteLow, ServiceTask::kEepromWriteRow},
      {ServiceTask::kEepromVerifyAll, ServiceTask::kEepromVerifyLow, ServiceTask::kEepromVerifyRow},
  };
  // Indexed [kind][range], so the table follows the declared order of TransferKind (read, write,
  // verify) and TransferRange (all, low, selected row).
  return kTasks[static_cast<int>(kind)][static_cast<int>(range)];
}

// Characters `start` … `start + count − 1` of the line, fewer (or none) where it is shorter.
std::string_view Piece(std::string_view line, size_t start, size_t count) {
  // substr shortens count at the end of the line. For a 10-character line, start 8 gives 2
  // characters, start 9 gives one, and start 10 gives none.
  return start < line.size() ? line.substr(start, count) : std::string_view();
}

}  // namespace

EepromTransfer::EepromTransfer(ServiceLink& link, EepromImage& image, EepromTransferSinks sinks)
    : link_(link), image_(image), sinks_(sinks) {
  // Every task value from 0 to 255 is offered to IsEepromTask, so registration follows whatever
  // that function accepts.
  for (int value = 0; value < 256; ++value) {
    const auto task = static_cast<ServiceTask>(value);
    if (IsEepromTask(task)) link_.Register(task, this);
  }
  // A time-out of a task nobody else answers for is reported on the "Eeprom" page, as the
  // decoder's service mode has always done.
  link_.RegisterFallback(this);
}

void EepromTransfer::OnCommandSent(std::string_view shown) {
  // Shows the address of the row just sent; the counter advances only when a reply arrives.
  sinks_.status.ShowAddress(RowAddressText(link_.row_counter()));
  sinks_.eeprom_log.Append(shown);
}

EepromRowSpan RowsOfRange(TransferRange range, int selected_row) {
  switch (range) {
    case TransferRange::kLow:
      // kLow covers rows 0 to 10.
      return {0, 11};
    case TransferRange::kSelectedRow: {
      // Grid row 0 or below gives row 0; a row above EepromImage::kRows gives the last row.
      const int row = std::clamp(selected_row, 1, EepromImage::kRows) - 1;
      return {row, row + 1};
    }
    case TransferRange::kAll:
      break;
  }
  return {0, EepromImage::kRows};
}

bool EepromTransfer::Start(TransferKind kind, TransferRange range, int selected_row) {
  // Reading needs no valid cells, as it overwrites them.
  if (kind != TransferKind::kRead && !image_.CheckCells(sinks_.texts, sinks_.user)) return false;
  sinks_.pages.LockPages();
  if (on_show_hex_editor) on_show_hex_editor();
  kind_ = kind;
  running_ = true;
  failure_count_ = 0;
  differing_rows_ = 0;

  static constexpr int kTaskNames[] = {text_key::kTaskReceive, text_key::kTaskSend,
                                       text_key::kTaskVerify};
  sinks_.status.ShowTask(sinks_.texts.Text(kTaskNames[static_cast<int>(kind)]));
  sinks_.status.ShowAddress("000");
  sinks_.status.ShowErrors(0);
  sinks_.status.SetProgress(0);
  const EepromRowSpan span = RowsOfRange(range, selected_row);
  // From here on, the link's row counter is the transfer's position, and OnReplyLine advances it.
  link_.set_row_counter(static_cast<uint8_t>(span.first));
  // The selected row's task keeps the progress maximum of the last task.
  if (range != TransferRange::kSelectedRow) sinks_.status.SetProgressMax(span.end - 1);
  // A single row ends after it is done; a refusal is asked again like on any other row, and
  // ten of them are reported as a failure.
  range_end_ = span.end;
  link_.set_current_task(TaskFor(kind, range));
  start_tick_ = sinks_.clock.TickMs();
  // Only the first row is sent here; every later one is sent from OnReplyLine.
  SendRow();
  return true;
}

void EepromTransfer::SendRow() {
  const int row = link_.row_counter();
  // The row index goes out as two hex digits, followed by "010". A write adds the row's cell text,
  // and AddChecksum completes the command. The image's rows are 1-based, hence row + 1.
  std::string command = (kind_ == TransferKind::kWrite ? "%EE=" : "%EE?") + HexDigits(row, 2) + "010";
  if (kind_ == TransferKind::kWrite) command += image_.RowText(row + 1);
  link_.SendCommand(AddChecksum(command));
}

void EepromTransfer::ShowSpeed() {
  const int row = link_.row_counter();
  // Taken as a tick difference, so a wrap of the counter since Start does not matter.
  const uint32_t elapsed = sinks_.clock.TickMs() - start_tick_;
  const double speed = PerSecond(row * 16.0, elapsed);
  const TextTable& t = sinks_.texts;
  sinks_.status.ShowSpeed(
      SpeedText(speed, 5, 2, "", t.Text(text_key::kBytesPerSecond), decimal_separator));
  // Skips the remaining-time division when the speed is zero, as it is while no row has completed.
  if (speed != 0.0) {
    sinks_.status.ShowRemaining(
        RemainingText((range_end_ - row + 1) * 16.0 / speed, "", t.Text(text_key::kSeconds)));
  }
}

void EepromTransfer::OnReplyLine(std::string_view line) {
  // Lines that arrive after Finish or OnTimeout are dropped without being logged.
  if (!running_) return;
  const std::string shown = DisplayLine(line);
  sinks_.eeprom_log.Append(shown);
  sinks_.terminal.Append(shown);

  // The line's end is never data: a short reply must not leave its carriage return in a cell.
  std::string_view body = line;
  while (!body.empty() && (body.back() == '\r' || body.back() == '\n')) body.remove_suffix(1);

  const int row = link_.row_counter();
  // kRefusal holds no line-end characters, so testing line or body gives the same answer.
  if (!line.starts_with(kRefusal)) {
    if (kind_ == TransferKind::kRead) {
      for (int column = 1; column <= EepromImage::kColumns; ++column) {
        // Column c starts at character 4 + 2(c − 1), so column 1 is at 4 and column 3 at 8. A
        // reply that is too short gives SetCell an empty or one-character piece.
        const size_t at = kDataStart + 2 * static_cast<size_t>(column - 1);
        image_.SetCell(row + 1, column, Piece(body, at, 2));
      }
    } else if (kind_ == TransferKind::kVerify) {
      // Compares the 32 characters after the head with the image's row text.
      const bool equal = Piece(body, kDataStart, 32) == image_.RowText(row + 1);
      // A differing row names its address, so the log alone says where to look.
      sinks_.eeprom_log.Append(equal ? sinks_.texts.Text(text_key::kRowVerified)
                                     : sinks_.texts.Text(text_key::kRowDiffers) + " " +
                                           RowAddressText(row));
      if (!equal) ++differing_rows_;
      if (on_row_verified) on_row_verified(row, equal);
    }
    link_.set_row_counter(static_cast<uint8_t>(row + 1));
    // A good reply clears the count, so the limit is on refusals in a row, not in total.
    failure_count_ = 0;
  } else {
    ++failure_count_;
    // A refused row keeps the counter where it is, so the same row is asked for again below.
    sinks_.status.ShowErrors(failure_count_);
  }

  if (link_.row_counter() < range_end_ && failure_count_ < kMaxFailures) {
    ShowSpeed();
    SendRow();
    // Set after SendRow, so the progress shows the row just requested.
    sinks_.status.SetProgress(link_.row_counter());
    return;
  }
  Finish();
}

void EepromTransfer::Finish() {
  // Cleared first, so any reply that arrives while the messages below are shown is ignored.
  running_ = false;
  sinks_.status.SetProgress(0);
  sinks_.status.Clear();
  link_.set_row_counter(0);
  // After a read, the hook sees the newly stored cells.
  if (on_interpret) on_interpret();
  sinks_.pages.UnlockPages();

  const TextTable& t = sinks_.texts;
  // The count reaches kMaxFailures only when the loop stopped on refusals; a run that reaches
  // range_end_ leaves it below that.
  const bool failed = failure_count_ >= kMaxFailures;
  if (kind_ == TransferKind::kVerify) {
    sinks_.eeprom_log.Append(t.Text(ExtraText::kRowsDiffered) + " " +
                             std::to_string(differing_rows_));
  }
  // Two-part messages are joined by LF CR.
  const std::string joint = "\n\r";
  if (failed) {
    const int first = kind_ == TransferKind::kVerify ? text_key::kVerifyRetryLimitReached
                                                     : text_key::kRetryLimitReached;
    sinks_.user.ShowError(t.Text(first) + joint + t.Text(text_key::kContactAuthor));
  } else if (kind_ == TransferKind::kRead) {
    sinks_.user.ShowInformation(t.Text(text_key::kEepromRead));
  } else if (kind_ == TransferKind::kWrite) {
    sinks_.user.ShowInformation(t.Text(text_key::kEepromWritten));
  } else {
    sinks_.user.ShowInformation(t.Text(text_key::kVerifyComplete) + joint +
                                t.Text(text_key::kResultsInLog));
  }
  if (on_finished) on_finished(failed ? TransferOutcome::kRetriesExhausted : TransferOutcome::kSuccess);
}

void EepromTransfer::OnTimeout() {
  const TextTable& t = sinks_.texts;
  sinks_.status.Clear();
  link_.set_row_counter(0);
  sinks_.eeprom_log.Append(t.Text(text_key::kNoReply));
  sinks_.user.ShowError(t.Text(text_key::kNoReply) + "\r\n" + t.Text(text_key::kCheckServiceMode));
  // The report above also covers time-outs of other tasks that reach this engine as the fallback.
  // Only a running transfer is ended and given an outcome.
  if (!running_) return;
  running_ = false;
  if (on_finished) on_finished(TransferOutcome::kTimedOut);
}

}  // namespace atalaya
