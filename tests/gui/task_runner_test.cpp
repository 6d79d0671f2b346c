// A blocking operation run beside the window: the pages lock and unlock on every way out, the
// widgets get the latest values a frame at a time, and questions are asked on the window's
// thread while the event loop keeps running.
#include "gui/shell/task_runner.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProgressBar>
#include <QTest>
#include <QThread>
#include <stdexcept>

#include "gui/jtag/jtag_page.h"
#include "gui/main/main_window.h"
#include "gui/shell/logged_task_page.h"
#include "gui/shell/page_lock.h"
#include "test_support.h"

namespace atalaya {
namespace {

// Answers from the script, and remembers on which thread it was asked.
struct ThreadNotingUser : RecordingOperator {
  FailureChoice AskAbortRetryIgnore(std::string_view text) override {
    asked_on_window_thread = QThread::currentThread() == qApp->thread();
    return RecordingOperator::AskAbortRetryIgnore(text);
  }
  bool asked_on_window_thread = false;
};

class TaskRunnerTest : public ::testing::Test {
 protected:
  TaskRunnerTest()
      : window_(MainWindowOptions{data_.folder(), {}, {}, {}}, &user_),
        runner_(window_, user_, window_.texts()),
        page_(window_.jtag_page()) {
    window_.show();
  }
  bool Locked() const { return IsPageLocked(page_); }
  bool WaitForEnd() {
    return QTest::qWaitFor([&] { return !runner_.running(); }, 30000);
  }

  DataFolder data_;
  ThreadNotingUser user_;
  MainWindow window_;
  TaskRunner runner_;
  LoggedTaskPage* page_;
};

TEST_F(TaskRunnerTest, ReportsAFrameAtATimeAndAsksOnTheWindowsThread) {
  user_.failure_answers = {FailureChoice::kAbort};
  int bar_updates = 0;
  QObject::connect(page_->progress(), &QProgressBar::valueChanged, [&] { ++bar_updates; });
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(1);
  bool done = false;
  QElapsedTimer elapsed;
  elapsed.start();
  ASSERT_TRUE(runner_.Start(
      *page_->status(), *page_->log(),
      [](TaskStatus& status, LogPane& log, Operator& user) {
        status.ShowTask("Recibe");
        status.SetProgressMax(100'000);
        for (int i = 1; i <= 100'000; ++i) {
          status.SetProgress(i);
          status.ShowAddress(std::to_string(i));
        }
        log.Append("Bloque 0 erróneo");
        if (user.AskAbortRetryIgnore("¿Qué hacer con el bloque 0?") == FailureChoice::kAbort) {
          log.Append("Abortado");
          return;
        }
        log.Append("Seguido");
      },
      [&] { done = true; }));
  EXPECT_TRUE(Locked());
  EXPECT_FALSE(runner_.Start(*page_->status(), *page_->log(),
                             [](TaskStatus&, LogPane&, Operator&) {}));  // one at a time
  ASSERT_TRUE(WaitForEnd());
  const qint64 ms = elapsed.elapsed();

  EXPECT_TRUE(done);
  EXPECT_FALSE(Locked());
  EXPECT_TRUE(user_.asked_on_window_thread);
  EXPECT_EQ(user_.questions, std::vector<std::string>{"¿Qué hacer con el bloque 0?"});
  EXPECT_EQ(page_->log()->toPlainText(), "Bloque 0 erróneo\nAbortado");
  EXPECT_EQ(page_->progress()->value(), 100'000);
  EXPECT_EQ(page_->status()->value(1)->text(), "100000");
  EXPECT_GT(ticks, 0);  // the event loop ran while the task did
  EXPECT_LE(bar_updates, ms / TaskRunner::kFrameMs + 3);
}

TEST_F(TaskRunnerTest, AnExceptionIsReportedAndThePagesUnlock) {
  ASSERT_TRUE(
      runner_.Start(*page_->status(), *page_->log(), [](TaskStatus& status, LogPane&, Operator&) {
        status.ShowTask("Envía");
        throw std::runtime_error("el puerto paralelo no responde");
      }));
  ASSERT_TRUE(WaitForEnd());
  EXPECT_FALSE(Locked());
  EXPECT_EQ(user_.errors,
            std::vector<std::string>{"La tarea se ha detenido por un error inesperado.\n"
                                     "el puerto paralelo no responde"});
  EXPECT_EQ(page_->status()->value(0)->text(), "Envía");
}

// A runner that goes while its task waits for the window to show a message must not leave both
// waiting for each other: the message is shown and the task ends.
TEST(TaskRunnerEndTest, GoingAwayWhileTheTaskWaitsForAnAnswerEndsBoth) {
  DataFolder data;
  RecordingOperator user;
  MainWindow window(MainWindowOptions{data.folder(), {}, {}, {}}, &user);
  auto runner = std::make_unique<TaskRunner>(window, user, window.texts());
  LoggedTaskPage* page = window.jtag_page();
  ASSERT_TRUE(
      runner->Start(*page->status(), *page->log(), [](TaskStatus&, LogPane&, Operator& asked) {
        asked.ShowError("No hay ningún decodificador escuchando en :");
      }));
  runner.reset();  // before the window's thread ever turned to answer
  EXPECT_EQ(user.errors, std::vector<std::string>{"No hay ningún decodificador escuchando en :"});
}

}  // namespace
}  // namespace atalaya
