// What an operation on a worker thread reports and asks, carried to the owner's thread. Runs
// under ThreadSanitizer in `make test`.
#include "core/shell/task_bridge.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/owner_loop.h"
#include "support/recording_sinks.h"

namespace atalaya {
namespace {

TEST(TaskBridgeTest, ReportsKeepTheLatestValueAndEveryLine) {
  ReportBuffer buffer;
  RecordingStatus status;
  RecordingLog log;
  EXPECT_FALSE(buffer.FlushTo(status, log));
  buffer.ShowTask("Recibe");
  buffer.SetProgressMax(1000);
  for (int i = 0; i <= 1000; ++i) buffer.SetProgress(i);
  buffer.Append("una");
  buffer.Append("dos");
  EXPECT_TRUE(buffer.FlushTo(status, log));
  EXPECT_EQ(status.values[0], "Recibe");
  EXPECT_EQ(status.progress, 1000);
  EXPECT_EQ(status.highest_progress, 1000);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"una", "dos"}));

  // A clear removes what came before it, not what came after.
  buffer.ShowAddress("7F0");
  buffer.Clear();
  buffer.ShowErrors(3);
  EXPECT_TRUE(buffer.FlushTo(status, log));
  EXPECT_EQ(status.values, (std::array<std::string, 5>{"", "", "3", "", ""}));
  EXPECT_EQ(status.progress, 0);
  EXPECT_FALSE(buffer.FlushTo(status, log));
}

// A worker reports a million times and asks two questions while the owner flushes as it goes:
// the owner sees every line in order, the last progress, and answers on its own thread.
TEST(TaskBridgeTest, AWorkerReportsAndAsksWhileTheOwnerRuns) {
  OwnerLoop loop;
  std::thread::id answered_on;
  struct AnsweringUser : RecordingUser {
    std::thread::id* on = nullptr;
    FailureChoice AskAbortRetryIgnore(std::string_view text) override {
      *on = std::this_thread::get_id();
      return RecordingUser::AskAbortRetryIgnore(text);
    }
  } owner_user;
  owner_user.on = &answered_on;
  owner_user.failure_answers = {FailureChoice::kRetry, FailureChoice::kAbort};
  ReportBuffer buffer;
  QuestionBridge bridge(owner_user, [&loop](std::function<void()> call) { loop.Post(call); });
  RecordingStatus status;
  RecordingLog log;
  std::atomic<bool> finished = false;
  std::vector<FailureChoice> answers;

  std::thread worker([&] {
    buffer.SetProgressMax(1'000'000);
    for (int attempt = 0;; ++attempt) {
      for (int i = 1; i <= 500'000; ++i) buffer.SetProgress(attempt * 500'000 + i);
      buffer.Append("bloque " + std::to_string(attempt));
      answers.push_back(bridge.AskAbortRetryIgnore("Error en el bloque"));
      if (answers.back() != FailureChoice::kRetry) break;
    }
    bridge.ShowNotice("terminado");
    finished = true;
  });
  loop.RunUntil([&] { return finished.load(); }, [&] { buffer.FlushTo(status, log); });
  worker.join();
  loop.Drain();
  buffer.FlushTo(status, log);

  EXPECT_EQ(answers, (std::vector<FailureChoice>{FailureChoice::kRetry, FailureChoice::kAbort}));
  EXPECT_EQ(answered_on, std::this_thread::get_id());
  EXPECT_EQ(owner_user.questions.size(), 2u);
  EXPECT_EQ(owner_user.notices, std::vector<std::string>{"terminado"});
  EXPECT_EQ(log.lines, (std::vector<std::string>{"bloque 0", "bloque 1"}));
  EXPECT_EQ(status.progress, 1'000'000);
  EXPECT_EQ(status.progress_max, 1'000'000);
}

}  // namespace
}  // namespace atalaya
