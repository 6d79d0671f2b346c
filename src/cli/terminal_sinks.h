#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_texts.h"
#include "core/shell/operator.h"
#include "core/shell/task_status.h"

namespace atalaya {

// Answers given beforehand on the command line, for scripts that cannot be asked.
struct CliAnswers {
  std::optional<bool> ok_cancel;            // OK (true) or Cancel to every OK/Cancel question
  std::optional<FailureChoice> on_failure;  // to every Abort/Retry/Ignore question
};

// The user at a shell: every message goes to standard error, so standard output carries only
// what the command produces. A question takes the answer given on the command line; otherwise
// it is asked on the terminal; with no terminal to ask on (a script, a pipe) it is refused:
// Cancel, Abort, no section, so nothing is done that nobody agreed to. The questions are asked
// in the language of `cli`; an answer is taken in either language.
class CliOperator : public Operator {
 public:
  explicit CliOperator(const CliTexts& cli, CliAnswers answers = {}, std::FILE* input = stdin)
      : cli_(cli), answers_(answers), input_(input) {}

  void ShowInformation(std::string_view text) override;
  void ShowError(std::string_view text) override;
  bool AskOkCancel(std::string_view text, bool warning) override;
  FailureChoice AskAbortRetryIgnore(std::string_view text) override;
  std::optional<size_t> ChooseSection(const std::vector<SectionRow>& rows) override;
  bool reported_error() const { return reported_error_; }

 private:
  // The line typed at the terminal after `prompt`, or nothing without a terminal.
  std::optional<std::string> AskTerminal(const std::string& prompt);
  // The question, its answer, and why it was not asked when `unasked`.
  void SayAnswer(const std::string& question, CliText answer, bool unasked) const;

  CliTexts cli_;
  CliAnswers answers_;
  std::FILE* input_;
  bool reported_error_ = false;
};

// A task's progress as one line rewritten in place, shown only when standard error is a
// terminal: a script's captured output stays clean.
class ProgressLine : public TaskStatus {
 public:
  explicit ProgressLine(const CliTexts& cli);

  void ShowTask(std::string_view text) override { task_ = text; }
  void ShowAddress(std::string_view text) override;
  void ShowErrors(int64_t count) override { errors_ = count; }
  void ShowSpeed(std::string_view text) override { speed_ = text; }
  void ShowRemaining(std::string_view text) override { remaining_ = text; }
  void SetProgressMax(int64_t max) override { max_ = max; }
  void SetProgress(int64_t position) override;
  void Clear() override;

 private:
  void Draw();

  CliTexts cli_;
  bool enabled_;
  bool drawn_ = false;
  std::string task_, address_, speed_, remaining_;
  int64_t errors_ = 0;
  int64_t max_ = 0;
  int64_t position_ = 0;
};

// A log pane shown as lines on standard error, beside the messages.
class StderrLog : public LogPane {
 public:
  void Append(std::string_view line) override;
};

// A log pane nobody reads.
class DiscardedLog : public LogPane {
 public:
  void Append(std::string_view) override {}
};

// Nothing to lock on a command line: one task runs at a time by construction.
class NoPages : public PageLock {
 public:
  void LockPages() override {}
  void UnlockPages() override {}
};

}  // namespace atalaya
