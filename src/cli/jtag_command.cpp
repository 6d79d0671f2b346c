// "atalaya-cli jtag …": the page "Firmware (JTag)" from a shell, on the same core operations:
// the CPU identification, "Recibir" of a file, of the captured picture and of the channel
// tables, and "Enviar" of a file into RAM.
#include "cli/jtag_command.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

#include "cli/channels_command.h"
#include "cli/command_line.h"
#include "cli/command_table.h"
#include "cli/frame_command.h"
#include "cli/jtag_shell.h"
#include "cli/jtag_trap_actions.h"
#include "cli/terminal_sinks.h"
#include "core/channels/channel_list.h"
#include "core/config/settings.h"
#include "core/config/text_keys.h"
#include "core/config/text_table.h"
#include "core/eeprom/hex_value.h"
#include "core/jtag/debug_link.h"
#include "core/jtag/jtag_fields.h"
#include "core/jtag/jtag_operations.h"
#include "core/jtag/memory_image.h"
#include "core/service/checksum.h"
#include "core/shell/file_limits.h"
#include "core/shell/json_text.h"
#include "platform/files/file_io.h"
#include "platform/lpt/lpt_target.h"
#include "platform/lpt/port_for_run.h"
#include "platform/steady_clock.h"

namespace atalaya {

namespace {

// The two CPUs this program knows how to serve; any other code (FFFFFFFF: no cable, no power)
// makes "jtag id" fail, so a script can stop before reading or writing anything.

// The page's two fields: how many digits each holds, and the least value a command takes.
struct Field {
  CliText name;
  int digits;
  uint32_t minimum;
};
constexpr Field kAddressField = {CliText::kAddressField, 8, 0};
constexpr Field kLengthField = {CliText::kLengthField, 6, 4};

struct JtagRequest {
  enum class Action {
    kId,
    kRead,
    kWrite,
    kCapture,
    kChannels,
    kFlashList,
    kEraseChip,
    kEepromRead,
    kEepromWrite
  } action = Action::kId;
  TrapOptions trap;
  bool yes = false;
  bool json = false;  // id: the answer as JSON on standard output
  std::string lpt;
  uint32_t address = 0;
  uint32_t length = 0;
  std::string file;  // read, capture, channels: the file written; write: the file sent
  JtagSource source = JtagSource::kFile;
  PictureChoice picture;
  PictureFileType picture_type = PictureFileType::kBmp;
};

// Hexadecimal digits in either case, at most `digits` of them, as the page's fields take them.
std::optional<uint32_t> HexText(std::string_view text, int digits) {
  if (text.empty() || text.size() > static_cast<size_t>(digits)) return std::nullopt;
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  }
  const int64_t value = HexValue(upper);
  if (value < 0) return std::nullopt;
  return static_cast<uint32_t>(value);
}

// Reads a field into `value`, rounded down to a whole word as the page does when the field is
// left; the reason when it is refused. A text the page would replace by one of its entries (too
// long, a length of 0) is refused instead: a script gets what it wrote or a refusal, never a
// guess. A value the rounding moved is said, as the page shows it in its field.
std::optional<std::string> TakeField(const Field& field, const std::string& text, uint32_t& value,
                                     const CliTexts& cli) {
  const std::string name = cli.Text(field.name);
  const std::optional<uint32_t> typed = HexText(text, field.digits);
  if (!typed) return cli.Format(CliText::kBadHexField, {name, std::to_string(field.digits), text});
  const uint32_t rounded = *typed & ~uint32_t{3};
  if (rounded < field.minimum) {
    return cli.Format(CliText::kFieldBelowMinimum, {name, std::to_string(field.minimum), text});
  }
  if (rounded != *typed) {
    std::fprintf(
        stderr, "atalaya-cli jtag: %s\n",
        cli.Format(CliText::kFieldRounded, {name, HexDigits(rounded, field.digits)}).c_str());
  }
  value = rounded;
  return std::nullopt;
}

void AddLpt(CLI::App& command, std::string& lpt, const CliTexts& cli) {
  AddValue(command, "--lpt", lpt, cli.Text(CliText::kPortName), cli.Text(CliText::kLptOption));
}

// The words after "jtag" into `request`; the reason when refused, or the help in `help`.
std::optional<std::string> Parse(const std::vector<std::string>& arguments,
                                 const Settings& settings, JtagRequest& request, std::string& help,
                                 const CliTexts& cli) {
  const auto text = [&cli](CliText key) { return cli.Text(key); };
  std::string data_dir, address_text, length_text;
  std::optional<std::string> address_option, length_option;
  TypedPictureOptions picture;
  bool ram = false, flash = false;
  CLI::App app("", "atalaya-cli jtag");
  PrepareCommandLine(app, text(CliText::kJtagDescription), cli);
  AddValue(app, "--data-dir", data_dir, text(CliText::kFolderName), text(CliText::kDataDirOption));
  app.fallthrough();

  const std::string address_name = text(CliText::kAddressName);
  const std::string length_name = text(CliText::kLengthName);
  const std::string output_name = text(CliText::kOutputName);
  // A positional argument, its value shown by its name alone.
  const auto add_argument = [](CLI::App* command, const std::string& name, std::string& value,
                               const std::string& description) {
    return command->add_option(name, value, description)->type_name("");
  };
  CLI::App* id = app.add_subcommand("id", text(CliText::kIdDescription));
  id->add_flag("--json", request.json, text(CliText::kIdJsonOption));
  CLI::App* read = app.add_subcommand("read", text(CliText::kJtagReadDescription));
  add_argument(read, address_name, address_text, text(CliText::kHexAddress));
  add_argument(read, length_name, length_text, text(CliText::kHexLength));
  CLI::Option* read_output =
      add_argument(read, output_name, request.file, text(CliText::kWrittenFile));
  CLI::App* write = app.add_subcommand("write", text(CliText::kJtagWriteDescription));
  add_argument(write, address_name, address_text, text(CliText::kRamAddress));
  CLI::Option* write_file =
      add_argument(write, text(CliText::kFileName), request.file, text(CliText::kSentBytes));
  CLI::App* capture = app.add_subcommand("capture", text(CliText::kCaptureDescription));
  CLI::Option* capture_output =
      add_argument(capture, output_name, request.file, text(CliText::kWrittenPicture));
  AddPictureOptions(*capture, picture, cli);
  CLI::App* channels = app.add_subcommand("channels", text(CliText::kJtagChannelsDescription));
  CLI::Option* channels_output =
      add_argument(channels, output_name, request.file, text(CliText::kChannelsImage));
  channels->add_flag("--ram", ram, text(CliText::kRamTableOption));
  channels->add_flag("--flash", flash, text(CliText::kFlashTableOption));
  for (CLI::App* source : {capture, channels}) {
    AddValue(*source, "--address", address_option, address_name, text(CliText::kAddressOption));
    AddValue(*source, "--length", length_option, length_name, text(CliText::kLengthOption));
  }
  CLI::App* flash_list = app.add_subcommand("flash-list", text(CliText::kFlashListDescription));
  CLI::Option* flash_list_image =
      add_argument(flash_list, text(CliText::kImageName), request.file, text(CliText::kListImage));
  AddValue(*flash_list, "--address", address_option, address_name,
           text(CliText::kChipAddressOption));
  CLI::App* erase = app.add_subcommand("erase-chip", text(CliText::kEraseChipDescription));
  CLI::Option* erase_address =
      add_argument(erase, address_name, address_text, text(CliText::kChipStart));
  bool by_blocks = false;
  bool verify = false, no_verify = false;
  erase->add_flag("--by-blocks", by_blocks, text(CliText::kByBlocksOption));
  erase->add_flag("--one-command", request.trap.one_command, text(CliText::kOneCommandOption));
  erase->add_flag("--yes", request.yes, text(CliText::kYesOption));
  CLI::App* eeprom_read = app.add_subcommand("eeprom-read", text(CliText::kEepromReadDescription));
  CLI::Option* eeprom_output =
      add_argument(eeprom_read, output_name, request.file, text(CliText::kWrittenFile));
  CLI::App* eeprom_write =
      app.add_subcommand("eeprom-write", text(CliText::kEepromWriteDescription));
  CLI::Option* eeprom_input = add_argument(eeprom_write, text(CliText::kInputName), request.file,
                                           text(CliText::kEepromInput));
  for (CLI::App* eeprom : {eeprom_read, eeprom_write}) {
    AddValue(*eeprom, "--offset", address_option, text(CliText::kOffsetName),
             text(CliText::kOffsetOption));
    AddValue(*eeprom, "--length", length_option, length_name, text(CliText::kEepromLengthOption));
  }
  for (CLI::App* trap : {write, flash_list, erase, eeprom_read, eeprom_write}) {
    AddValue(*trap, "--trap", request.trap.trap_file, text(CliText::kFileName),
             text(CliText::kTrapOption));
    AddValue(*trap, "--trap-address", request.trap.trap_address, address_name,
             text(CliText::kTrapAddressOption));
  }
  for (CLI::App* flash : {write, flash_list}) {
    flash->add_flag("--verify", verify, text(CliText::kVerifyOption));
    flash->add_flag("--no-verify", no_verify, text(CliText::kNoVerifyOption));
    flash->add_flag("--force-all-blocks", request.trap.force, text(CliText::kForceAllBlocksOption));
    AddValue(*flash, "--on-error", request.trap.on_error, "abort|retry:N|ignore",
             text(CliText::kOnErrorOption));
    AddValue(*flash, "--backup", request.trap.backup, text(CliText::kFileName),
             text(CliText::kBackupOption));
  }
  write->add_flag("--add-checksum", request.trap.add_checksum, text(CliText::kAddChecksumOption));
  for (CLI::App* command :
       {id, read, write, capture, channels, flash_list, erase, eeprom_read, eeprom_write}) {
    AddLpt(*command, request.lpt, cli);
  }

  const AreaLine line = ReadAreaLine(app, arguments, text(CliText::kJtagSubcommands), cli);
  if (line.outcome == AreaLine::Outcome::kHelp) {
    help = line.text;
    return std::nullopt;
  }
  if (line.outcome == AreaLine::Outcome::kRefused) return line.text;
  if (!line.rest.empty()) return cli.Format(CliText::kLeftOver, {line.rest.front()});
  if (!request.lpt.empty() && !ParseLptTarget(request.lpt)) {
    return cli.Format(CliText::kBadParallelPort, {request.lpt});
  }

  if (verify && no_verify) return text(CliText::kVerifyOrNot);
  if (verify || no_verify) request.trap.verify = verify;
  const CLI::App* chosen = line.chosen;
  if (chosen == id) {
    request.action = JtagRequest::Action::kId;
    return std::nullopt;
  }
  if (chosen == read) {
    request.action = JtagRequest::Action::kRead;
    if (read_output->count() != 1) return text(CliText::kJtagReadNeeds);
    if (auto refusal = TakeField(kAddressField, address_text, request.address, cli)) {
      return refusal;
    }
    return TakeField(kLengthField, length_text, request.length, cli);
  }
  if (chosen == write) {
    request.action = JtagRequest::Action::kWrite;
    if (write_file->count() != 1) return text(CliText::kJtagWriteNeeds);
    return TakeField(kAddressField, address_text, request.address, cli);
  }
  if (chosen == flash_list) {
    request.action = JtagRequest::Action::kFlashList;
    if (flash_list_image->count() != 1) return text(CliText::kFlashListNeeds);
    return TakeField(kAddressField, address_option.value_or(settings.flash2_start), request.address,
                     cli);
  }
  if (chosen == erase) {
    request.action = JtagRequest::Action::kEraseChip;
    if (erase_address->count() != 1) return text(CliText::kEraseChipNeeds);
    if (by_blocks && request.trap.one_command) return text(CliText::kByBlocksOrOneCommand);
    return TakeField(kAddressField, address_text, request.address, cli);
  }
  if (chosen == eeprom_read || chosen == eeprom_write) {
    const bool reading = chosen == eeprom_read;
    request.action = reading ? JtagRequest::Action::kEepromRead : JtagRequest::Action::kEepromWrite;
    if ((reading ? eeprom_output : eeprom_input)->count() != 1) {
      return text(reading ? CliText::kEepromReadNeeds : CliText::kEepromWriteNeeds);
    }
    if (auto refusal =
            TakeField(kAddressField, address_option.value_or("0"), request.address, cli)) {
      return refusal;
    }
    return TakeField(kLengthField, length_option.value_or("800"), request.length, cli);
  }

  if (chosen == capture) {
    request.action = JtagRequest::Action::kCapture;
    request.source = JtagSource::kCapture;
    if (capture_output->count() != 1) return text(CliText::kCaptureNeeds);
    if (auto refusal = TakePictureOptions(picture, request.picture, cli)) return refusal;
    const std::optional<PictureFileType> type = PictureFileTypeOf(request.file);
    if (!type) return cli.Format(CliText::kOutputNotPicture, {request.file});
    request.picture_type = *type;
  } else {
    request.action = JtagRequest::Action::kChannels;
    if (channels_output->count() != 1) return text(CliText::kJtagChannelsNeeds);
    if (ram == flash) return text(CliText::kRamOrFlash);
    request.source = ram ? JtagSource::kRamTable : JtagSource::kFlashTable;
  }
  // The fields as clicking the source on the page fills them, then what the options change;
  // the source's own check comes with the receive, as on the page.
  const SourcePreset preset = PresetForSource(request.source, settings);
  if (auto refusal =
          TakeField(kAddressField, address_option.value_or(preset.address), request.address, cli)) {
    return refusal;
  }
  return TakeField(kLengthField, length_option.value_or(preset.length), request.length, cli);
}

int Identify(const JtagRequest& request, JtagShell& shell) {
  const std::optional<uint32_t> id = IdentifyCpu(*shell.port, shell.context);
  if (id && request.json) {
    const std::optional<std::string_view> cpu = CpuName(*id);
    std::printf("{\"idcode\": \"%08X\", \"cpu\": %s, \"known\": %s}\n", *id,
                cpu ? JsonString(*cpu).c_str() : "null", cpu ? "true" : "false");
  }
  return id && IsKnownCpu(*id) ? 0 : kExitFailed;
}

int Read(const JtagRequest& request, const Settings& settings, JtagShell& shell) {
  const std::optional<MemoryImage> image = ReceiveMemory(
      *shell.port, JtagSource::kFile, request.address, request.length, settings, shell.context);
  if (!image) return kExitFailed;
  // The first N bytes asked for, not the whole blocks the receive rounded up to.
  return WriteFileOrSay(request.file, ReceivedBytes(JtagSource::kFile, *image, request.length),
                        shell.context.texts, shell.user)
             ? 0
             : kExitFailed;
}

int Write(const JtagRequest& request, const Settings& settings, JtagShell& shell) {
  const TextTable& texts = shell.context.texts;
  const std::optional<std::string> bytes =
      ReadFileOrSay(request.file, kMemoryImageLimit, texts, shell.user);
  if (!bytes) return kExitFailed;
  MemoryImage image = MemoryImage::ForSend(bytes->size());
  std::copy(bytes->begin(), bytes->end(), image.data());
  const std::optional<uint32_t> sent =
      SendMemoryToRam(*shell.port, image, request.address, shell.context);
  return sent && *sent == image.size() ? 0 : kExitFailed;
}

int Capture(const JtagRequest& request, const Settings& settings, JtagShell& shell) {
  const std::optional<MemoryImage> image = ReceiveMemory(
      *shell.port, JtagSource::kCapture, request.address, request.length, settings, shell.context);
  if (!image) return kExitFailed;
  return WriteCapturePicture(ReceivedBytes(JtagSource::kCapture, *image, request.length),
                             request.picture, request.picture_type, request.file,
                             shell.context.texts, shell.user);
}

int Channels(const JtagRequest& request, const Settings& settings, JtagShell& shell) {
  const TextTable& texts = shell.context.texts;
  const std::optional<MemoryImage> image = ReceiveMemory(
      *shell.port, request.source, request.address, request.length, settings, shell.context);
  if (!image) return kExitFailed;
  Settings list_settings = settings;  // loading records the sections it found
  TableCheckOperator checker(shell.cli);
  ChannelList list(list_settings, texts, checker, shell.context.decimal_separator);
  const std::string bytes = ReceivedBytes(request.source, *image, request.length);
  if (request.source == JtagSource::kRamTable) {
    list.LoadRamList(bytes);
  } else {
    const LoadResult result = list.LoadFlashList(bytes, false);
    if (result != LoadResult::kLoaded) {
      if (const std::optional<int> key = LoadFailureTextKey(result)) {
        shell.user.ShowError(texts.Text(*key));
      }
      return kExitFailed;
    }
  }
  return WriteFileOrSay(request.file, bytes, texts, shell.user) ? 0 : kExitFailed;
}

}  // namespace

