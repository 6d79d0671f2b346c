/*
 * Runs the checksum command: it reads the command line with the shared CLI11 helpers, reads the
 * firmware file, and prints the checksum block on standard output. The steps run in a fixed order:
 * help first, then refusals with the usage, then the file read. A failed read stops before any
 * output. A firmware that `FirmwareChecksumBlock` rejects is reported with the covered size in
 * hexadecimal, and the exit status also depends on stdout flushing.
 */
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

namespace {

// A log pane that is standard output.
class StdoutLog : public LogPane {
 public:
  void Append(std::string_view line) override {
    std::printf("%.*s\n", static_cast<int>(line.size()), line.data());
  }
};

}  // namespace

int RunChecksumCommand(const std::vector<std::string>& arguments, const TextTable& texts,
                       CliLanguage language) {
  const CliTexts cli(language);
  CLI::App app("", "atalaya-cli checksum");
  PrepareCommandLine(app, cli.Text(CliText::kChecksumDescription), cli);
  std::string firmware;
  std::string data_dir;
  const std::string firmware_name = cli.Text(CliText::kFirmwareName);
  app.add_option(firmware_name, firmware, cli.Text(CliText::kFirmwareImage))->type_name("");
  AddValue(app, "--data-dir", data_dir, cli.Text(CliText::kFolderName),
           cli.Text(CliText::kDataDirOption));
  CommandLine line = ReadCommandLine(app, arguments, cli);
  if (line.outcome == CommandLine::Outcome::kHelp) {
    std::fputs(line.text.c_str(), stdout);
    return 0;
  }
  // A line that parsed cleanly is still refused when the firmware word is missing or given twice,
  // or when extra words remain, so that case also prints the usage and returns `kExitUsage`.
  if (line.outcome == CommandLine::Outcome::kRead &&
      (app.count(firmware_name) != 1 || !app.remaining().empty())) {
    line = {CommandLine::Outcome::kRefused, cli.Text(CliText::kMissingFirmware)};
  }
  if (line.outcome == CommandLine::Outcome::kRefused) {
    std::fprintf(stderr, "atalaya-cli checksum: %s\n\n%s", line.text.c_str(),
                 cli.Usage(CliUsage::kChecksum).c_str());
    return kExitUsage;
  }
  CliOperator user(cli);
  const std::optional<std::string> image = ReadFileOrSay(firmware, kMemoryImageLimit, texts, user);
  if (!image) return kExitFailed;
  StdoutLog log;
  if (!FirmwareChecksumBlock(*image, log)) {
    // The covered size is printed in uppercase hexadecimal without a prefix; a size of 65536, for
    // example, prints as "10000".
    char size[16];
    std::snprintf(size, sizeof size, "%zX", kChecksumCoveredSize);
    user.ShowError(cli.Format(CliText::kFirmwareTooShort, {firmware, size}));
    return kExitFailed;
  }
  // The `printf` results are never checked, so a failed write to stdout shows up only here,
  // through the flush, and turns a printed block into exit status `kExitFailed`.
  return std::fflush(stdout) == 0 ? 0 : kExitFailed;
}

}  // namespace atalaya
