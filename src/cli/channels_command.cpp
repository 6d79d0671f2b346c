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

const char kChannelsUsage[] =
    "uso:\n"
    "  atalaya-cli channels dump IMAGEN [--ram] [--tcs-section N] [--tpt-section N]\n"
    "                        [--format tsv|html|json] [--table channels|transponders]\n"
    "                        [--decimal ,|.]\n"
    "  atalaya-cli channels rebuild IMAGEN SALIDA [--tcs-section N] [--tpt-section N]\n"
    "                        [--channels ARCHIVO.tsv] [--transponders ARCHIVO.tsv]\n"
    "                        [--decimal ,|.]\n"
    "\n"
    "dump escribe en la salida estándar la tabla de canales (o la de transpondedores) de una\n"
    "imagen FLASH, o con --ram de una imagen RAM, en el texto de \"Guardar como...\" (tsv), en\n"
    "HTML o en JSON. N es un número de sección en hexadecimal (1D es la sección 1D0000) y\n"
    "elige la copia cuando la imagen tiene la tabla en varias secciones. El separador decimal\n"
    "de FREC es el del idioma del sistema salvo que se indique con --decimal.\n"
    "rebuild vuelve a escribir la lista en SALIDA; N es la sección de destino de cada tabla\n"
    "(por defecto, donde se encontró) y elige también la copia que se lee. Con --channels o\n"
    "--transponders, las filas de la tabla pasan a ser las del archivo, en el texto que escribe\n"
    "dump (editado, por ejemplo, en una hoja de cálculo); las filas que falten quedan vacías.\n"
    "El separador decimal de FREC en el archivo es el del idioma del sistema salvo que se\n"
    "indique con --decimal. Un archivo con un error no cambia nada: SALIDA no se escribe.\n";

namespace {

struct ChannelsRequest {
  enum class Action { kDump, kRebuild } action = Action::kDump;
  std::string image;
  std::string output;
  bool ram = false;
  std::optional<size_t> tcs_section;  // section number, as typed in hexadecimal
  std::optional<size_t> tpt_section;
  enum class Format { kTsv, kHtml, kJson } format = Format::kTsv;
  bool transponders = false;
  std::optional<char> decimal_separator;
  std::optional<std::string> channels_file;  // rebuild: rows that replace the tables' rows
  std::optional<std::string> transponders_file;
};

std::optional<size_t> SectionNumber(std::string_view text) {
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  }
  // Sections lie inside a flash image; four digits reach 4 GiB.
  if (upper.empty() || upper.size() > 4) return std::nullopt;
  const int64_t value = HexValue(upper);
  if (value < 0) return std::nullopt;
  return static_cast<size_t>(value);
}

// Turns the values typed into the request; the reason when one is refused.
struct TypedValues {
  std::optional<std::string> tcs_section, tpt_section, format, table, decimal;
};

std::optional<std::string> TakeValues(const TypedValues& typed, ChannelsRequest& request) {
  for (const auto& [value, section] : {std::pair{&typed.tcs_section, &request.tcs_section},
                                       std::pair{&typed.tpt_section, &request.tpt_section}}) {
    if (!*value) continue;
    *section = SectionNumber(**value);
    if (!*section) return "sección no válida: " + **value;
  }
  if (typed.format) {
    if (*typed.format == "tsv") {
      request.format = ChannelsRequest::Format::kTsv;
    } else if (*typed.format == "html") {
      request.format = ChannelsRequest::Format::kHtml;
    } else if (*typed.format == "json") {
      request.format = ChannelsRequest::Format::kJson;
    } else {
      return "formato no válido: " + *typed.format;
    }
  }
  if (typed.table) {
    if (*typed.table != "channels" && *typed.table != "transponders") {
      return "tabla no válida: " + *typed.table;
    }
    request.transponders = *typed.table == "transponders";
  }
  if (typed.decimal) {
    if (*typed.decimal != "," && *typed.decimal != ".") {
      return "separador decimal no válido: " + *typed.decimal;
    }
    request.decimal_separator = (*typed.decimal)[0];
  }
  return std::nullopt;
}

// The options of a dump; hidden on a rebuild, which refuses them by name.
void AddDumpOptions(CLI::App& app, TypedValues& typed, bool& ram) {
  app.add_flag("--ram", ram, "la imagen es de RAM, no de FLASH");
  AddValue(app, "--format", typed.format, "tsv|html|json", "formato de salida (por defecto tsv)");
  AddValue(app, "--table", typed.table, "channels|transponders",
           "tabla escrita (por defecto channels)");
}

