#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/shell/operator.h"
#include "core/shell/task_status.h"

namespace atalaya {

// A long operation runs on a worker thread while the window stays alive; these carry what it
// reports and asks to the thread that owns the widgets, which alone may touch them.

// What the operation reports, kept until the owner's thread collects it. Status rows and
// progress keep only their latest value (a byte loop may set them millions of times; the screen
// needs one value a frame); log lines are all kept, in order. Safe to write from the worker
// while the owner flushes.
class ReportBuffer : public TaskStatus, public LogPane {
 public:
  void ShowTask(std::string_view text) override { SetRow(0, text); }
  void ShowAddress(std::string_view text) override { SetRow(1, text); }
  void ShowErrors(int64_t count) override;
  void ShowSpeed(std::string_view text) override { SetRow(3, text); }
  void ShowRemaining(std::string_view text) override { SetRow(4, text); }
  void SetProgressMax(int64_t max) override;
  void SetProgress(int64_t position) override;
  void Clear() override;
  void Append(std::string_view line) override;

  // On the owner's thread: hands what changed since the last flush to the widgets' sinks.
  // Answers whether there was anything.
  bool FlushTo(TaskStatus& status, LogPane& log);

 private:
  void SetRow(size_t row, std::string_view text);

  std::mutex mutex_;
  // Set since the last flush: the four text rows (task, address, speed, remaining; the errors
  // row is a count of its own) and the counts.
  std::array<std::optional<std::string>, 5> rows_;
  std::optional<int64_t> errors_;
  std::optional<int64_t> progress_max_;
  std::optional<int64_t> progress_;
  bool cleared_ = false;
  std::vector<std::string> lines_;
};

// The operator as the worker sees it: every message and question is handed to the owner's
// thread through `post` and answered there by `owner_user`; the worker waits for the answer, as
// the operation would wait for a message box. A notice does not wait.
class QuestionBridge : public Operator {
 public:
  using Post = std::function<void(std::function<void()>)>;
  QuestionBridge(Operator& owner_user, Post post) : user_(owner_user), post_(std::move(post)) {}

  void ShowInformation(std::string_view text) override;
  void ShowError(std::string_view text) override;
  void ShowNotice(std::string_view text) override;
  bool AskOkCancel(std::string_view text, bool warning) override;
  FailureChoice AskAbortRetryIgnore(std::string_view text) override;
  std::optional<size_t> ChooseSection(const std::vector<SectionRow>& rows) override;

 private:
  template <typename Result>
  Result OnOwnerThread(std::function<Result(Operator&)> question);

  Operator& user_;
  Post post_;
};

}  // namespace atalaya
