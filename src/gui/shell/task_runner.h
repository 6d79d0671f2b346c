#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

#include "core/config/text_table.h"
#include "core/shell/operator.h"
#include "core/shell/task_bridge.h"
#include "core/shell/task_status.h"

class QThread;

namespace atalaya {

// Runs one blocking core operation (a parallel-port or JTAG task) on a worker thread while the
// window keeps painting. The pages are locked when it starts and unlocked on every way out: a
// normal end, an abort, an exception. What the operation reports reaches the widgets at most once
// a screen frame, the latest value of each row; its questions are asked on the window's thread
// and the answers handed back. No widget is touched from the worker.
class TaskRunner : public QObject {
 public:
  using Operation = std::function<void(TaskStatus& status, LogPane& log, Operator& user)>;
  // What happens to the pages when the operation ends: unlocked, or left as they are for a
  // task that goes on afterwards (the firmware upload continues on the serial link) and
  // unlocks them itself when it ends.
  enum class PagesAfter { kUnlock, kLeave };

  TaskRunner(PageLock& pages, Operator& user, const TextTable& texts, QObject* parent = nullptr);
  // A task still running is waited for.
  ~TaskRunner() override;

  // Starts `operation` reporting into `status` and `log` (widgets of the window's thread);
  // `done` runs on the window's thread once it has ended and the pages are unlocked. Refused,
  // answering false, while another task runs.
  bool Start(TaskStatus& status, LogPane& log, Operation operation, std::function<void()> done = {},
             PagesAfter after = PagesAfter::kUnlock);
  bool running() const { return thread_ != nullptr; }

  static constexpr int kFrameMs = 16;

 private:
  void Flush();
  void Finish();

  PageLock& pages_;
  Operator& user_;
  const TextTable& texts_;
  QTimer frame_timer_;
  QThread* thread_ = nullptr;
  std::unique_ptr<ReportBuffer> buffer_;
  std::unique_ptr<QuestionBridge> bridge_;
  TaskStatus* status_ = nullptr;
  LogPane* log_ = nullptr;
  std::function<void()> done_;
  PagesAfter pages_after_ = PagesAfter::kUnlock;
};

}  // namespace atalaya
