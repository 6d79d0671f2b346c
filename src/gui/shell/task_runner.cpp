#include "gui/shell/task_runner.h"

#include <QCoreApplication>
#include <QThread>
#include <exception>

namespace atalaya {

TaskRunner::TaskRunner(PageLock& pages, Operator& user, const TextTable& texts, QObject* parent)
    : QObject(parent), pages_(pages), user_(user), texts_(texts) {
  frame_timer_.setInterval(kFrameMs);
  connect(&frame_timer_, &QTimer::timeout, this, [this] { Flush(); });
}

TaskRunner::~TaskRunner() {
  if (thread_ != nullptr) {
    // A task that is waiting for a message or a question to be answered on this thread could
    // never end while this thread only waits for it: its calls are still delivered meanwhile.
    while (!thread_->wait(10)) QCoreApplication::sendPostedEvents(this);
    delete thread_;
  }
}

bool TaskRunner::Start(TaskStatus& status, LogPane& log, Operation operation,
                       std::function<void()> done, PagesAfter after) {
  if (running()) return false;
  pages_after_ = after;
  status_ = &status;
  log_ = &log;
  done_ = std::move(done);
  buffer_ = std::make_unique<ReportBuffer>();
  // A question first shows what was reported before it, then waits for its answer here.
  bridge_ = std::make_unique<QuestionBridge>(user_, [this](std::function<void()> call) {
    QMetaObject::invokeMethod(
        this,
        [this, call = std::move(call)] {
          Flush();
          call();
        },
        Qt::QueuedConnection);
  });
  pages_.LockPages();
  thread_ = QThread::create([this, operation = std::move(operation)] {
    try {
      operation(*buffer_, *buffer_, *bridge_);
    } catch (const std::exception& error) {
      bridge_->ShowError(texts_.Text(ExtraText::kTaskFailed) + "\n" + error.what());
    } catch (...) {
      bridge_->ShowError(texts_.Text(ExtraText::kTaskFailed));
    }
  });
  connect(
      thread_, &QThread::finished, this, [this] { Finish(); }, Qt::QueuedConnection);
  frame_timer_.start();
  thread_->start();
  return true;
}

void TaskRunner::Flush() {
  if (buffer_) buffer_->FlushTo(*status_, *log_);
}

void TaskRunner::Finish() {
  frame_timer_.stop();
  thread_->wait();
  delete thread_;
  thread_ = nullptr;
  Flush();
  if (pages_after_ == PagesAfter::kUnlock) pages_.UnlockPages();
  if (auto done = std::move(done_)) done();
}

}  // namespace atalaya
