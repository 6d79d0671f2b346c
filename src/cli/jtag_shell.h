#pragma once

// Where a JTAG command reports from a shell, shared by its subcommands.

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/channels_command.h"
#include "cli/terminal_sinks.h"
#include "core/config/settings.h"
#include "core/config/text_keys.h"
#include "core/config/text_table.h"
#include "core/jtag/jtag_operations.h"
#include "core/lpt/port_io.h"
#include "platform/lpt/port_for_run.h"
#include "platform/steady_clock.h"

namespace atalaya {

// The page's log as lines on standard error. "Código de la CPU" answers on standard output
// instead: its identification line and the CPU line after it are what "jtag id" is asked for, so
// a script reads them there.
class JtagLog : public LogPane {
 public:
  JtagLog(const TextTable& texts, bool answer_on_stdout)
      : answer_prefix_(texts.Text(text_key::kCpuCode) + " (IDCODE) : "),
        answer_on_stdout_(answer_on_stdout),
        terminal_(isatty(STDERR_FILENO) == 1) {}

  void Append(std::string_view line) override {
    last_line_ = line;
    const bool answer = line.starts_with(answer_prefix_);
    if (answer_on_stdout_ && (answer || cpu_line_next_)) {
      cpu_line_next_ = answer;
      std::fprintf(stdout, "%.*s\n", static_cast<int>(line.size()), line.data());
      std::fflush(stdout);
      return;
    }
    // Over the progress line, if one is drawn: it comes back with the next progress.
    std::fprintf(stderr, "%s%.*s\n", terminal_ ? "\r\033[K" : "", static_cast<int>(line.size()),
                 line.data());
  }

  const std::string& last_line() const { return last_line_; }

 private:
  std::string answer_prefix_;
  bool answer_on_stdout_;
  bool terminal_;
  bool cpu_line_next_ = false;
  std::string last_line_;
};

// The page writes its outcome to the log and shows it in a message box as well; on a shell both
// would land on standard error one after the other, so a message the log has just written is not
// written again.
class JtagOperator : public CliOperator {
 public:
  JtagOperator(const JtagLog& log, const CliTexts& cli, CliAnswers answers)
      : CliOperator(cli, answers), log_(log) {}

  void ShowInformation(std::string_view text) override {
    if (text != log_.last_line()) CliOperator::ShowInformation(text);
  }
  void ShowError(std::string_view text) override {
    if (text != log_.last_line()) CliOperator::ShowError(text);
  }

 private:
  const JtagLog& log_;
};

// Loads a received flash image only to check that it holds both tables. Where a table has
// several copies any one of them shows it is there, so the first is taken without asking; the
// image keeps them all, and "channels dump" lets the user choose the one to show.
class TableCheckOperator : public CliOperator {
 public:
  explicit TableCheckOperator(const CliTexts& cli) : CliOperator(cli) {}

  std::optional<size_t> ChooseSection(const std::vector<SectionRow>& rows) override {
    if (rows.empty()) return std::nullopt;
    return 0;
  }
};

// Where an operation reports from a shell: the log and the messages on standard error (the
// answer of "id" on standard output), the progress only on a terminal.
struct JtagShell {
  JtagShell(const std::string& lpt, bool answer_on_stdout, const TextTable& texts,
            const CliTexts& cli, const Settings& settings, CliAnswers answers = {})
      : lpt(lpt),
        cli(cli),
        log(texts, answer_on_stdout),
        user(log, cli, answers),
        status(cli),
        context{status, log, user, texts, clock},
        port(ParallelPortForRun(lpt, settings, texts)) {
    TakeJtagSettings(settings, context);
    context.decimal_separator = LocaleDecimalSeparator();
  }

  std::string lpt;  // as given, empty for the settings' port
  CliTexts cli;
  JtagLog log;
  JtagOperator user;
  ProgressLine status;
  SteadyClock clock;
  JtagContext context;
  std::unique_ptr<PortIo> port;
};

}  // namespace atalaya