// The command line, or the reason it is refused; `help` the help asked for instead.
std::optional<ChannelsRequest> ParseRequest(const std::vector<std::string>& arguments,
                                            std::string& why, std::string& help) {
  ChannelsRequest request;
  TypedValues typed;
  std::string data_dir;
  std::string image, output;
  CLI::App app("", "atalaya-cli channels");
  PrepareCommandLine(app, "La lista de canales de un archivo de imagen, sin decodificador.");
  AddValue(app, "--data-dir", data_dir, "CARPETA", "carpeta de datos");
  app.fallthrough();
  CLI::App* dump = app.add_subcommand("dump", "escribe una tabla de IMAGEN en la salida estándar");
  CLI::App* rebuild =
      app.add_subcommand("rebuild", "vuelve a escribir la lista de IMAGEN en SALIDA");
  dump->add_option("IMAGEN", image, "imagen FLASH, o RAM con --ram")->type_name("");
  rebuild->add_option("IMAGEN", image, "imagen FLASH")->type_name("");
  rebuild->add_option("SALIDA", output, "archivo escrito")->type_name("");
  for (CLI::App* sub : {dump, rebuild}) {
    AddValue(*sub, "--tcs-section", typed.tcs_section, "N",
             "sección de la tabla de canales, en hexadecimal (1D es 1D0000)");
    AddValue(*sub, "--tpt-section", typed.tpt_section, "N",
             "sección de la tabla de transpondedores, en hexadecimal");
  }
  AddDumpOptions(*dump, typed, request.ram);
  AddDumpOptions(*rebuild, typed, request.ram);
  for (const char* name : {"--ram", "--format", "--table"}) rebuild->get_option(name)->group("");
  // A rebuild reads FREC from its TSV files, so it takes the separator a dump wrote them with.
  AddValue(*dump, "--decimal", typed.decimal, ",|.",
           "separador decimal de FREC (por defecto, el del idioma del sistema)");
  AddValue(*rebuild, "--decimal", typed.decimal, ",|.",
           "separador decimal de FREC en los archivos TSV (por defecto, el del idioma del "
           "sistema)");
  AddValue(*rebuild, "--channels", request.channels_file, "ARCHIVO.tsv",
           "filas de la tabla de canales, en el texto que escribe dump");
  AddValue(*rebuild, "--transponders", request.transponders_file, "ARCHIVO.tsv",
           "filas de la tabla de transpondedores, en el texto que escribe dump");

  const auto refuse = [&why](std::string reason) {
    why = std::move(reason);
    return std::nullopt;
  };
  const AreaLine line = ReadAreaLine(app, arguments, "dump o rebuild");
  if (line.outcome == AreaLine::Outcome::kHelp) {
    help = line.text;
    return std::nullopt;
  }
  if (line.outcome == AreaLine::Outcome::kRefused) return refuse(line.text);
  if (const auto refusal = TakeValues(typed, request)) return refuse(*refusal);
  const CLI::App* chosen = line.chosen;
  const std::vector<std::string>& rest = line.rest;
  if (chosen == dump) {
    if (dump->count("IMAGEN") != 1 || !rest.empty()) {
      return refuse("dump necesita exactamente una imagen");
    }
    request.image = image;
    if (request.ram && (request.tcs_section || request.tpt_section)) {
      return refuse("una imagen RAM no tiene secciones");
    }
    return request;
  }
  if (rebuild->count("SALIDA") != 1 || !rest.empty()) {
    return refuse("rebuild necesita una imagen y un archivo de salida");
  }
  const bool dump_only =
      request.ram || request.format != ChannelsRequest::Format::kTsv || request.transponders;
  if (dump_only) {
    return refuse(
        "rebuild solo admite --tcs-section, --tpt-section, --channels, --transponders y "
        "--decimal");
  }
  request.action = ChannelsRequest::Action::kRebuild;
  request.image = image;
  request.output = output;
  return request;
}

std::string SectionName(size_t section) {
  char text[16];
  std::snprintf(text, sizeof text, "%02zX", section);
  return text;
}

// Answers the section chooser with the sections given on the command line.
class CommandLineChooser : public CliOperator {
 public:
  explicit CommandLineChooser(const SectionChoice& choice) : choice_(choice) {}

  std::optional<size_t> ChooseSection(const std::vector<SectionRow>& rows) override {
    return ChosenSectionRow(rows, choice_);
  }

 private:
  SectionChoice choice_;
};

// Says what is missing from the sections chosen, listing the copies of tables still to be
// chosen; true when nothing is.
bool ChoicesComplete(std::string_view image, const SectionChoice& choice, bool required,
                     const TextTable& texts, Operator& user) {
  const std::array<TableChoice, 2> tables = CheckSectionChoice(image, choice, required);
  if (ChoiceComplete(tables)) return true;
  std::string missing;  // sections named that hold no copy
  std::string listing;  // the copies of tables still to be chosen
  for (const TableChoice& table : tables) {
    const bool channels = table.marker == kChannelMarker;
    const std::optional<size_t>& chosen = channels ? choice.tcs : choice.tpt;
    const std::string option = channels ? "--tcs-section" : "--tpt-section";
    if (table.named_section_empty) {
      missing += "No hay ninguna tabla " + std::string(table.marker) + " en la sección " +
                 SectionName(*chosen) + ".\n";
    }
    if (!table.needs_choice) continue;
    listing += "La tabla " + std::string(table.marker) + " está en " +
               std::to_string(table.copies.size()) + " secciones; elija una con " + option +
               " N.\n";
    listing += "  " + texts.Text(text_key::kSectionColumn) + "  " +
               texts.Text(text_key::kContentColumn) + "\n";
    for (const size_t copy : table.copies) {
      char row[48];
      std::snprintf(row, sizeof row, "  %06zX   %.*s   (%s %s)\n", copy,
                    static_cast<int>(table.marker.size()), table.marker.data(), option.c_str(),
                    SectionName(SectionNumberOf(copy)).c_str());
      listing += row;
    }
  }
  if (!listing.empty()) listing = texts.Text(text_key::kChooseSection) + "\n" + listing;
  std::string message = missing + listing;
  message.pop_back();  // the operator ends the message itself
  user.ShowError(message);
  return false;
}

