/*
 * Builds the "eeprom" and "send" command tree with CLI11 and turns a parsed line into a
 * `CliRequest`. Every leaf gets all the options in `kOptions`, bound to one shared `TypedOptions`;
 * the options a leaf does not use are hidden from its help. `TakeValues` then checks the typed
 * strings and stops at the first refusal. After that, `ParseCommandLine` finds the chosen leaf,
 * requires each positional word exactly once, maps the leaf to its action and requires a port for
 * the serial actions. The `file`, `output` and `command` strings are likewise shared by every
 * leaf.
 */
#include "cli/cli_options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <tuple>

#include "cli/command_line.h"

namespace atalaya {

namespace {

// The whole text must be a decimal int, and `from_chars` handles the edge cases. It stops at the
// first non-digit, so the end check refuses "12x". Empty text, a leading "+" or a space are
// refused, and overflow gives `result_out_of_range`. A leading "-" is accepted, so range checks
// are left to the callers.
std::optional<int> Number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Two hexadecimal digits, in either case: an option is typed, not read from a file.
std::optional<uint8_t> HexByte(std::string_view text) {
  // Exactly two characters are required: "ff" gives 255 and "0A" gives 10. With an unsigned
  // target, `from_chars` takes no minus sign, and "0x" fails the end check.
  unsigned value = 0;
  if (text.size() != 2) return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + 2, value, 16);
  if (error != std::errc() || end != text.data() + 2) return std::nullopt;
  return static_cast<uint8_t>(value);
}

template <size_t N>
std::optional<int> PositionOf(const std::array<std::string_view, N>& names, std::string_view name) {
  const auto found = std::find(names.begin(), names.end(), name);
  if (found == names.end()) return std::nullopt;
  return static_cast<int>(found - names.begin());
}

// The position of each name is its value: "even" is stored as parity 1 and "hardware" as flow
// control 2. Format names are cast straight to `EepromFileFormat`, so their order must follow that
// enum.
constexpr std::array<std::string_view, 5> kParityNames = {"none", "even", "odd", "mark", "space"};
constexpr std::array<std::string_view, 3> kFlowNames = {"none", "software", "hardware"};
constexpr std::array<std::string_view, 3> kFormatNames = {"own", "znb", "raw"};

// The option values as typed; checked once the words are read, so each refusal names the value.
struct TypedOptions {
  // A value left empty means the option was not given, so `TakeValues` keeps the request's default
  // for it.
  std::optional<std::string> port, data_dir, range, from, to, format, fill_missing, timeout, baud,
      data_bits, parity, stop_bits, flow;
  bool json = false;
  bool no_checksum = false;
};

// Every option of the EEPROM and send commands, in the order their help lists them.
struct OptionEntry {
  const char* name;
  // In every entry exactly one of `value` and `flag` is set; `AddOptions` picks a value option or
  // a flag from which one is non-null.
  std::optional<std::string> TypedOptions::*value;  // null for a flag
  bool TypedOptions::*flag;
  const char* value_name;  // null: a word of the language, `value_word`
  CliText value_word;
  CliText description;
};

// `AddOptions` matches the names in its `used` list against the `name` strings here. A name
// missing from this table therefore simply never appears, and a misspelt name in a `used` list
// hides that option from the help.
constexpr OptionEntry kOptions[] = {
    {"--port", &TypedOptions::port, nullptr, nullptr, CliText::kDeviceName,
     CliText::kSerialPortOption},
    {"--baud", &TypedOptions::baud, nullptr, "N", {}, CliText::kBaudOption},
    {"--data-bits", &TypedOptions::data_bits, nullptr, "6|7|8", {}, CliText::kDataBitsOption},
    {"--parity",
     &TypedOptions::parity,
     nullptr,
     "none|even|odd|mark|space",
     {},
     CliText::kParityOption},
    {"--stop-bits", &TypedOptions::stop_bits, nullptr, "1|2", {}, CliText::kStopBitsOption},
    {"--flow", &TypedOptions::flow, nullptr, "none|software|hardware", {}, CliText::kFlowOption},
    {"--timeout", &TypedOptions::timeout, nullptr, "MS", {}, CliText::kTimeoutOption},
    {"--range", &TypedOptions::range, nullptr, "all|low|row:N", {}, CliText::kRangeOption},
    {"--fill-missing", &TypedOptions::fill_missing, nullptr, "XX", {}, CliText::kFillMissingOption},
    {"--from", &TypedOptions::from, nullptr, nullptr, CliText::kFormatName, CliText::kFromOption},
    {"--to", &TypedOptions::to, nullptr, nullptr, CliText::kFormatName, CliText::kToOption},
    {"--format", &TypedOptions::format, nullptr, nullptr, CliText::kFormatName,
     CliText::kFormatOption},
    {"--json", nullptr, &TypedOptions::json, "", {}, CliText::kJsonOption},
    {"--no-checksum", nullptr, &TypedOptions::no_checksum, "", {}, CliText::kNoChecksumOption},
    {"--data-dir", &TypedOptions::data_dir, nullptr, nullptr, CliText::kFolderName,
     CliText::kDataDirOption},
};

// Adds every option to a command; those it does not use stay out of its help. They were always
// taken, and passed over, by every command, and scripts may still give them.
void AddOptions(CLI::App& app, TypedOptions& typed, std::initializer_list<std::string_view> used,
                const CliTexts& cli) {
  // Each command gets every entry, all writing to the same `TypedOptions` fields. After parsing,
  // those fields therefore hold the values of whichever command was read.
  for (const OptionEntry& entry : kOptions) {
    const std::string description = cli.Text(entry.description);
    const std::string value_name =
        entry.value_name != nullptr ? entry.value_name : cli.Text(entry.value_word);
    CLI::Option* option =
        entry.value != nullptr
            ? AddValue(app, entry.name, typed.*entry.value, value_name, description)
            : app.add_flag(entry.name, typed.*entry.flag, description);
    // `group("")` only hides the option from the help; CLI11 still accepts it on the command line.
    if (std::find(used.begin(), used.end(), entry.name) == used.end()) option->group("");
  }
}

// Turns the values typed into the request; the reason when one is refused.
std::optional<std::string> TakeValues(const TypedOptions& typed, CliRequest& request,
                                      const CliTexts& cli) {
  // The values are checked in this fixed order and the first bad one returns. When two values are
  // wrong, only the earlier one in this order is named.
  if (typed.port) request.port = *typed.port;
  if (typed.data_dir) request.data_dir = *typed.data_dir;
  if (typed.range) {
    const std::string& value = *typed.range;
    if (value == "all") {
      request.range = TransferRange::kAll;
    } else if (value == "low") {
      request.range = TransferRange::kLow;
    } else if (value.starts_with("row:") && Number(value.substr(4)) &&
               *Number(value.substr(4)) >= 0 && *Number(value.substr(4)) < 128) {
      request.range = TransferRange::kSelectedRow;
      request.row = *Number(value.substr(4));
    } else {
      return cli.Format(CliText::kUnknownRange, {value});
    }
  }
  // --format names both; --from and --to, given too, name their side.
  for (const auto& [value, from, to] :
       {std::tuple{&typed.format, true, true}, std::tuple{&typed.from, true, false},
        std::tuple{&typed.to, false, true}}) {
    if (!*value) continue;
    const auto position = PositionOf(kFormatNames, **value);
    if (!position) return cli.Format(CliText::kUnknownEepromFormat, {**value});
    const auto format = static_cast<EepromFileFormat>(*position);
    if (from) request.from = format;
    if (to) request.to = format;
  }
  if (typed.fill_missing) {
    const auto byte = HexByte(*typed.fill_missing);
    if (!byte) {
      return cli.Format(CliText::kBadFillByte, {*typed.fill_missing});
    }
    request.fill_missing = *byte;
  }
  if (typed.timeout) {
    const auto ms = Number(*typed.timeout);
    // The timeout must be a positive int: "0", "-5" and an overflowing number are all refused.
    if (!ms || *ms <= 0) return cli.Format(CliText::kBadTimeout, {*typed.timeout});
    request.timeout_ms = *ms;
  }
  if (typed.baud) {
    const auto baud = Number(*typed.baud);
    // The request stores the index of the rate in `kBaudRates`, not the rate itself; a rate not in
    // the list is refused. Data bits below are stored the same way, as an index into `kDataBits`.
    const auto found =
        baud ? std::find(kBaudRates.begin(), kBaudRates.end(), *baud) : kBaudRates.end();
    if (found == kBaudRates.end()) return cli.Format(CliText::kBadBaud, {*typed.baud});
    request.line.baud = static_cast<int>(found - kBaudRates.begin());
  }
  if (typed.data_bits) {
    const auto bits = Number(*typed.data_bits);
    const auto found =
        bits ? std::find(kDataBits.begin(), kDataBits.end(), *bits) : kDataBits.end();
    if (found == kDataBits.end()) return cli.Format(CliText::kBadDataBits, {*typed.data_bits});
    request.line.data_bits = static_cast<int>(found - kDataBits.begin());
  }
  if (typed.parity) {
    const auto position = PositionOf(kParityNames, *typed.parity);
    if (!position) return cli.Format(CliText::kUnknownParity, {*typed.parity});
    request.line.parity = *position;
  }
  if (typed.stop_bits) {
    const std::string& value = *typed.stop_bits;
    if (value != "1" && value != "2") return cli.Format(CliText::kBadStopBits, {value});
    // Stop bits are stored as an index too: "1" becomes 0 and "2" becomes 1.
    request.line.stop_bits = value == "1" ? 0 : 1;
  }
  if (typed.flow) {
    const auto position = PositionOf(kFlowNames, *typed.flow);
    if (!position) return cli.Format(CliText::kUnknownFlow, {*typed.flow});
    request.line.flow_control = *position;
  }
  // Both flags are always assigned, so leaving them out gives JSON off and the checksum on.
  request.json = typed.json;
  request.checksum = !typed.no_checksum;
  return std::nullopt;
}

}  // namespace

