/*
 * Runs the channels command: `dump` prints the channel or transponder table of a flash image (or
 * the channels of a RAM list) as TSV, HTML or JSON, and `rebuild` replaces table rows from TSV
 * files and writes a new list file. RunChannelsCommand drives everything: ParseRequest builds a
 * ChannelsRequest from the arguments, the image is read, ChoicesComplete makes sure every table
 * with several copies has a section named, and a ChannelList is made for Dump or Rebuild.
 * CommandLineChooser answers the list's section question from --tcs-section and --tpt-section. The
 * list works on a copy of the settings, which loading updates and Rebuild then edits.
 */
#include "cli/channels_command.h"

#include <langinfo.h>
#include <locale.h>

#include <array>
#include <cstdio>
#include <functional>
#include <optional>
#include <string_view>

#include "cli/command_line.h"
#include "cli/command_table.h"
#include "cli/terminal_sinks.h"
#include "core/channels/channel_list.h"
#include "core/channels/section_choice.h"
#include "core/channels/table_export.h"
#include "core/channels/table_import.h"
#include "core/config/settings.h"
#include "core/config/text_keys.h"
#include "core/config/text_table.h"
#include "core/eeprom/hex_value.h"
#include "core/shell/file_limits.h"
#include "platform/files/file_io.h"