int RunJtagCommand(const std::vector<std::string>& arguments, const TextTable& texts,
                   const Settings& settings) {
  JtagRequest request;
  request.picture = PictureChoiceOf(settings);
  std::string help;
  const CliTexts cli(CliLanguageOf(settings));
  std::optional<std::string> error = Parse(arguments, settings, request, help, cli);
  if (!help.empty()) {
    std::fputs(help.c_str(), stdout);
    return 0;
  }
  Settings run_settings = settings;
  if (!error) error = ApplyTrapOptions(request.trap, run_settings, cli);
  if (error) {
    std::fprintf(stderr, "atalaya-cli jtag: %s\n\n%s", error->c_str(),
                 cli.Usage(CliUsage::kJtag).c_str());
    return kExitUsage;
  }
  CliAnswers answers;
  if (request.yes) answers.ok_cancel = true;
  // The identification's lines are the answer on standard output, unless JSON is.
  const bool answer_on_stdout = request.action == JtagRequest::Action::kId && !request.json;
  JtagShell shell(request.lpt, answer_on_stdout, texts, cli, run_settings, answers);
  switch (request.action) {
    case JtagRequest::Action::kId:
      return Identify(request, shell);
    case JtagRequest::Action::kRead:
      return Read(request, settings, shell);
    case JtagRequest::Action::kWrite:
      if (InFlashChip(request.address, run_settings)) {
        return WriteFileToFlash(request.address, request.file, request.trap, run_settings, shell);
      }
      return Write(request, settings, shell);
    case JtagRequest::Action::kFlashList:
      return SendFlashList(request.address, request.file, request.trap, run_settings, shell);
    case JtagRequest::Action::kEraseChip:
      return EraseChip(request.address, request.trap, run_settings, shell);
    case JtagRequest::Action::kEepromRead:
      return ReadEepromToFile(request.address, request.length, request.file, request.trap,
                              run_settings, shell);
    case JtagRequest::Action::kEepromWrite:
      return WriteEepromFromFile(request.address, request.length, request.file, request.trap,
                                 run_settings, shell);
    case JtagRequest::Action::kCapture:
      return Capture(request, settings, shell);
    case JtagRequest::Action::kChannels:
      return Channels(request, settings, shell);
  }
  return kExitFailed;
}

}  // namespace atalaya
