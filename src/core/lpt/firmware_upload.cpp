/*
 * Uploads firmware to the decoder in phases: an announcement on the serial service link, the
 * file's bytes over the parallel port, then a final query on the serial link; it also runs a
 * separate port check. FirmwareUpload registers with the ServiceLink for both tasks, and
 * OnReplyLine and OnTimeout move phase_ from announced through awaiting the decoder to querying.
 * Finish and FinishCheck clear running_ or checking_ and unlock the pages. The blocking
 * TransferBytes runs through the TransferRunner between announcement and query, while the link
 * holds received lines until AfterTransfer has chosen the next phase. Start and StartLptCheck each
 * refuse while either task runs.
 */
#include "core/lpt/firmware_upload.h"

#include "core/config/text_keys.h"
#include "core/eeprom/hex_value.h"
#include "core/service/checksum.h"
#include "core/shell/transfer_rate.h"

namespace atalaya {
namespace {

// Progress is shown this often, so the byte loop does no screen work in between.
constexpr size_t kProgressEvery = 12287;
// Once this many bytes have been refused the loop stops, and AfterTransfer treats the upload as
// not completed.
constexpr int64_t kMaxErrors = 100;
// The decoder may take over a minute to program what it received before it says so.
constexpr int kDecoderLineMs = 75000;

std::string Address8(uint32_t address) { return HexDigits(address, 8); }

void LogNotes(PortIo& io, LogPane& log) {
  for (const std::string& note : io.TakeNotes()) log.Append(note);
}

// A reply is accepted when its second character is '.', so a line of one character or less never
// is.
bool Accepted(std::string_view line) { return line.size() > 1 && line[1] == '.'; }

}  // namespace

TransferReport TransferBytes(const std::vector<uint8_t>& data, const UploadOptions& options,
                             PortIo& io, Clock& clock, const LptDelays& delays,
                             const TextTable& texts, TaskStatus& status, LogPane& log,
                             Operator& user, char decimal_separator) {
  namespace key = text_key;
  TransferReport report;
  PortAccess access(io);
  // A port that cannot be opened ends the transfer before anything is sent, with ran left false.
  if (const std::optional<std::string> error = access.Open()) {
    user.ShowError(texts.Text(key::kLptNotOpened) + "\n" + *error);
    report.port_not_opened = true;
    return report;
  }
  // The address is parsed from the options' hex text and is used only for the address shown.
  const auto address = static_cast<uint32_t>(HexValue(options.address));
  const size_t length = data.size();
  try {
    ParallelPort port(io, clock, delays, user, texts);
    log.Append(texts.Text(key::kOpeningLpt));
    log.Append(texts.Text(ExtraText::kLptInUseNow) + " " + io.Describe());
    port.OpenAndNegotiate();
    LogNotes(io, log);
    log.Append(texts.Text(key::kStateAfterOpening) + LinkStateText(port.link_state()));
    // Termination is tried only in these two states, and a failure is only logged.
    if (port.link_state() == LinkState::kNoDataAvailable ||
        port.link_state() == LinkState::kDataAvailable) {
      if (!port.Terminate()) log.Append(texts.Text(key::kTermination1Failed));
    }
    log.Append(texts.Text(key::kCurrentState) + LinkStateText(port.link_state()));
    log.Append(texts.Text(key::kSendingFile));

    port.TickWait(delays.start_ms);
    double speed = 0;
    // The clock starts after the start delay, so the rate does not count that wait.
    const uint32_t start = clock.TickMs();
    size_t pos = 0;
    while (pos < length && report.errors < kMaxErrors && !report.recovery_failed) {
      const ByteResult result = port.SendByte(data[pos]);
      ++pos;
      // The counter is raised first, so it counts bytes already sent. For example, 24576 bytes
      // after 2000 ms give 24 KB over 2 s, or 12 KB/s, and the remaining time is (length - pos) /
      // (12 * 1024) seconds.
      if (options.progress && pos % kProgressEvery == 0) {
        const uint32_t elapsed = clock.TickMs() - start;
        if (elapsed != 0) speed = (pos / 1024.0) / (elapsed / 1000.0);
        status.ShowSpeed(FormatFixed(speed, 15, 1, decimal_separator) +
                         texts.Text(key::kKbPerSecond));
        if (speed != 0) {
          status.ShowRemaining(RemainingText(static_cast<double>(length - pos) / (speed * 1024), "",
                                             texts.Text(key::kSeconds)));
        }
        status.SetProgress(static_cast<int64_t>(pos));
        status.ShowAddress(Address8(address + static_cast<uint32_t>(pos)));
      }
      // The delay follows every byte, refused ones included.
      if (delays.between_bytes_cycles > 0) clock.CycleDelay(delays.between_bytes_cycles);
      if (result != ByteResult::kAccepted) {
        --pos;  // the same byte goes again
        ++report.errors;
        status.ShowAddress(Address8(address + static_cast<uint32_t>(pos)));
        status.ShowErrors(report.errors);
        status.ShowRemaining("0 " + texts.Text(key::kSeconds));
        log.Append(texts.Text(key::kErrorAtPosition) + std::to_string(pos) +
                   texts.Text(key::kErrorAtPositionEnd));
        // A true result from the recovery ends the loop after this byte.
        report.recovery_failed = port.RecoverAfterError();
      }
    }
    report.position = pos;
    status.SetProgress(static_cast<int64_t>(pos));
    // Shows the address of the last byte sent, one before the position.
    status.ShowAddress(Address8(address + static_cast<uint32_t>(pos) - 1));
    if (report.recovery_failed) log.Append(texts.Text(key::kRecoveryFailed));

    // The port is negotiated again before it is closed.
    port.Negotiate();
    log.Append(texts.Text(key::kClosingLpt));
    if (!port.Terminate()) log.Append(texts.Text(key::kTermination2Failed));
    LogNotes(io, log);
    // Set only when every step finished; a lost port leaves it false, so AfterTransfer sends no
    // query.
    report.ran = true;
  } catch (const PortLost& lost) {
    report.port_lost = true;
    log.Append(lost.what());
    user.ShowError(lost.what());
  }
  return report;
}

FirmwareUpload::FirmwareUpload(ServiceLink& link, const FirmwareUploadSinks& sinks,
                               ParallelSide parallel)
    : link_(link), sinks_(sinks), parallel_(std::move(parallel)) {
  link_.Register(ServiceTask::kFirmwareUpload, this);
  link_.Register(ServiceTask::kLptCheck, this);
  // By default the work and then its follow-up run at once, in this same call.
  run_transfer_ = [this](Work work, std::function<void()> then) {
    work(sinks_.status, sinks_.log, sinks_.user);
    then();
  };
}

bool FirmwareUpload::Start(std::vector<uint8_t> data, const UploadOptions& options) {
  // A second task is refused while either an upload or a check is running, as is data over
  // kMaxUploadLength.
  if (running_ || checking_ || data.size() > kMaxUploadLength) return false;
  data_ = std::move(data);
  options_ = options;
  running_ = true;
  phase_ = Phase::kAnnounced;
  const TextTable& t = sinks_.texts;
  // The pages stay locked until Finish.
  sinks_.pages.LockPages();
  link_.set_current_task(ServiceTask::kFirmwareUpload);
  sinks_.status.ShowTask(t.Text(text_key::kTaskSending));
  sinks_.status.ShowAddress(options_.address);
  sinks_.status.ShowErrors(0);
  sinks_.status.SetProgressMax(static_cast<int64_t>(data_.size()));
  sinks_.status.SetProgress(0);
  // The decoder's answer arrives in OnReplyLine with phase_ at kAnnounced.
  link_.SendCommand(AddChecksum(Announcement(options_, data_)));
  return true;
}

bool FirmwareUpload::StartLptCheck() {
  if (running_ || checking_) return false;
  checking_ = true;
  sinks_.pages.LockPages();
  link_.set_current_task(ServiceTask::kLptCheck);
  // The reply is handled by the checking branch of OnReplyLine.
  link_.SendCommand(AddChecksum("%PR?"));
  return true;
}

void FirmwareUpload::OnCommandSent(std::string_view shown) { sinks_.log.Append(shown); }

void FirmwareUpload::OnReplyLine(std::string_view line) {
  const TextTable& t = sinks_.texts;
  const std::string shown = DisplayLine(line);
  // The first line after the check command decides it, whatever it says.
  if (checking_) {
    sinks_.log.Append(shown);
    FinishCheck(Accepted(line));
    return;
  }
  // Lines arriving after an upload has finished are ignored.
  if (!running_) return;
  sinks_.log.Append(shown);
  sinks_.terminal.Append(shown);
  switch (phase_) {
    case Phase::kAnnounced:
      if (!Accepted(line)) {
        sinks_.user.ShowError(t.Text(text_key::kUploadRefused));
        Finish(UploadOutcome::kRefused);
        return;
      }
      RunTransfer();
      return;
    case Phase::kAwaitingDecoder:
      // Whatever the decoder says, it has finished with the bytes.
      phase_ = Phase::kQuerying;
      SendFinalQuery();
      return;
    case Phase::kQuerying: {
      const bool success = Accepted(line);
      if (success) {
        sinks_.user.ShowInformation(t.Text(text_key::kUploadComplete));
      } else {
        sinks_.user.ShowError(t.Text(text_key::kUploadFailed));
      }
      ClearStatus();
      Finish(success ? UploadOutcome::kSuccess : UploadOutcome::kFailed);
      return;
    }
  }
}

void FirmwareUpload::RunTransfer() {
  // The port is chosen here, on the link's thread, and used by the transfer alone.
  std::shared_ptr<PortIo> port = parallel_.make_port();
  const LptDelays delays = parallel_.delays();
  // Shared between the work and the follow-up, which reads what the work stored.
  auto report = std::make_shared<TransferReport>();
  // What the decoder says while the bytes go (its own line, even) waits for the phase that
  // expects it.
  link_.HoldReceived();
  run_transfer_(
      [this, port, delays, report](TaskStatus& status, LogPane& log, Operator& user) {
        *report = TransferBytes(data_, options_, *port, sinks_.clock, delays, sinks_.texts, status,
                                log, user, decimal_separator);
      },
      [this, report] {
        AfterTransfer(*report);
        // Released only after AfterTransfer has set the phase, so held lines reach the right case.
        link_.ReleaseReceived();
      });
}

void FirmwareUpload::AfterTransfer(const TransferReport& report) {
  const TextTable& t = sinks_.texts;
  // Not ran covers an unopened port, a lost port and any transfer that did not reach closing.
  if (!report.ran) {
    Finish(UploadOutcome::kNotCompleted);
    return;
  }
  if (report.errors >= kMaxErrors || report.recovery_failed) {
    // The decoder has not got the whole file; nothing is asked of it, but the user is told
    // where the transfer stopped rather than left reading the log.
    sinks_.user.ShowError(
        t.Text(ExtraText::kUploadStopped) + " " + std::to_string(report.position) + " " +
        t.Text(ExtraText::kUploadStoppedOf) + " " + std::to_string(data_.size()) + ".");
    Finish(UploadOutcome::kNotCompleted);
    return;
  }
  // With phases on, the decoder's own line is awaited for up to 75 s before the query; otherwise
  // the query goes at once.
  if (options_.phases) {
    sinks_.log.Append(t.Text(text_key::kAwaitingDecoder));
    phase_ = Phase::kAwaitingDecoder;
    link_.ExpectReply(kDecoderLineMs);
  } else {
    phase_ = Phase::kQuerying;
    SendFinalQuery();
  }
}

void FirmwareUpload::SendFinalQuery() {
  // The query waits the verification delay first, and is chosen by options_.command as an index
  // into kUploadCommands.
  TickWait(sinks_.clock, parallel_.delays().verification_ms);
  const UploadCommand& command = kUploadCommands[static_cast<size_t>(options_.command)];
  link_.SendCommand(AddChecksum(command.query));
}

void FirmwareUpload::OnTimeout() {
  const TextTable& t = sinks_.texts;
  const std::string no_reply = t.Text(text_key::kNoReply);
  const std::string check_service = no_reply + "\r\n" + t.Text(text_key::kCheckServiceMode);
  ClearStatus();
  // A timed-out check counts as bad and skips FinishCheck's messages, but still unlocks and
  // reports false.
  if (checking_) {
    sinks_.log.Append(no_reply);
    sinks_.user.ShowError(check_service);
    checking_ = false;
    sinks_.pages.UnlockPages();
    if (on_check_finished) on_check_finished(false);
    return;
  }
  if (!running_) return;
  switch (phase_) {
    case Phase::kAnnounced:
      sinks_.log.Append(no_reply);
      sinks_.user.ShowError(check_service);
      break;
    case Phase::kAwaitingDecoder:
      sinks_.log.Append(t.Text(text_key::kNoPhase1Reply));
      sinks_.user.ShowError(t.Text(text_key::kNoPhase1Reply));
      break;
    case Phase::kQuerying:
      sinks_.log.Append(t.Text(text_key::kNoPhase2Reply));
      sinks_.user.ShowError(t.Text(text_key::kNoPhase2Reply));
      break;
  }
  Finish(UploadOutcome::kTimedOut);
}

void FirmwareUpload::ClearStatus() {
  sinks_.status.SetProgress(0);
  sinks_.status.Clear();
}

void FirmwareUpload::Finish(UploadOutcome outcome) {
  running_ = false;
  // Swapping with an empty vector releases the memory, which clear alone would keep.
  std::vector<uint8_t>().swap(data_);  // the upload buffer goes with the task
  sinks_.pages.UnlockPages();
  // The callback runs after the pages are unlocked.
  if (on_finished) on_finished(outcome);
}

void FirmwareUpload::FinishCheck(bool good) {
  if (good) {
    sinks_.user.ShowInformation(kLptCheckGood);
  } else {
    sinks_.user.ShowError(kLptCheckBad);
  }
  checking_ = false;
  sinks_.pages.UnlockPages();
  if (on_check_finished) on_check_finished(good);
}

}  // namespace atalaya
