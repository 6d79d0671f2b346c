#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace atalaya {

// One copy of a table that a flash image holds, as the section chooser lists it.
struct SectionRow {
  std::string position;  // where the table starts, upper-case hexadecimal
  std::string marker;    // "TCS" or "TPT"
};

// What to do after a step failed (a flash block that would not program, say): give up, try the
// step again, or go on without it.
enum class FailureChoice { kAbort, kRetry, kIgnore };

// The person at the keyboard, as the core sees them: they read messages and answer questions.
// The window asks with message boxes, the command-line tool on the terminal or from its options,
// tests from a script. Every face answers every question.
class Operator {
 public:
  virtual ~Operator() = default;
  virtual void ShowInformation(std::string_view text) = 0;
  virtual void ShowError(std::string_view text) = 0;
  // Something went wrong that nobody asked about (a port lost while idle): the user may be
  // typing elsewhere, so it is said without taking the keyboard. A face with no such way says
  // it like an error.
  virtual void ShowNotice(std::string_view text) { ShowError(text); }

  // OK (true) or Cancel (false). `warning` is for a step that cannot be undone: the question
  // comes with the warning sign and a beep.
  virtual bool AskOkCancel(std::string_view text, bool warning) = 0;
  virtual FailureChoice AskAbortRetryIgnore(std::string_view text) = 0;
  // Which of several copies of a table to load: the index of the row the user confirms, or
  // none when no answer can be had, which stops the load.
  virtual std::optional<size_t> ChooseSection(const std::vector<SectionRow>& rows) = 0;
};

}  // namespace atalaya
