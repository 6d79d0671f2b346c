#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/config/text_table.h"
#include "core/lpt/parallel_port.h"
#include "core/lpt/port_io.h"
#include "core/lpt/upload_source.h"
#include "core/service/service_link.h"
#include "core/shell/clock.h"
#include "core/shell/operator.h"
#include "core/shell/task_status.h"

namespace atalaya {

// Where the page "Firmware (Paralelo+Serie)" reports: its status group and log, the terminal
// pane (which shows the decoder's lines too), the page lock and the user.
struct FirmwareUploadSinks {
  TaskStatus& status;
  LogPane& log;
  LogPane& terminal;
  PageLock& pages;
  Operator& user;
  const TextTable& texts;
  Clock& clock;
};

// The parallel side of an upload: the port to use for this operation (made when the transfer
// starts, so the choice of port may change between uploads) and the delays.
struct ParallelSide {
  std::function<std::unique_ptr<PortIo>()> make_port;
  std::function<LptDelays()> delays;
};

// How the byte transfer ended.
struct TransferReport {
  // The steps ran to the closing of the port. False also for a transfer that never reported
  // (an unexpected error ended it), so nothing is asked of the decoder after one.
  bool ran = false;
  size_t position = 0;  // bytes the decoder took
  int64_t errors = 0;   // bytes it had to be sent again
  bool recovery_failed = false;
  bool port_not_opened = false;  // nothing was sent; the user was told
  bool port_lost = false;        // the port went away midway; the user was told
};

// The byte transfer over the parallel port, blocking, from opening the port to closing it:
// negotiation as a link check, every byte in compatibility mode with a recovery after each one
// the decoder does not take, up to 100 errors. Reports into the sinks it is given, which may be
// those of a worker thread.
TransferReport TransferBytes(const std::vector<uint8_t>& data, const UploadOptions& options,
                             PortIo& io, Clock& clock, const LptDelays& delays,
                             const TextTable& texts, TaskStatus& status, LogPane& log,
                             Operator& user, char decimal_separator);

enum class UploadOutcome {
  kSuccess,       // the decoder answered the final query with "."
  kFailed,        // it answered something else
  kRefused,       // it refused the announcement
  kTimedOut,      // it stayed silent in some phase
  kNotCompleted,  // the transfer could not be completed; no query was sent
};

// "Enviar" and "Comprobar LPT" of the page "Firmware (Paralelo+Serie)": the announcement and
// the final query on the serial link, the bytes on the parallel port between them.
class FirmwareUpload : public ReplyEngine {
 public:
  using Work = std::function<void(TaskStatus& status, LogPane& log, Operator& user)>;
  // Runs `work` (the blocking transfer) and then `then` on the link's thread. The window runs
  // the work on a worker thread; the command line and the tests run both at once.
  using TransferRunner = std::function<void(Work work, std::function<void()> then)>;

  // Registers with `link` for the upload and the port check.
  FirmwareUpload(ServiceLink& link, const FirmwareUploadSinks& sinks, ParallelSide parallel);

  void set_transfer_runner(TransferRunner runner) { run_transfer_ = std::move(runner); }
  char decimal_separator = '.';

  // Announces `data` (the file or the flash image; at most kMaxUploadLength bytes) and goes on
  // as the decoder answers. False, with nothing sent, when a task is running.
  bool Start(std::vector<uint8_t> data, const UploadOptions& options);
  // Asks the decoder to test its own parallel port ("%PR?").
  bool StartLptCheck();
  bool running() const { return running_; }

  // Called once at the end of an upload, after the pages are unlocked.
  std::function<void(UploadOutcome)> on_finished;
  // Called once at the end of a port check, with whether the decoder found its port good.
  std::function<void(bool)> on_check_finished;

  void OnCommandSent(std::string_view shown) override;
  void OnReplyLine(std::string_view line) override;
  void OnTimeout() override;

 private:
  enum class Phase { kAnnounced, kAwaitingDecoder, kQuerying };
  void RunTransfer();
  void AfterTransfer(const TransferReport& report);
  void SendFinalQuery();
  void ClearStatus();
  void Finish(UploadOutcome outcome);
  void FinishCheck(bool good);

  ServiceLink& link_;
  FirmwareUploadSinks sinks_;
  ParallelSide parallel_;
  TransferRunner run_transfer_;
  bool running_ = false;
  bool checking_ = false;
  Phase phase_ = Phase::kAnnounced;
  std::vector<uint8_t> data_;  // the upload buffer, released at every end
  UploadOptions options_;
};

// The two fixed answers of "Comprobar LPT".
inline constexpr std::string_view kLptCheckGood =
    "El puerto paralelo del decodificador está en perfecto estado.";
inline constexpr std::string_view kLptCheckBad =
    "El decodificador informa que el puerto paralelo no funciona correctamente.";

}  // namespace atalaya