namespace atalaya {

namespace {

// Defaults describe a plain dump: the channel table of a flash image as TSV, with no sections
// forced.
struct ChannelsRequest {
  enum class Action { kDump, kRebuild } action = Action::kDump;
  std::string image;
  std::string output;
  bool ram = false;
  std::optional<size_t> tcs_section;  // section number, as typed in hexadecimal
  std::optional<size_t> tpt_section;
  enum class Format { kTsv, kHtml, kJson } format = Format::kTsv;
  bool transponders = false;
  // When empty, RunChannelsCommand falls back to the separator of the user's numeric locale.
  std::optional<char> decimal_separator;
  std::optional<std::string> channels_file;  // rebuild: rows that replace the tables' rows
  std::optional<std::string> transponders_file;
};

// Accepts an optional 0x prefix and one to four hex digits in either case, e.g. "0x1d" becomes
// "1D" and then 29; "12345" or "" give no value.
std::optional<size_t> SectionNumber(std::string_view text) {
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  }
  // Sections lie inside a flash image; four digits reach 4 GiB.
  if (upper.empty() || upper.size() > 4) return std::nullopt;
  // A negative result from HexValue is taken as text that is not hexadecimal.
  const int64_t value = HexValue(upper);
  if (value < 0) return std::nullopt;
  return static_cast<size_t>(value);
}

// Turns the values typed into the request; the reason when one is refused.
struct TypedValues {
  // Options are kept as typed text until parsing ends, so TakeValues can check them together and
  // quote the refused value back.
  std::optional<std::string> tcs_section, tpt_section, format, table, decimal;
  bool json = false;  // --json: --format json, for scripts
};

// Checks in a fixed order and returns the message for the first refusal; the request may be partly
// filled by then, but a refused request is discarded. --json together with --format json is
// accepted, while --json --format html is refused.
std::optional<std::string> TakeValues(const TypedValues& typed, ChannelsRequest& request,
                                      const CliTexts& cli) {
  // Pairs each section option's text with the request field it fills, so both get the same parsing
  // and the same message.
  for (const auto& [value, section] : {std::pair{&typed.tcs_section, &request.tcs_section},
                                       std::pair{&typed.tpt_section, &request.tpt_section}}) {
    if (!*value) continue;
    *section = SectionNumber(**value);
    if (!*section) return cli.Format(CliText::kBadSection, {**value});
  }
  if (typed.json && typed.format && *typed.format != "json") {
    return cli.Format(CliText::kJsonWithOtherFormat, {*typed.format});
  }
  if (typed.json) request.format = ChannelsRequest::Format::kJson;
  if (typed.format) {
    if (*typed.format == "tsv") {
      request.format = ChannelsRequest::Format::kTsv;
    } else if (*typed.format == "html") {
      request.format = ChannelsRequest::Format::kHtml;
    } else if (*typed.format == "json") {
      request.format = ChannelsRequest::Format::kJson;
    } else {
      return cli.Format(CliText::kBadFormat, {*typed.format});
    }
  }
  if (typed.table) {
    if (*typed.table != "channels" && *typed.table != "transponders") {
      return cli.Format(CliText::kBadTable, {*typed.table});
    }
    request.transponders = *typed.table == "transponders";
  }
  if (typed.decimal) {
    if (*typed.decimal != "," && *typed.decimal != ".") {
      return cli.Format(CliText::kBadDecimal, {*typed.decimal});
    }
    // The check above leaves exactly one character, so [0] is the whole value.
    request.decimal_separator = (*typed.decimal)[0];
  }
  return std::nullopt;
}

// The options of a dump; hidden on a rebuild, which refuses them by name.
void AddDumpOptions(CLI::App& app, TypedValues& typed, bool& ram, const CliTexts& cli) {
  app.add_flag("--ram", ram, cli.Text(CliText::kRamOption));
  AddValue(app, "--format", typed.format, "tsv|html|json", cli.Text(CliText::kOutputFormatOption));
  app.add_flag("--json", typed.json, cli.Text(CliText::kJsonDumpOption));
  AddValue(app, "--table", typed.table, "channels|transponders", cli.Text(CliText::kTableOption));
}

// The command line, or the reason it is refused; `help` the help asked for instead.
std::optional<ChannelsRequest> ParseRequest(const std::vector<std::string>& arguments,
                                            std::string& why, std::string& help,
                                            const CliTexts& cli) {
  ChannelsRequest request;
  TypedValues typed;
  std::string data_dir;
  std::string image, output;
  CLI::App app("", "atalaya-cli channels");
  PrepareCommandLine(app, cli.Text(CliText::kChannelsDescription), cli);
  AddValue(app, "--data-dir", data_dir, cli.Text(CliText::kFolderName),
           cli.Text(CliText::kDataDirOption));
  // Lets the top-level --data-dir still be matched after a subcommand name.
  app.fallthrough();
  CLI::App* dump = app.add_subcommand("dump", cli.Text(CliText::kDumpDescription));
  CLI::App* rebuild = app.add_subcommand("rebuild", cli.Text(CliText::kRebuildDescription));
  const std::string image_name = cli.Text(CliText::kImageName);
  // An empty type name keeps the positional's type out of the help text.
  CLI::Option* dump_image =
      dump->add_option(image_name, image, cli.Text(CliText::kDumpImage))->type_name("");
  rebuild->add_option(image_name, image, cli.Text(CliText::kRebuildImage))->type_name("");
  CLI::Option* rebuild_output =
      rebuild->add_option(cli.Text(CliText::kOutputName), output, cli.Text(CliText::kWrittenFile))
          ->type_name("");
  for (CLI::App* sub : {dump, rebuild}) {
    AddValue(*sub, "--tcs-section", typed.tcs_section, "N", cli.Text(CliText::kTcsSectionOption));
    AddValue(*sub, "--tpt-section", typed.tpt_section, "N", cli.Text(CliText::kTptSectionOption));
  }
  AddDumpOptions(*dump, typed, request.ram, cli);
  // Rebuild gets the dump options too, only so it can parse them and refuse them by name; the loop
  // below hides them from its help.
  AddDumpOptions(*rebuild, typed, request.ram, cli);
  for (const char* name : {"--ram", "--format", "--json", "--table"}) {
    rebuild->get_option(name)->group("");
  }
  // A rebuild reads FREC from its TSV files, so it takes the separator a dump wrote them with.
  AddValue(*dump, "--decimal", typed.decimal, ",|.", cli.Text(CliText::kDumpDecimalOption));
  // Both subcommands write into the same typed.decimal, so TakeValues checks it once whichever was
  // chosen.
  AddValue(*rebuild, "--decimal", typed.decimal, ",|.", cli.Text(CliText::kRebuildDecimalOption));
  const std::string tsv_file = cli.Text(CliText::kTsvFileName);
  AddValue(*rebuild, "--channels", request.channels_file, tsv_file,
           cli.Text(CliText::kChannelsFileOption));
  AddValue(*rebuild, "--transponders", request.transponders_file, tsv_file,
           cli.Text(CliText::kTranspondersFileOption));

  // Fills `why` and yields an empty request, so each refusal below is a single return.
  const auto refuse = [&why, &cli](CliText reason) {
    why = cli.Text(reason);
    return std::nullopt;
  };
  const AreaLine line = ReadAreaLine(app, arguments, cli.Text(CliText::kChannelsSubcommands), cli);
  if (line.outcome == AreaLine::Outcome::kHelp) {
    help = line.text;
    return std::nullopt;
  }
  if (line.outcome == AreaLine::Outcome::kRefused) {
    why = line.text;
    return std::nullopt;
  }
  // Typed values are checked before the subcommand's positionals, so a bad value is reported even
  // when the image is missing too.
  if (auto refusal = TakeValues(typed, request, cli)) {
    why = std::move(*refusal);
    return std::nullopt;
  }
  const CLI::App* chosen = line.chosen;
  const std::vector<std::string>& rest = line.rest;
  if (chosen == dump) {
    // A dump needs exactly one image and nothing left over.
    if (dump_image->count() != 1 || !rest.empty()) return refuse(CliText::kDumpNeedsImage);
    request.image = image;
    // A RAM list holds bare channel records, so section options have nothing to act on.
    if (request.ram && (request.tcs_section || request.tpt_section)) {
      return refuse(CliText::kRamHasNoSections);
    }
    return request;
  }
  if (rebuild_output->count() != 1 || !rest.empty()) return refuse(CliText::kRebuildNeedsFiles);
  // Dump-only options are detected by differing from the defaults, so an explicit --format tsv is
  // let through on a rebuild.
  const bool dump_only =
      request.ram || request.format != ChannelsRequest::Format::kTsv || request.transponders;
  if (dump_only) return refuse(CliText::kRebuildOptionsOnly);
  request.action = ChannelsRequest::Action::kRebuild;
  request.image = image;
  request.output = output;
  return request;
}

// At least two uppercase hex digits: 29 gives "1D", 0x123 gives "123".
std::string SectionName(size_t section) {
  char text[16];
  std::snprintf(text, sizeof text, "%02zX", section);
  return text;
}

// Answers the section chooser with the sections given on the command line.
class CommandLineChooser : public CliOperator {
 public:
  CommandLineChooser(const SectionChoice& choice, const CliTexts& cli)
      : CliOperator(cli), choice_(choice) {}

