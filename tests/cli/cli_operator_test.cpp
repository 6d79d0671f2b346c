// The command line's answers to the core's questions: from its options, from the terminal, or
// refused when there is nobody to ask.
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "cli/terminal_sinks.h"

namespace atalaya {
namespace {

// A real terminal for the operator to read from, with what the user types already waiting.
class TypedTerminal {
 public:
  explicit TypedTerminal(const std::string& typed) {
    if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
    if (::write(master_, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) return;
    input_ = ::fdopen(slave_, "r");
  }
  ~TypedTerminal() {
    if (input_ != nullptr) std::fclose(input_);
    if (master_ >= 0) ::close(master_);
  }
  std::FILE* input() const { return input_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::FILE* input_ = nullptr;
};

TEST(CliOperatorTest, AsksOnTheTerminalAndRefusesWithoutOne) {
  struct Case {
    const char* typed;
    bool ok;
    FailureChoice failure;
    std::optional<size_t> section;
  };
  const Case cases[] = {
      {"s\nr\n2\n", true, FailureChoice::kRetry, 1},
      {"SI\nI\n1\n", true, FailureChoice::kIgnore, 0},
      {"\nx\na\n3\n", false, FailureChoice::kAbort, std::nullopt},  // "x" is asked again
      {"no\nreintentar\n\n", false, FailureChoice::kRetry, std::nullopt},
      {"yes\nretry\n1\n", true, FailureChoice::kRetry, 0},
      {"Y\nignore\n2\n", true, FailureChoice::kIgnore, 1},
      {"n\nabort\n\n", false, FailureChoice::kAbort, std::nullopt},
  };
  const std::vector<SectionRow> rows = {{"010000", "TCS"}, {"030020", "TCS"}};
  // An answer is taken in either language, whichever the questions are asked in.
  for (const CliLanguage language : {CliLanguage::kSpanish, CliLanguage::kEnglish}) {
    for (const Case& c : cases) {
      TypedTerminal terminal(c.typed);
      ASSERT_NE(terminal.input(), nullptr);
      CliOperator user(CliTexts(language), {}, terminal.input());
      EXPECT_EQ(user.AskOkCancel("¿Borrar el chip?", true), c.ok) << c.typed;
      EXPECT_EQ(user.AskAbortRetryIgnore("Error en el bloque 3"), c.failure) << c.typed;
      EXPECT_EQ(user.ChooseSection(rows), c.section) << c.typed;
    }
  }

  // A pipe is no terminal: nobody can be asked, so nothing is agreed to.
  std::FILE* pipe = ::popen("echo s", "r");
  ASSERT_NE(pipe, nullptr);
  CliOperator scripted(CliTexts(), {}, pipe);
  EXPECT_FALSE(scripted.AskOkCancel("¿Borrar el chip?", true));
  EXPECT_EQ(scripted.AskAbortRetryIgnore("Error"), FailureChoice::kAbort);
  EXPECT_EQ(scripted.ChooseSection(rows), std::nullopt);
  ::pclose(pipe);

  // Answers given on the command line win over the terminal.
  TypedTerminal terminal("n\na\n");
  CliOperator answered(CliTexts(), {true, FailureChoice::kIgnore}, terminal.input());
  EXPECT_TRUE(answered.AskOkCancel("¿Borrar el chip?", false));
  EXPECT_EQ(answered.AskAbortRetryIgnore("Error"), FailureChoice::kIgnore);
}

}  // namespace
}  // namespace atalaya
