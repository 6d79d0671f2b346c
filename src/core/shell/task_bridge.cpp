#include "core/shell/task_bridge.h"

#include <future>
#include <memory>
#include <type_traits>

namespace atalaya {

void ReportBuffer::SetRow(size_t row, std::string_view text) {
  const std::lock_guard<std::mutex> lock(mutex_);
  rows_[row] = std::string(text);
}

void ReportBuffer::ShowErrors(int64_t count) {
  const std::lock_guard<std::mutex> lock(mutex_);
  errors_ = count;
}

void ReportBuffer::SetProgressMax(int64_t max) {
  const std::lock_guard<std::mutex> lock(mutex_);
  progress_max_ = max;
}

void ReportBuffer::SetProgress(int64_t position) {
  const std::lock_guard<std::mutex> lock(mutex_);
  progress_ = position;
}

void ReportBuffer::Clear() {
  const std::lock_guard<std::mutex> lock(mutex_);
  // Values set before the clear are gone; values set after it still show.
  cleared_ = true;
  rows_ = {};
  errors_.reset();
  progress_.reset();
}

void ReportBuffer::Append(std::string_view line) {
  const std::lock_guard<std::mutex> lock(mutex_);
  lines_.emplace_back(line);
}

bool ReportBuffer::FlushTo(TaskStatus& status, LogPane& log) {
  std::array<std::optional<std::string>, 5> rows;
  std::optional<int64_t> errors;
  std::optional<int64_t> progress_max;
  std::optional<int64_t> progress;
  bool cleared = false;
  std::vector<std::string> lines;
  {
    // Taken out under the lock and shown after it, so the worker never waits on the widgets.
    const std::lock_guard<std::mutex> lock(mutex_);
    rows.swap(rows_);
    errors.swap(errors_);
    progress_max.swap(progress_max_);
    progress.swap(progress_);
    std::swap(cleared, cleared_);
    lines.swap(lines_);
  }
  if (cleared) status.Clear();
  if (rows[0]) status.ShowTask(*rows[0]);
  if (rows[1]) status.ShowAddress(*rows[1]);
  if (errors) status.ShowErrors(*errors);
  if (rows[3]) status.ShowSpeed(*rows[3]);
  if (rows[4]) status.ShowRemaining(*rows[4]);
  if (progress_max) status.SetProgressMax(*progress_max);
  if (progress) status.SetProgress(*progress);
  for (const std::string& line : lines) log.Append(line);
  bool any = cleared || errors || progress_max || progress || !lines.empty();
  for (const auto& row : rows) any = any || row.has_value();
  return any;
}

template <typename Result>
Result QuestionBridge::OnOwnerThread(std::function<Result(Operator&)> question) {
  // Shared, so the owner's thread may still be leaving set_value() when the worker, woken by
  // it, has already gone on.
  auto answer = std::make_shared<std::promise<Result>>();
  std::future<Result> future = answer->get_future();
  post_([this, answer, question = std::move(question)] {
    if constexpr (std::is_void_v<Result>) {
      question(user_);
      answer->set_value();
    } else {
      answer->set_value(question(user_));
    }
  });
  return future.get();
}

void QuestionBridge::ShowInformation(std::string_view text) {
  const std::string message(text);
  OnOwnerThread<void>([&message](Operator& user) { user.ShowInformation(message); });
}

void QuestionBridge::ShowError(std::string_view text) {
  const std::string message(text);
  OnOwnerThread<void>([&message](Operator& user) { user.ShowError(message); });
}

void QuestionBridge::ShowNotice(std::string_view text) {
  post_([this, message = std::string(text)] { user_.ShowNotice(message); });
}

bool QuestionBridge::AskOkCancel(std::string_view text, bool warning) {
  const std::string message(text);
  return OnOwnerThread<bool>(
      [&message, warning](Operator& user) { return user.AskOkCancel(message, warning); });
}

FailureChoice QuestionBridge::AskAbortRetryIgnore(std::string_view text) {
  const std::string message(text);
  return OnOwnerThread<FailureChoice>(
      [&message](Operator& user) { return user.AskAbortRetryIgnore(message); });
}

std::optional<size_t> QuestionBridge::ChooseSection(const std::vector<SectionRow>& rows) {
  return OnOwnerThread<std::optional<size_t>>(
      [&rows](Operator& user) { return user.ChooseSection(rows); });
}

}  // namespace atalaya