bool ReadImage(const std::string& path, std::string& bytes, const TextTable& texts,
               Operator& user) {
  std::optional<std::string> file = ReadFileOrSay(path, kMemoryImageLimit, texts, user);
  if (!file) return false;
  bytes = std::move(*file);
  return true;
}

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
  if (const std::optional<TableImportError> error = import(*tsv)) {
    user.ShowError(TableImportErrorText(*error, path));
    return false;
  }
  return true;
}

int Rebuild(const ChannelsRequest& request, const TextTable& texts, Settings& settings,
            std::string& image, ChannelList& list, Operator& user) {
  const LoadResult result = list.LoadFlashList(image, false);
  if (result != LoadResult::kLoaded) {
    if (const std::optional<int> key = LoadFailureTextKey(result)) user.ShowError(texts.Text(*key));
    return kExitFailed;
  }
  // Loading chose the sections where the tables were found; the options move them.
  if (request.tcs_section) settings.tcs = static_cast<int>(*request.tcs_section);
  if (request.tpt_section) settings.tpt = static_cast<int>(*request.tpt_section);
  if ((request.tcs_section || request.tpt_section) && settings.tcs == settings.tpt) {
    user.ShowError("Las tablas TCS y TPT no pueden estar en la misma sección (" +
                   SectionName(static_cast<size_t>(settings.tcs)) + ").");
    return kExitUsage;
  }
  // A table moved beyond the end of the image would be lost with every copy wiped.
  for (const std::optional<size_t>& section : {request.tcs_section, request.tpt_section}) {
    if (section && *section * kSectionSize + kTableHeadSize > image.size()) {
      user.ShowError("La sección " + SectionName(*section) + " queda fuera de la imagen.");
      return kExitFailed;
    }
  }
  // The rows of the files replace the loaded ones; a file refused leaves SALIDA unwritten.
  if (request.channels_file &&
      !ImportFile(*request.channels_file, texts, user, [&](std::string_view tsv) {
        return ImportChannelRows(tsv, settings, list.channels());
      })) {
    return kExitFailed;
  }
  if (request.transponders_file &&
      !ImportFile(*request.transponders_file, texts, user, [&](std::string_view tsv) {
        return ImportTransponderRows(tsv, settings, list.decimal_separator(), list.transponders());
      })) {
    return kExitFailed;
  }
  const ListFileWriter write = [](const std::string& path, const std::string& bytes) {
    return WriteFileAtomically(path, bytes);
  };
  return list.SaveListFile(request.output, image, write) ? 0 : kExitFailed;
}

}  // namespace

char LocaleDecimalSeparator() {
  // A locale object of its own: the process's numeric locale stays "C" for every other
  // conversion, and no other thread sees a change.
  const locale_t locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return '.';
  const char* radix = nl_langinfo_l(RADIXCHAR, locale);
  const char separator = radix != nullptr && radix[0] != '\0' && radix[1] == '\0' ? radix[0] : '.';
  freelocale(locale);
  return separator;
}

int RunChannelsCommand(const std::vector<std::string>& arguments, const TextTable& texts,
                       const Settings& settings) {
  std::string why;
  std::string help;
  const std::optional<ChannelsRequest> request = ParseRequest(arguments, why, help);
  if (!help.empty()) {
    std::fputs(help.c_str(), stdout);
    return 0;
  }
  if (!request) {
    std::fprintf(stderr, "atalaya-cli channels: %s\n\n%s", why.c_str(), kChannelsUsage);
    return kExitUsage;
  }
  const SectionChoice choice{request->tcs_section, request->tpt_section};
  CommandLineChooser user(choice);
  std::string image;
  if (!ReadImage(request->image, image, texts, user)) return kExitFailed;
  const bool rebuild = request->action == ChannelsRequest::Action::kRebuild;
  if (!request->ram && !ChoicesComplete(image, choice, !rebuild, texts, user)) {
    return kExitFailed;
  }
  Settings list_settings = settings;  // loading records the sections it found
  ChannelList list(list_settings, texts, user,
                   request->decimal_separator.value_or(LocaleDecimalSeparator()));
  return rebuild ? Rebuild(*request, texts, list_settings, image, list, user)
                 : Dump(*request, texts, image, list, user);
}

}  // namespace atalaya