CliParse ParseCommandLine(const std::vector<std::string>& arguments, const CliTexts& cli) {
  CliParse result;
  CliRequest request;
  TypedOptions typed;
  std::string file, output, command;

  CLI::App app("", "atalaya-cli");
  PrepareCommandLine(app, cli.Text(CliText::kServiceDescription), cli);
  CLI::App* eeprom = app.add_subcommand("eeprom", cli.Text(CliText::kEepromDescription));
  struct Leaf {
    const char* name;
    CliRequest::Action action;
    CliText description;
  };
  const Leaf transfers[] = {
      {"read", CliRequest::Action::kEepromRead, CliText::kReadDescription},
      {"write", CliRequest::Action::kEepromWrite, CliText::kWriteDescription},
      {"verify", CliRequest::Action::kEepromVerify, CliText::kVerifyDescription},
  };
  // This pairs each leaf command with its action. Every command that can be chosen must be
  // recorded here, because the action lookup below dereferences what it finds.
  std::vector<std::pair<CLI::App*, CliRequest::Action>> leaves;
  for (const Leaf& leaf : transfers) {
    CLI::App* sub = eeprom->add_subcommand(leaf.name, cli.Text(leaf.description));
    sub->add_option(cli.Text(CliText::kFileName), file, cli.Text(CliText::kEepromFile))
        ->type_name("");
    // The visible options differ by leaf. `read` shows `--to` but not `--from` or
    // `--fill-missing`. `write` and `verify` show `--from` and `--fill-missing`, and only `verify`
    // adds `--json`.
    if (leaf.action == CliRequest::Action::kEepromRead) {
      AddOptions(*sub, typed,
                 {"--port", "--baud", "--data-bits", "--parity", "--stop-bits", "--flow",
                  "--timeout", "--range", "--to", "--format", "--data-dir"},
                 cli);
    } else if (leaf.action == CliRequest::Action::kEepromVerify) {
      // --json: the rows that differ for a script, instead of a line each.
      AddOptions(
          *sub, typed,
          {"--port", "--baud", "--data-bits", "--parity", "--stop-bits", "--flow", "--timeout",
           "--range", "--fill-missing", "--from", "--format", "--data-dir", "--json"},
          cli);
    } else {
      AddOptions(*sub, typed,
                 {"--port", "--baud", "--data-bits", "--parity", "--stop-bits", "--flow",
                  "--timeout", "--range", "--fill-missing", "--from", "--format", "--data-dir"},
                 cli);
    }
    leaves.emplace_back(sub, leaf.action);
  }
  CLI::App* convert = eeprom->add_subcommand("convert", cli.Text(CliText::kConvertDescription));
  convert->add_option(cli.Text(CliText::kInputName), file, cli.Text(CliText::kReadFile))
      ->type_name("");
  convert->add_option(cli.Text(CliText::kOutputName), output, cli.Text(CliText::kWrittenFile))
      ->type_name("");
  // `convert` and `show` are offline, so none of the serial-line options appear in their help.
  AddOptions(*convert, typed, {"--fill-missing", "--from", "--to", "--data-dir"}, cli);
  leaves.emplace_back(convert, CliRequest::Action::kEepromConvert);
  CLI::App* show = eeprom->add_subcommand("show", cli.Text(CliText::kShowDescription));
  show->add_option(cli.Text(CliText::kFileName), file, cli.Text(CliText::kEepromFile))
      ->type_name("");
  AddOptions(*show, typed, {"--json", "--from", "--format", "--data-dir"}, cli);
  leaves.emplace_back(show, CliRequest::Action::kEepromShow);
  CLI::App* send = app.add_subcommand("send", cli.Text(CliText::kSendDescription));
  send->add_option(cli.Text(CliText::kCommandName), command, cli.Text(CliText::kServiceLine))
      ->type_name("");
  AddOptions(*send, typed,
             {"--port", "--baud", "--data-bits", "--parity", "--stop-bits", "--flow", "--timeout",
              "--no-checksum", "--data-dir"},
             cli);
  leaves.emplace_back(send, CliRequest::Action::kSend);

  const CommandLine line = ReadCommandLine(app, arguments, cli);
  if (line.outcome == CommandLine::Outcome::kHelp) {
    // Help asked before any command is the whole tool's.
    if (ChosenSubcommand(app) != nullptr) result.help = line.text;
    result.request = request;
    return result;
  }
  if (line.outcome == CommandLine::Outcome::kRefused) {
    result.error = line.text;
    return result;
  }
  // The values are checked only once the syntax has been accepted, so a malformed line is refused
  // before any value is examined.
  if (const auto refusal = TakeValues(typed, request, cli)) {
    result.error = *refusal;
    return result;
  }
  const CLI::App* area = ChosenSubcommand(app);
  // No area word and no words left means nothing was asked, so the default `kHelp` request is
  // returned. Any stray word instead makes the line incomplete.
  if (area == nullptr) {
    if (app.remaining().empty()) {
      result.request = request;  // nothing asked: the help
    } else {
      result.error = cli.Text(CliText::kIncompleteCommand);
    }
    return result;
  }
  const CLI::App* chosen = ChosenSubcommand(*area);
  // "eeprom erase" is refused as an unknown eeprom command naming "erase". A bare "eeprom", or
  // "eeprom" followed only by an option, is refused as incomplete.
  if (area == eeprom && chosen == nullptr) {
    const std::vector<std::string> words = eeprom->remaining();
    result.error = !words.empty() && !words.front().starts_with("-")
                       ? cli.Format(CliText::kUnknownEepromCommand, {words.front()})
                       : cli.Text(CliText::kIncompleteCommand);
    return result;
  }
  // `send` has no commands below it, so the area itself is the leaf whose positional words are
  // checked.
  if (chosen == nullptr) chosen = area;
  // Every file or command named once, and no word more.
  bool complete = app.remaining(true).empty();
  for (const CLI::Option* word :
       chosen->get_options([](const CLI::Option* option) { return option->get_positional(); })) {
    complete = complete && word->count() == 1;
  }
  if (!complete) {
    result.error = cli.Text(CliText::kIncompleteCommand);
    return result;
  }
  request.action = std::find_if(leaves.begin(), leaves.end(), [chosen](const auto& leaf) {
                     return leaf.first == chosen;
                   })->second;
  request.file = file;
  request.output = output;
  request.command = command;
  // Every action except `convert` and `show` opens the serial line. The port has no default (it
  // starts empty), so it must be given with `--port`.
  const bool offline = request.action == CliRequest::Action::kEepromConvert ||
                       request.action == CliRequest::Action::kEepromShow;
  if (!offline && request.port.empty()) {
    result.error = cli.Text(CliText::kMissingPortDevice);
    return result;
  }
  result.request = request;
  return result;
}

}  // namespace atalaya