  // The sections are already fixed when the list asks, so no prompt is shown.
  std::optional<size_t> ChooseSection(const std::vector<SectionRow>& rows) override {
    return ChosenSectionRow(rows, choice_);
  }

 private:
  SectionChoice choice_;
};

// Says what is missing from the sections chosen, listing the copies of tables still to be
// chosen; true when nothing is.
bool ChoicesComplete(std::string_view image, const SectionChoice& choice, bool required,
                     const TextTable& texts, const CliTexts& cli, Operator& user) {
  // `required` is true for a dump and false for a rebuild, which may leave copies unchosen.
  const std::array<TableChoice, 2> tables = CheckSectionChoice(image, choice, required);
  if (ChoiceComplete(tables)) return true;
  std::string missing;  // sections named that hold no copy
  std::string listing;  // the copies of tables still to be chosen
  for (const TableChoice& table : tables) {
    // Each entry is told apart by its marker; anything not the channel marker goes with the
    // transponder option.
    const bool channels = table.marker == kChannelMarker;
    const std::optional<size_t>& chosen = channels ? choice.tcs : choice.tpt;
    const std::string option = channels ? "--tcs-section" : "--tpt-section";
    if (table.named_section_empty) {
      missing +=
          cli.Format(CliText::kNoTableInSection, {table.marker, SectionName(*chosen)}) + "\n";
    }
    if (!table.needs_choice) continue;
    listing += cli.Format(CliText::kTableInSections,
                          {table.marker, std::to_string(table.copies.size()), option}) +
               "\n";
    listing += "  " + texts.Text(text_key::kSectionColumn) + "  " +
               texts.Text(text_key::kContentColumn) + "\n";
    // One line per copy: its offset in six hex digits, the marker, and the exact option with the
    // section number that would pick that copy.
    for (const size_t copy : table.copies) {
      char row[48];
      std::snprintf(row, sizeof row, "  %06zX   %.*s   (%s %s)\n", copy,
                    static_cast<int>(table.marker.size()), table.marker.data(), option.c_str(),
                    SectionName(SectionNumberOf(copy)).c_str());
      listing += row;
    }
  }
  // The heading is added only when some table still needs a choice, not for empty named sections
  // alone.
  if (!listing.empty()) listing = texts.Text(text_key::kChooseSection) + "\n" + listing;
  std::string message = missing + listing;
  message.pop_back();  // the operator ends the message itself
  user.ShowError(message);
  return false;
}

bool ReadImage(const std::string& path, std::string& bytes, const TextTable& texts,
               Operator& user) {
  // On failure ReadFileOrSay has already told the user, so the caller only returns.
  std::optional<std::string> file = ReadFileOrSay(path, kMemoryImageLimit, texts, user);
  if (!file) return false;
  bytes = std::move(*file);
  return true;
}

// A RAM list is loaded without a result to check; a flash list must load fully or the command
// fails before anything is printed. The exit status is 0 only when stdout is flushed without
// error.
int Dump(const ChannelsRequest& request, const TextTable& texts, std::string_view image,
         ChannelList& list, Operator& user) {
  if (request.ram) {
    if (request.transponders) {
      user.ShowError(texts.Text(text_key::kRamListHasNoTransponders));
      return kExitFailed;
    }
    list.LoadRamList(image);
  } else {
    const LoadResult result = list.LoadFlashList(image, false);
    if (result != LoadResult::kLoaded) {
      // A result with no text key fails without a message from here.
      if (const std::optional<int> key = LoadFailureTextKey(result))
        user.ShowError(texts.Text(*key));
      return kExitFailed;
    }
  }
  std::string text;
  switch (request.format) {
    case ChannelsRequest::Format::kTsv:
      text = request.transponders ? TableText(list.transponders()) : TableText(list.channels());
      break;
    case ChannelsRequest::Format::kHtml:
      text = request.transponders
                 ? TableHtml(list.transponders(), texts.Text(text_key::kTransponderTableTab))
                 : TableHtml(list.channels(), texts.Text(text_key::kChannelTableTab));
      break;
    case ChannelsRequest::Format::kJson:
      text = request.transponders ? TableJson(list.transponders()) : TableJson(list.channels());
      break;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  // Checking the flush catches a write error (a closed pipe, a full disk) that fwrite alone could
  // leave unreported.
  return std::fflush(stdout) == 0 ? 0 : kExitFailed;
}

// Reads a TSV file and hands it to `import`; false, the user told why, when the file cannot be
// read or is refused.
bool ImportFile(
    const std::string& path, const TextTable& texts, Operator& user,
    const std::function<std::optional<TableImportError>(std::string_view tsv)>& import) {
  // A table's text is far smaller than an image; the same limit keeps a wrong file out.
  const std::optional<std::string> tsv = ReadFileOrSay(path, kMemoryImageLimit, texts, user);
  if (!tsv) return false;
  // A returned error means the rows were refused; its text names the file.
  if (const std::optional<TableImportError> error = import(*tsv)) {
    user.ShowError(TableImportErrorText(*error, path));
    return false;
  }
  return true;
}

// Steps run in order: load, move the sections, check them against each other and the image, import
// channels, import transponders, then write. Any failure before the last step returns without
// writing the output file.
int Rebuild(const ChannelsRequest& request, const TextTable& texts, const CliTexts& cli,
            Settings& settings, std::string& image, ChannelList& list, Operator& user) {
  const LoadResult result = list.LoadFlashList(image, false);
  if (result != LoadResult::kLoaded) {
    if (const std::optional<int> key = LoadFailureTextKey(result)) user.ShowError(texts.Text(*key));
    return kExitFailed;
  }
  // Loading chose the sections where the tables were found; the options move them.
  if (request.tcs_section) settings.tcs = static_cast<int>(*request.tcs_section);
  if (request.tpt_section) settings.tpt = static_cast<int>(*request.tpt_section);
  // Checked only when an option was given: with TPT in 1C, --tcs-section 1C is refused as a usage
  // error.
  if ((request.tcs_section || request.tpt_section) && settings.tcs == settings.tpt) {
    user.ShowError(
        cli.Format(CliText::kSameSection, {SectionName(static_cast<size_t>(settings.tcs))}));
    return kExitUsage;
  }
  // A table moved beyond the end of the image would be lost with every copy wiped.
  for (const std::optional<size_t>& section : {request.tcs_section, request.tpt_section}) {
    // The table's head must fit inside the image when placed at the start of the section: section
    // × kSectionSize + kTableHeadSize ≤ image size.
    if (section && *section * kSectionSize + kTableHeadSize > image.size()) {
      user.ShowError(cli.Format(CliText::kSectionOutsideImage, {SectionName(*section)}));
      return kExitFailed;
    }
  }
  // The rows of the files replace the loaded ones; a file refused leaves SALIDA unwritten.
  if (request.channels_file &&
      !ImportFile(*request.channels_file, texts, user, [&](std::string_view tsv) {
        // Uses the settings after the section options were applied.
        return ImportChannelRows(tsv, settings, list.channels());
      })) {
    return kExitFailed;
  }
  if (request.transponders_file &&
      !ImportFile(*request.transponders_file, texts, user, [&](std::string_view tsv) {
        // Transponder frequencies are read with the same separator the list was built with, so TSV
        // files from a dump with that separator read back unchanged.
        return ImportTransponderRows(tsv, settings, list.decimal_separator(), list.transponders());
      })) {
    return kExitFailed;
  }
  // The output is written through WriteFileAtomically rather than in place.
  const ListFileWriter write = [](const std::string& path, const std::string& bytes) {
    return WriteFileAtomically(path, bytes);
  };
  return list.SaveListFile(request.output, image, write) ? 0 : kExitFailed;
}

}  // namespace

// Returns the single-character radix of the environment's numeric locale; it falls back to '.'
// when the locale cannot be made or its radix is empty or longer than one byte.
char LocaleDecimalSeparator() {
  // A locale object of its own: the process's numeric locale stays "C" for every other
  // conversion, and no other thread sees a change.
  const locale_t locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return '.';
  const char* radix = nl_langinfo_l(RADIXCHAR, locale);
  const char separator = radix != nullptr && radix[0] != '\0' && radix[1] == '\0' ? radix[0] : '.';
  // The radix string belongs to the locale, so the character is copied out before the locale is
  // freed.
  freelocale(locale);
  return separator;
}

int RunChannelsCommand(const std::vector<std::string>& arguments, const TextTable& texts,
                       const Settings& settings) {
  std::string why;
  std::string help;
  // Messages of the command line itself follow the language chosen in the settings.
  const CliTexts cli(CliLanguageOf(settings));
  const std::optional<ChannelsRequest> request = ParseRequest(arguments, why, help, cli);
  // A request for help prints it and succeeds, whatever else was typed.
  if (!help.empty()) {
    std::fputs(help.c_str(), stdout);
    return 0;
  }
  if (!request) {
    // The reason comes first, then the command's usage text.
    std::fprintf(stderr, "atalaya-cli channels: %s\n\n%s", why.c_str(),
                 cli.Usage(CliUsage::kChannels).c_str());
    return kExitUsage;
  }
  const SectionChoice choice{request->tcs_section, request->tpt_section};
  CommandLineChooser user(choice, cli);
  std::string image;
  if (!ReadImage(request->image, image, texts, user)) return kExitFailed;
  const bool rebuild = request->action == ChannelsRequest::Action::kRebuild;
  // Only flash images have sections to choose; a rebuild passes false, so it may leave copies
  // unchosen.
  if (!request->ram && !ChoicesComplete(image, choice, !rebuild, texts, cli, user)) {
    return kExitFailed;
  }
  // A copy, so the caller's settings stay unchanged by what loading and the section options do.
  Settings list_settings = settings;  // loading records the sections it found
  ChannelList list(list_settings, texts, user,
                   request->decimal_separator.value_or(LocaleDecimalSeparator()));
  return rebuild ? Rebuild(*request, texts, cli, list_settings, image, list, user)
                 : Dump(*request, texts, image, list, user);
}

}  // namespace atalaya
