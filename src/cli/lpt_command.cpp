// "atalaya-cli firmware upload …" and "atalaya-cli lpt check …": the parallel-port operations,
// on the same engines as the page "Firmware (Paralelo+Serie)".
#include "cli/lpt_command.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "cli/cli_serial.h"
#include "cli/command_line.h"
#include "cli/command_table.h"
#include "core/lpt/firmware_upload.h"
#include "platform/files/file_io.h"
#include "platform/lpt/lpt_target.h"
#include "platform/lpt/port_for_run.h"

namespace atalaya {

namespace {

// The parsed command line. `port` is the serial device and `lpt` the parallel-port name given to
// ParallelPortForRun, empty unless --lpt is given. `file` is the firmware path, and `options`
// starts from the settings for an upload before the flags overlay it.
struct LptRequest {
  std::string port;
  std::string lpt;
  std::string file;
  UploadOptions options;
};

// The serial link and the upload engine over the real serial port; the parallel port is made
// for each transfer from `lpt`.
class LptSession {
 public:
  // Members are built in declaration order, so the logs exist before `serial_` takes references to
  // them, and `serial_` exists before its session hands back `upload_`; reordering the fields
  // would pass unbuilt objects. The lambdas capture `this` and read `request_` and `settings_`
  // later, so the session and the request must outlive the upload.
  LptSession(const LptRequest& request, const TextTable& texts, const CliTexts& cli,
             const Settings& settings)
      : request_(request),
        texts_(texts),
        settings_(settings),
        serial_(texts, cli, unused_log_, terminal_),
        upload_(serial_.session.EnableUpload(
            FirmwareUploadSinks{serial_.status, log_, terminal_, serial_.pages, serial_.user,
                                texts_, serial_.clock},
            ParallelSide{[this] { return ParallelPortForRun(request_.lpt, settings_, texts_); },
                         [this] { return DelaysOf(settings_); }})) {
    // A finished upload or check ends the Qt event loop, and the status given here is what
    // QCoreApplication::exec returns to the Run functions: 0 on success, kExitFailed otherwise.
    upload_.on_finished = [](UploadOutcome outcome) {
      QCoreApplication::exit(outcome == UploadOutcome::kSuccess ? 0 : kExitFailed);
    };
    upload_.on_check_finished = [](bool good) { QCoreApplication::exit(good ? 0 : kExitFailed); };
  }

  // Uses the serial line from the settings, with only the device replaced by --port; returns false
  // when it does not open.
  bool OpenSerial() {
    SerialLine line = SerialLineOf(settings_);
    line.device = request_.port;
    return serial_.Open(line);
  }

  FirmwareUpload& upload() { return upload_; }
  Operator& user() { return serial_.user; }

