/*
 * Terminal versions of the engines' user, progress and log sinks, all writing to standard error so
 * standard output keeps only what a command produces. Messages and log lines go through
 * TerminalText and PrintStderrLine, which remembers the last line so an error that an engine both
 * logs and shows appears once. A question takes a preset answer first, then a line read from a
 * terminal, and otherwise a refusing answer that is printed with its reason. The progress line
 * stores each field as it arrives and redraws only when the address or the position changes.
 */
#include "cli/terminal_sinks.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <iterator>

namespace atalaya {
namespace {

// Multi-part messages join their halves with CR LF or LF CR; a terminal wants one newline.
std::string TerminalText(std::string_view text) {
  // CR LF and LF CR each become one newline, a lone CR becomes a newline and a lone LF stays, so
  // "a\r\nb" and "a\n\rb" both give "a\nb" while "a\n\nb" keeps its blank line.
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if ((c == '\r' && next == '\n') || (c == '\n' && next == '\r')) {
      out += '\n';
      ++i;
    } else {
      out += c == '\r' ? '\n' : c;
    }
  }
  return out;
}

// Standard error is one stream for the log and the messages: the last line written there.
std::string& LastStderrLine() {
  // This static is shared by every writer on standard error and holds the line after TerminalText,
  // which is what ShowError compares against.
  static std::string line;
  return line;
}

void PrintStderrLine(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  LastStderrLine() = line;
}

}  // namespace

void CliOperator::ShowInformation(std::string_view text) { PrintStderrLine(TerminalText(text)); }

void CliOperator::ShowError(std::string_view text) {
  reported_error_ = true;
  // An engine that logs a failure also shows it (the window has a pane and a box for them); on
  // the one stream of a terminal it is said once.
  const std::string shown = TerminalText(text);
  if (shown != LastStderrLine()) PrintStderrLine(shown);
}

std::optional<std::string> CliOperator::AskTerminal(const std::string& prompt) {
  // Returns nothing without an input stream or when that stream is not a terminal, so a piped or
  // scripted run never waits on a question.
  if (input_ == nullptr || isatty(fileno(input_)) != 1) return std::nullopt;
  std::fprintf(stderr, "%s", prompt.c_str());
  std::fflush(stderr);
  std::string line;
  // Reads up to the newline or the end of input and keeps at most 80 characters; end of input
  // before any character gives an empty answer, not nothing.
  for (int c; (c = std::fgetc(input_)) != EOF && c != '\n';) {
    if (line.size() < 80) line += static_cast<char>(c);  // an answer is a word or a number
  }
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  while (!line.empty() && line.front() == ' ') line.erase(0, 1);
  // Lowercased byte by byte, so "YES" matches "yes" in the word lists below.
  for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return line;
}

void CliOperator::SayAnswer(const std::string& question, CliText answer, bool unasked) const {
  std::fprintf(stderr, "%s\n-> %s%s\n", question.c_str(), cli_.Text(answer).c_str(),
               unasked ? (" (" + cli_.Text(CliText::kNoTerminal) + ")").c_str() : "");
}

bool CliOperator::AskOkCancel(std::string_view text, bool warning) {
  const std::string question = TerminalText(text);
  if (answers_.ok_cancel) {
    SayAnswer(question, *answers_.ok_cancel ? CliText::kAnswerYes : CliText::kAnswerNo, false);
    return *answers_.ok_cancel;
  }
  if (warning) std::fputc('\a', stderr);
  const auto answer = AskTerminal(question + "\n" + cli_.Text(CliText::kContinuePrompt));
  if (!answer) {
    SayAnswer(question, CliText::kAnswerNo, true);
    return false;
  }
  return *answer == "s" || *answer == "si" || *answer == "sí" || *answer == "y" ||
         *answer == "yes" || *answer == "ok";
}

FailureChoice CliOperator::AskAbortRetryIgnore(std::string_view text) {
  const std::string question = TerminalText(text);
  // In the order of FailureChoice; the first letter is the same in both languages.
  static constexpr CliText kNames[] = {CliText::kAbortAnswer, CliText::kRetryAnswer,
                                       CliText::kIgnoreAnswer};
  static constexpr const char* kWords[][3] = {
      {"a", "abortar", "abort"}, {"r", "reintentar", "retry"}, {"i", "ignorar", "ignore"}};
  if (answers_.on_failure) {
    // A preset answer is echoed with its name, so a script's log shows what was chosen.
    SayAnswer(question, kNames[static_cast<int>(*answers_.on_failure)], false);
    return *answers_.on_failure;
  }
  while (true) {
    const auto answer = AskTerminal(question + "\n" + cli_.Text(CliText::kFailurePrompt));
    if (!answer) {
      SayAnswer(question, CliText::kAbortAnswer, true);
      return FailureChoice::kAbort;
    }
    // The index in kWords is the FailureChoice value, so "r", "reintentar" and "retry" all return
    // the second choice.
    for (size_t choice = 0; choice < std::size(kWords); ++choice) {
      for (const char* word : kWords[choice]) {
        if (*answer == word) return static_cast<FailureChoice>(choice);
      }
    }
    // An unrecognized answer asks again, but once input has ended every further read is empty, so
    // the loop stops with Abort.
    if (std::feof(input_)) return FailureChoice::kAbort;
  }
}

std::optional<size_t> CliOperator::ChooseSection(const std::vector<SectionRow>& rows) {
  std::string list = cli_.Text(CliText::kSectionCopies) + "\n";
  for (size_t i = 0; i < rows.size(); ++i) {
    // Rows are numbered from 1 for the user, so an answer of "2" returns index 1. Extra
    // characters, 0, a number past the last row or no terminal return nothing.
    list += "  " + std::to_string(i + 1) + ". " + rows[i].marker + " " + rows[i].position + "\n";
  }
  const auto answer = AskTerminal(list + cli_.Text(CliText::kSectionPrompt));
  if (!answer || answer->empty()) return std::nullopt;
  char* end = nullptr;
  const unsigned long number = std::strtoul(answer->c_str(), &end, 10);
  if (*end != '\0' || number == 0 || number > rows.size()) return std::nullopt;
  return number - 1;
}

ProgressLine::ProgressLine(const CliTexts& cli) : cli_(cli), enabled_(isatty(STDERR_FILENO) == 1) {}

void ProgressLine::ShowAddress(std::string_view text) {
  address_ = text;
  Draw();
}

void ProgressLine::SetProgress(int64_t position) {
  position_ = position;
  Draw();
}

void ProgressLine::Clear() {
  // "\r\033[K" returns to the start of the line and erases it; the maximum is kept across a Clear.
  if (enabled_ && drawn_) std::fputs("\r\033[K", stderr);
  drawn_ = false;
  task_.clear();
  address_.clear();
  speed_.clear();
  remaining_.clear();
  errors_ = 0;
  position_ = 0;
}

void ProgressLine::Draw() {
  if (!enabled_ || task_.empty()) return;
  // A maximum of 0 shows 0 % instead of dividing; with a maximum of 200 and a position of 50 the
  // line shows 25 %.
  const int64_t percent = max_ > 0 ? position_ * 100 / max_ : 0;
  std::fprintf(stderr, "\r\033[K%s %s  %3lld%%  %s  %s  %s %lld", task_.c_str(), address_.c_str(),
               static_cast<long long>(percent), speed_.c_str(), remaining_.c_str(),
               cli_.Text(CliText::kProgressErrors).c_str(), static_cast<long long>(errors_));
  drawn_ = true;
}

void StderrLog::Append(std::string_view line) { PrintStderrLine(TerminalText(line)); }

}  // namespace atalaya
