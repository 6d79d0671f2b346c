#pragma once

#include <algorithm>
#include <array>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/shell/operator.h"
#include "core/shell/task_status.h"

namespace atalaya {

// Sinks that remember what the program reported, for tests to read back.

struct RecordingLog : LogPane {
  void Append(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

struct RecordingStatus : TaskStatus {
  void ShowTask(std::string_view text) override { values[0] = text; }
  void ShowAddress(std::string_view text) override {
    values[1] = text;
    addresses_shown.emplace_back(text);
  }
  void ShowErrors(int64_t count) override {
    values[2] = std::to_string(count);
    errors_shown.push_back(count);
  }
  void ShowSpeed(std::string_view text) override { values[3] = text; }
  void ShowRemaining(std::string_view text) override { values[4] = text; }
  void SetProgressMax(int64_t max) override { progress_max = max; }
  void SetProgress(int64_t position) override {
    progress = position;
    highest_progress = std::max(highest_progress, position);
  }
  void Clear() override {
    values = {};
    progress = 0;
  }
  std::array<std::string, 5> values;
  std::vector<int64_t> errors_shown;
  std::vector<std::string> addresses_shown;
  int64_t progress_max = 0;
  int64_t progress = 0;
  int64_t highest_progress = 0;
};

struct RecordingPages : PageLock {
  void LockPages() override { locked = true; }
  void UnlockPages() override { locked = false; }
  bool locked = false;
};

// What the program told the user instead of showing message boxes, and a script of answers to
// its questions: each question takes the next answer of its kind, and Cancel, Abort or no
// section once the script has run out.
struct RecordingUser : Operator {
  void ShowInformation(std::string_view text) override { information.emplace_back(text); }
  void ShowError(std::string_view text) override { errors.emplace_back(text); }
  void ShowNotice(std::string_view text) override { notices.emplace_back(text); }
  bool AskOkCancel(std::string_view text, bool warning) override {
    questions.emplace_back(text);
    warnings.push_back(warning);
    return Next(ok_answers, false);
  }
  FailureChoice AskAbortRetryIgnore(std::string_view text) override {
    questions.emplace_back(text);
    return Next(failure_answers, FailureChoice::kAbort);
  }
  std::optional<size_t> ChooseSection(const std::vector<SectionRow>& rows) override {
    asked.push_back(rows);
    return section_answer;
  }

  std::vector<std::string> information;
  std::vector<std::string> errors;
  std::vector<std::string> notices;
  std::vector<std::string> questions;  // OK/Cancel and Abort/Retry/Ignore, in order
  std::vector<bool> warnings;          // of the OK/Cancel questions
  std::vector<std::vector<SectionRow>> asked;
  std::deque<bool> ok_answers;
  std::deque<FailureChoice> failure_answers;
  std::optional<size_t> section_answer;

 private:
  template <typename Answer>
  static Answer Next(std::deque<Answer>& script, Answer otherwise) {
    if (script.empty()) return otherwise;
    const Answer answer = script.front();
    script.pop_front();
    return answer;
  }
};

}  // namespace atalaya
