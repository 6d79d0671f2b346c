#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_texts.h"

namespace atalaya {

// Every command area reads its words with CLI11, through these helpers: the help CLI11
// generates speaks the language of the settings, and its own English refusals never reach the
// user.

// A command area's parser: "-h, --help" on it and on every subcommand added later, labels and
// the exit statuses in the language of `cli`, and words it does not know kept for
// ReadCommandLine to name.
void PrepareCommandLine(CLI::App& app, const std::string& description, const CliTexts& cli);

// A value an option must be given; its help shows `value_name` (N, ARCHIVO…).
CLI::Option* AddValue(CLI::App& app, const std::string& name, std::string& value,
                      const std::string& value_name, const std::string& description);
// The same, for a value checked once the line is read: `value` tells whether it was given.
CLI::Option* AddValue(CLI::App& app, const std::string& name, std::optional<std::string>& value,
                      const std::string& value_name, const std::string& description);

struct CommandLine {
  enum class Outcome { kRead, kHelp, kRefused } outcome = Outcome::kRead;
  // kHelp: the help of the command asked about. kRefused: why.
  std::string text;
};

// Reads `arguments` into `app`. Once a command without subcommands is reached, an option it
// does not know is refused by name; other words left over are the caller's to refuse.
CommandLine ReadCommandLine(CLI::App& app, const std::vector<std::string>& arguments,
                            const CliTexts& cli);

// The subcommand chosen, or none.
CLI::App* ChosenSubcommand(const CLI::App& app);

// How an area with subcommands read its line.
struct AreaLine {
  enum class Outcome { kRead, kHelp, kRefused } outcome = Outcome::kRead;
  std::string text;               // kHelp: the help asked for; kRefused: why
  CLI::App* chosen = nullptr;     // kRead: the subcommand
  std::vector<std::string> rest;  // kRead: the words left over, for the subcommand to judge
};

// Reads `arguments` into `app`, whose subcommands `names` lists for the message when none or
// an unknown one is given ("upload", "dump o rebuild").
AreaLine ReadAreaLine(CLI::App& app, const std::vector<std::string>& arguments,
                      const std::string& names, const CliTexts& cli);

}  // namespace atalaya
