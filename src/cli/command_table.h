#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_texts.h"

namespace atalaya {

// The exit statuses of every command: 0 done, 1 the operation failed, 2 a command line the tool
// does not take.
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

class TextTable;
struct Settings;

// One command area of atalaya-cli, named by the first word of its command lines. A new area
// (the parallel port, JTAG) is a file of its own with one entry here; main knows none by name.
struct CommandArea {
  std::string_view name;
  // Runs the words after the name, with the settings and texts of the data folder already
  // read; returns the exit status: 0 done, 1 failed, 2 a command line it does not take.
  int (*run)(const std::vector<std::string>& arguments, const TextTable& texts,
             const Settings& settings);
  // Its part of "atalaya-cli --help"; none where an earlier area's part covers it.
  std::optional<CliUsage> usage;
};

std::span<const CommandArea> CommandAreas();

// The area a command line starts with, or null.
const CommandArea* FindCommandArea(std::string_view name);

}  // namespace atalaya
