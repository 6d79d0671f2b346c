// atalaya-cli: the decoder service operations from a shell, on the same engines as the window.
// Each command area lives in a file of its own and is found in the table of areas.

#include <QCoreApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/cli_texts.h"
#include "cli/command_table.h"
#include "core/config/settings.h"
#include "core/config/text_table.h"
#include "core/program_version.h"
#include "platform/files/settings_store.h"
#include "platform/machine.h"

int main(int argc, char* argv[]) {
  using namespace atalaya;
  QCoreApplication app(argc, argv);
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);

  if (arguments.size() == 1 && (arguments[0] == "--version" || arguments[0] == "-V")) {
    std::printf("atalaya-cli %s\n", kProgramVersion);
    return 0;
  }
  // The data folder is shared by every area: it is taken out first, wherever it stands, and
  // every text, the help included, follows the language chosen in its settings; the settings
  // file is never written.
  std::string data_dir;
  std::vector<std::string> rest;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--data-dir" && i + 1 < arguments.size()) {
      data_dir = arguments[++i];
    } else {
      rest.push_back(arguments[i]);
    }
  }
  SettingsStore store(data_dir.empty() ? DefaultDataFolder() : data_dir);
  const Settings settings = store.Load({});
  const CliTexts cli(CliLanguageOf(settings));

  const CommandArea* area = rest.empty() ? nullptr : FindCommandArea(rest.front());
  if (area == nullptr) {
    // No area named: the whole tool's help, or the reason the line is refused.
    const CliParse parse = ParseCommandLine(rest, cli);
    if (!parse.request) {
      std::fprintf(stderr, "atalaya-cli: %s\n\n%s", parse.error.c_str(),
                   cli.Usage(CliUsage::kService).c_str());
      return kExitUsage;
    }
    for (const CommandArea& each : CommandAreas()) {
      if (each.usage) std::fputs(cli.Usage(*each.usage).c_str(), stdout);
    }
    std::printf("\n%s\n", cli.Text(CliText::kExitStatuses).c_str());
    return 0;
  }
  TextTable texts;
  store.LoadTexts(settings, texts);
  rest.erase(rest.begin());
  return area->run(rest, texts, settings);
}