 private:
  const LptRequest& request_;
  const TextTable& texts_;
  const Settings& settings_;
  StderrLog log_;
  DiscardedLog terminal_;    // the page's log already shows every line on standard error
  DiscardedLog unused_log_;  // the EEPROM's, which no command here uses
  CliSerial serial_;
  FirmwareUpload& upload_;
};

// Returns the position in kUploadCommands whose announce has `name` as its characters 1 and 2,
// which is the index UploadOptions stores as its command, or nothing when no entry matches.
std::optional<int> CommandIndex(std::string_view name) {
  for (size_t i = 0; i < kUploadCommands.size(); ++i) {
    if (kUploadCommands[i].announce.substr(1, 2) == name) return static_cast<int>(i);
  }
  return std::nullopt;
}

// Reads "firmware upload …" into `request`; the reason when refused, or the help in `help`.
std::optional<std::string> ParseUpload(const std::vector<std::string>& arguments,
                                       LptRequest& request, std::string& help,
                                       const CliTexts& cli) {
  std::optional<std::string> address, command;
  bool phases = false, no_phases = false, no_progress = false;
  CLI::App app("", "atalaya-cli firmware");
  PrepareCommandLine(app, cli.Text(CliText::kFirmwareDescription), cli);
  // fallthrough lets options of the top-level app be given after the subcommand name.
  app.fallthrough();
  CLI::App* upload = app.add_subcommand("upload", cli.Text(CliText::kUploadDescription));
  upload->add_option(cli.Text(CliText::kFileName), request.file, cli.Text(CliText::kUploadFile))
      ->type_name("");
  AddValue(*upload, "--port", request.port, cli.Text(CliText::kDeviceName),
           cli.Text(CliText::kSerialPortOption));
  AddValue(*upload, "--lpt", request.lpt, cli.Text(CliText::kPortName),
           cli.Text(CliText::kLptOption));
  AddValue(*upload, "--address", address, cli.Text(CliText::kAddressName),
           cli.Text(CliText::kUploadAddressOption));
  AddValue(*upload, "--command", command, "SL|PL|FL", cli.Text(CliText::kAnnounceOption));
  upload->add_flag("--phases", phases, cli.Text(CliText::kPhasesOption));
  upload->add_flag("--no-phases", no_phases, cli.Text(CliText::kNoPhasesOption));
  upload->add_flag("--no-progress", no_progress, cli.Text(CliText::kNoProgressOption));

  // ReadAreaLine ends one of three ways: help text to print, a refusal with its reason, or the
  // parsed line with any unclaimed words in `rest`.
  const AreaLine line = ReadAreaLine(app, arguments, "upload", cli);
  if (line.outcome == AreaLine::Outcome::kHelp) {
    help = line.text;
    return std::nullopt;
  }
  if (line.outcome == AreaLine::Outcome::kRefused) return line.text;
  const std::vector<std::string>& rest = line.rest;
  if (request.port.empty()) return cli.Text(CliText::kMissingPort);
  // Leftover words count as a missing file too, so a second file name is refused with the same
  // message.
  if (request.file.empty() || !rest.empty()) return cli.Text(CliText::kUploadNeedsFile);
  if (phases && no_phases) return cli.Text(CliText::kPhasesAndNoPhases);
  // The parallel-port name is checked only when given; an empty one is passed on as it is.
  if (!request.lpt.empty() && !ParseLptTarget(request.lpt)) {
    return cli.Format(CliText::kBadParallelPort, {request.lpt});
  }
  if (address) {
    const auto found = std::find(kFirmwareAddresses.begin(), kFirmwareAddresses.end(), *address);
    if (found == kFirmwareAddresses.end()) {
      return cli.Format(CliText::kBadUploadAddress, {*address});
    }
    request.options.address = *address;
    // An address brings its command and phases, as picking it on the page does.
    const AddressPreset preset =
        PresetForAddress(static_cast<int>(found - kFirmwareAddresses.begin()));
    request.options.command = preset.command;
    request.options.phases = preset.phases;
  }
  // Order matters: the address preset is laid down first, then an explicit --command replaces its
  // command and --phases or --no-phases its phases, so `--address A --no-phases` keeps A's command
  // but turns phases off.
  if (command) {
    const std::optional<int> index = CommandIndex(*command);
    if (!index) return cli.Format(CliText::kBadAnnounce, {*command});
    request.options.command = *index;
  }
  // With neither flag given, the phases stay as the settings or the address preset left them.
  if (phases || no_phases) request.options.phases = phases;
  if (no_progress) request.options.progress = false;
  return std::nullopt;
}

std::optional<std::string> ParseCheck(const std::vector<std::string>& arguments,
                                      LptRequest& request, std::string& help, const CliTexts& cli) {
  CLI::App app("", "atalaya-cli lpt");
  PrepareCommandLine(app, cli.Text(CliText::kLptDescription), cli);
  app.fallthrough();
  CLI::App* check = app.add_subcommand("check", cli.Text(CliText::kCheckDescription));
  AddValue(*check, "--port", request.port, cli.Text(CliText::kDeviceName),
           cli.Text(CliText::kSerialPortOption));
  const AreaLine line = ReadAreaLine(app, arguments, "check", cli);
  if (line.outcome == AreaLine::Outcome::kHelp) {
    help = line.text;
    return std::nullopt;
  }
  if (line.outcome == AreaLine::Outcome::kRefused) return line.text;
  const std::vector<std::string>& rest = line.rest;
  if (!rest.empty()) return cli.Format(CliText::kLeftOver, {rest.front()});
  if (request.port.empty()) return cli.Text(CliText::kMissingPort);
  return std::nullopt;
}

using Parser = std::optional<std::string> (*)(const std::vector<std::string>&, LptRequest&,
                                              std::string&, const CliTexts&);

// Reads the line; the exit status when nothing more is to be done.
std::optional<int> Read(Parser parse, const std::vector<std::string>& arguments,
                        LptRequest& request, const CliTexts& cli) {
  // A refusal prints the reason and the firmware usage on standard error and gives kExitUsage, and
  // a help request prints to standard output and gives 0. Otherwise it returns nothing and the
  // caller goes on to run the command.
  std::string help;
  if (const std::optional<std::string> error = parse(arguments, request, help, cli)) {
    std::fprintf(stderr, "atalaya-cli: %s\n\n%s", error->c_str(),
                 cli.Usage(CliUsage::kFirmware).c_str());
    return kExitUsage;
  }
  if (!help.empty()) {
    std::fputs(help.c_str(), stdout);
    return 0;
  }
  return std::nullopt;
}

}  // namespace

int RunFirmwareCommand(const std::vector<std::string>& arguments, const TextTable& texts,
                       const Settings& settings) {
  LptRequest request;
  // The settings give the defaults; the parser only overwrites what the line states.
  request.options = UploadOptionsOf(settings);
  const CliTexts cli(CliLanguageOf(settings));
  if (const std::optional<int> status = Read(ParseUpload, arguments, request, cli)) return *status;
  // The session is built before the file is read because ReadFileOrSay reports its failures
  // through the session's operator.
  LptSession session(request, texts, cli, settings);
  // The file first: nothing is announced with a length that was never read.
  const std::optional<std::string> bytes =
      ReadFileOrSay(request.file, kMaxUploadLength, texts, session.user());
  // A failed read or open returns at once, before Start, so no event loop runs.
  if (!bytes || !session.OpenSerial()) return kExitFailed;
  session.upload().Start(std::vector<uint8_t>(bytes->begin(), bytes->end()), request.options);
  // Runs until the on_finished handler set in LptSession calls exit with the outcome's status.
  return QCoreApplication::exec();
}

int RunLptCommand(const std::vector<std::string>& arguments, const TextTable& texts,
                  const Settings& settings) {
  LptRequest request;
  const CliTexts cli(CliLanguageOf(settings));
  if (const std::optional<int> status = Read(ParseCheck, arguments, request, cli)) return *status;
  LptSession session(request, texts, cli, settings);
  // Only the serial line is opened here; StartLptCheck ends through on_check_finished, which sets
  // the status that exec returns.
  if (!session.OpenSerial()) return kExitFailed;
  session.upload().StartLptCheck();
  return QCoreApplication::exec();
}

}  // namespace atalaya
