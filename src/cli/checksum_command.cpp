#include "cli/checksum_command.h"

#include <cstdio>
#include <optional>

#include "cli/command_line.h"
#include "cli/command_table.h"
#include "cli/terminal_sinks.h"
#include "core/config/text_table.h"
#include "core/jtag/firmware_checksum.h"
#include "core/shell/file_limits.h"
#include "platform/files/file_io.h"

namespace atalaya {

const char kChecksumUsage[] =
    "uso:\n"
    "  atalaya-cli checksum FIRMWARE\n"
    "\n"
    "checksum escribe los veinte CRC-32 del bloque de checksum del firmware, uno por línea.\n";

namespace {

// A log pane that is standard output.
class StdoutLog : public LogPane {
 public:
  void Append(std::string_view line) override {
    std::printf("%.*s\n", static_cast<int>(line.size()), line.data());
  }
};

}  // namespace

int RunChecksumCommand(const std::vector<std::string>& arguments, const TextTable& texts) {
  CLI::App app("", "atalaya-cli checksum");
  PrepareCommandLine(app,
                     "Escribe los veinte CRC-32 del bloque de checksum del firmware, uno "
                     "por línea.");
  std::string firmware;
  std::string data_dir;
  app.add_option("FIRMWARE", firmware, "imagen del firmware")->type_name("");
  AddValue(app, "--data-dir", data_dir, "CARPETA", "carpeta de datos");
  CommandLine line = ReadCommandLine(app, arguments);
  if (line.outcome == CommandLine::Outcome::kHelp) {
    std::fputs(line.text.c_str(), stdout);
    return 0;
  }
  if (line.outcome == CommandLine::Outcome::kRead &&
      (app.count("FIRMWARE") != 1 || !app.remaining().empty())) {
    line = {CommandLine::Outcome::kRefused, "falta el archivo de firmware"};
  }
  if (line.outcome == CommandLine::Outcome::kRefused) {
    std::fprintf(stderr, "atalaya-cli checksum: %s\n\n%s", line.text.c_str(), kChecksumUsage);
    return kExitUsage;
  }
  CliOperator user;
  const std::optional<std::string> image = ReadFileOrSay(firmware, kMemoryImageLimit, texts, user);
  if (!image) return kExitFailed;
  StdoutLog log;
  if (!FirmwareChecksumBlock(*image, log)) {
    char size[16];
    std::snprintf(size, sizeof size, "%zX", kChecksumCoveredSize);
    user.ShowError("El firmware " + firmware + " tiene menos de " + size +
                   " bytes (hexadecimal), los que cubre el bloque de checksum.");
    return kExitFailed;
  }
  return std::fflush(stdout) == 0 ? 0 : kExitFailed;
}

}  // namespace atalaya
