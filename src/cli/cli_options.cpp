#include "cli/cli_options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <tuple>

#include "cli/command_line.h"

namespace atalaya {

const char kCliUsage[] =
    "uso:\n"
    "  atalaya-cli eeprom read   --port DISPOSITIVO [--range all|low|row:N] SALIDA\n"
    "  atalaya-cli eeprom write  --port DISPOSITIVO [--range all|low|row:N]\n"
    "                            [--fill-missing XX] ENTRADA\n"
    "  atalaya-cli eeprom verify --port DISPOSITIVO [--range all|low|row:N]\n"
    "                            [--fill-missing XX] [--json] ENTRADA\n"
    "  atalaya-cli eeprom convert ENTRADA SALIDA [--from FORMATO] [--to FORMATO]\n"
    "                            [--fill-missing XX]\n"
    "  atalaya-cli eeprom show ARCHIVO [--json]\n"
    "  atalaya-cli send --port DISPOSITIVO [--no-checksum] COMANDO\n"
    "  atalaya-cli --version\n"
    "\n"
    "opciones del puerto serie (por defecto 9600 baudios, 7 bits, impar, 1 bit de parada,\n"
    "control de flujo por software):\n"
    "  --baud N  --data-bits 6|7|8  --parity none|even|odd|mark|space\n"
    "  --stop-bits 1|2  --flow none|software|hardware\n"
    "otras:\n"
    "  --data-dir CARPETA   carpeta de datos (por defecto INIs/ junto al programa)\n"
    "  --timeout MS         espera de cada respuesta (por defecto 15000)\n"
    "\n"
    "Formatos de archivo (FORMATO): own (texto de Atalaya, %EE=...), znb (texto ZNB4720),\n"
    "raw (binario de 2048 bytes). Sin --from/--to (o --format en read, write y verify) se\n"
    "deduce del contenido y de la extensión: .bin es raw y .txt es own.\n"
    "La fila N de --range row:N es la fila de la EEPROM, de 0 a 127; al leer parte de la\n"
    "EEPROM, las filas no leídas quedan a FF.\n"
    "write, verify y convert usan solo las filas que da el archivo: uno al que le falta\n"
    "alguna fila del rango (convert: de toda la EEPROM) se rechaza sin enviar nada, salvo\n"
    "con --fill-missing XX, que toma esas filas como bytes XX (por ejemplo FF). Un archivo\n"
    "sin ninguna fila válida del rango se rechaza siempre.\n";

namespace {

std::optional<int> Number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Two hexadecimal digits, in either case: an option is typed, not read from a file.
std::optional<uint8_t> HexByte(std::string_view text) {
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

constexpr std::array<std::string_view, 5> kParityNames = {"none", "even", "odd", "mark", "space"};
constexpr std::array<std::string_view, 3> kFlowNames = {"none", "software", "hardware"};
constexpr std::array<std::string_view, 3> kFormatNames = {"own", "znb", "raw"};

// The option values as typed; checked once the words are read, so each refusal names the value.
struct TypedOptions {
  std::optional<std::string> port, data_dir, range, from, to, format, fill_missing, timeout, baud,
      data_bits, parity, stop_bits, flow;
  bool json = false;
  bool no_checksum = false;
};

// Every option of the EEPROM and send commands, in the order their help lists them.
struct OptionEntry {
  const char* name;
  std::optional<std::string> TypedOptions::*value;  // null for a flag
  bool TypedOptions::*flag;
  const char* value_name;
  const char* description;
};

constexpr OptionEntry kOptions[] = {
    {"--port", &TypedOptions::port, nullptr, "DISPOSITIVO", "puerto serie del decodificador"},
    {"--baud", &TypedOptions::baud, nullptr, "N", "baudios (por defecto 9600)"},
    {"--data-bits", &TypedOptions::data_bits, nullptr, "6|7|8", "bits de datos (por defecto 7)"},
    {"--parity", &TypedOptions::parity, nullptr, "none|even|odd|mark|space",
     "paridad (por defecto odd)"},
    {"--stop-bits", &TypedOptions::stop_bits, nullptr, "1|2", "bits de parada (por defecto 1)"},
    {"--flow", &TypedOptions::flow, nullptr, "none|software|hardware",
     "control de flujo (por defecto software)"},
    {"--timeout", &TypedOptions::timeout, nullptr, "MS",
     "espera de cada respuesta (por defecto 15000)"},
    {"--range", &TypedOptions::range, nullptr, "all|low|row:N",
     "filas de la EEPROM (por defecto all; N de 0 a 127)"},
    {"--fill-missing", &TypedOptions::fill_missing, nullptr, "XX",
     "toma las filas que le faltan al archivo como bytes XX"},
    {"--from", &TypedOptions::from, nullptr, "FORMATO",
     "formato del archivo leído: own, znb o raw"},
    {"--to", &TypedOptions::to, nullptr, "FORMATO", "formato del archivo escrito: own, znb o raw"},
    {"--format", &TypedOptions::format, nullptr, "FORMATO", "formato del archivo: own, znb o raw"},
    {"--json", nullptr, &TypedOptions::json, "", "en JSON"},
    {"--no-checksum", nullptr, &TypedOptions::no_checksum, "", "sin la suma de comprobación"},
    {"--data-dir", &TypedOptions::data_dir, nullptr, "CARPETA", "carpeta de datos"},
};

// Adds every option to a command; those it does not use stay out of its help. They were always
// taken, and passed over, by every command, and scripts may still give them.
void AddOptions(CLI::App& app, TypedOptions& typed, std::initializer_list<std::string_view> used) {
  for (const OptionEntry& entry : kOptions) {
    CLI::Option* option =
        entry.value != nullptr
            ? AddValue(app, entry.name, typed.*entry.value, entry.value_name, entry.description)
            : app.add_flag(entry.name, typed.*entry.flag, entry.description);
    if (std::find(used.begin(), used.end(), entry.name) == used.end()) option->group("");
  }
}

// Turns the values typed into the request; the reason when one is refused.
std::optional<std::string> TakeValues(const TypedOptions& typed, CliRequest& request) {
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
      return "rango desconocido: " + value + " (all, low o row:0 … row:127)";
    }
  }
  // --format names both; --from and --to, given too, name their side.
  for (const auto& [value, from, to] :
       {std::tuple{&typed.format, true, true}, std::tuple{&typed.from, true, false},
        std::tuple{&typed.to, false, true}}) {
    if (!*value) continue;
    const auto position = PositionOf(kFormatNames, **value);
    if (!position) return "formato desconocido: " + **value + " (own, znb o raw)";
    const auto format = static_cast<EepromFileFormat>(*position);
    if (from) request.from = format;
    if (to) request.to = format;
  }
  if (typed.fill_missing) {
    const auto byte = HexByte(*typed.fill_missing);
    if (!byte) {
      return "valor de relleno no válido: " + *typed.fill_missing + " (dos cifras hex, como FF)";
    }
    request.fill_missing = *byte;
  }
  if (typed.timeout) {
    const auto ms = Number(*typed.timeout);
    if (!ms || *ms <= 0) return "espera no válida: " + *typed.timeout;
    request.timeout_ms = *ms;
  }
  if (typed.baud) {
    const auto baud = Number(*typed.baud);
    const auto found =
        baud ? std::find(kBaudRates.begin(), kBaudRates.end(), *baud) : kBaudRates.end();
    if (found == kBaudRates.end()) return "velocidad no admitida: " + *typed.baud;
    request.line.baud = static_cast<int>(found - kBaudRates.begin());
  }
  if (typed.data_bits) {
    const auto bits = Number(*typed.data_bits);
    const auto found =
        bits ? std::find(kDataBits.begin(), kDataBits.end(), *bits) : kDataBits.end();
    if (found == kDataBits.end()) return "bits de datos no admitidos: " + *typed.data_bits;
    request.line.data_bits = static_cast<int>(found - kDataBits.begin());
  }
  if (typed.parity) {
    const auto position = PositionOf(kParityNames, *typed.parity);
    if (!position) return "paridad desconocida: " + *typed.parity;
    request.line.parity = *position;
  }
  if (typed.stop_bits) {
    const std::string& value = *typed.stop_bits;
    if (value != "1" && value != "2") return "bits de parada no admitidos: " + value;
    request.line.stop_bits = value == "1" ? 0 : 1;
  }
  if (typed.flow) {
    const auto position = PositionOf(kFlowNames, *typed.flow);
    if (!position) return "control de flujo desconocido: " + *typed.flow;
    request.line.flow_control = *position;
  }
  request.json = typed.json;
  request.checksum = !typed.no_checksum;
  return std::nullopt;
}

}  // namespace

CliParse ParseCommandLine(const std::vector<std::string>& arguments) {
  CliParse result;
  CliRequest request;
  TypedOptions typed;
  std::string file, output, command;

  CLI::App app("", "atalaya-cli");
  PrepareCommandLine(app, "Operaciones de servicio del decodificador desde la línea de órdenes.");
  CLI::App* eeprom = app.add_subcommand("eeprom", "la EEPROM del decodificador y sus archivos");
  struct Leaf {
    const char* name;
    CliRequest::Action action;
    const char* description;
  };
  const Leaf transfers[] = {
      {"read", CliRequest::Action::kEepromRead, "lee la EEPROM y la guarda en ARCHIVO"},
      {"write", CliRequest::Action::kEepromWrite, "escribe ARCHIVO en la EEPROM"},
      {"verify", CliRequest::Action::kEepromVerify, "compara la EEPROM con ARCHIVO"},
  };
  std::vector<std::pair<CLI::App*, CliRequest::Action>> leaves;
  for (const Leaf& leaf : transfers) {
    CLI::App* sub = eeprom->add_subcommand(leaf.name, leaf.description);
    sub->add_option("ARCHIVO", file, "archivo de la EEPROM")->type_name("");
    if (leaf.action == CliRequest::Action::kEepromRead) {
      AddOptions(*sub, typed,
                 {"--port", "--baud", "--data-bits", "--parity", "--stop-bits", "--flow",
                  "--timeout", "--range", "--to", "--format", "--data-dir"});
    } else if (leaf.action == CliRequest::Action::kEepromVerify) {
      // --json: the rows that differ for a script, instead of a line each.
      AddOptions(*sub, typed,
                 {"--port", "--baud", "--data-bits", "--parity", "--stop-bits", "--flow",
                  "--timeout", "--range", "--fill-missing", "--from", "--format", "--data-dir",
                  "--json"});
    } else {
      AddOptions(*sub, typed,
                 {"--port", "--baud", "--data-bits", "--parity", "--stop-bits", "--flow",
                  "--timeout", "--range", "--fill-missing", "--from", "--format", "--data-dir"});
    }
    leaves.emplace_back(sub, leaf.action);
  }
  CLI::App* convert =
      eeprom->add_subcommand("convert", "convierte ENTRADA en SALIDA, sin decodificador");
  convert->add_option("ENTRADA", file, "archivo leído")->type_name("");
  convert->add_option("SALIDA", output, "archivo escrito")->type_name("");
  AddOptions(*convert, typed, {"--fill-missing", "--from", "--to", "--data-dir"});
  leaves.emplace_back(convert, CliRequest::Action::kEepromConvert);
  CLI::App* show = eeprom->add_subcommand("show", "muestra los campos de ARCHIVO");
  show->add_option("ARCHIVO", file, "archivo de la EEPROM")->type_name("");
  AddOptions(*show, typed, {"--json", "--from", "--format", "--data-dir"});
  leaves.emplace_back(show, CliRequest::Action::kEepromShow);
  CLI::App* send = app.add_subcommand("send", "envía COMANDO y escribe la respuesta");
  send->add_option("COMANDO", command, "línea de servicio, como %PR?")->type_name("");
  AddOptions(*send, typed,
             {"--port", "--baud", "--data-bits", "--parity", "--stop-bits", "--flow", "--timeout",
              "--no-checksum", "--data-dir"});
  leaves.emplace_back(send, CliRequest::Action::kSend);

  const CommandLine line = ReadCommandLine(app, arguments);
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
  if (const auto refusal = TakeValues(typed, request)) {
    result.error = *refusal;
    return result;
  }
  const CLI::App* area = ChosenSubcommand(app);
  if (area == nullptr) {
    if (app.remaining().empty()) {
      result.request = request;  // nothing asked: the help
    } else {
      result.error = "orden incompleta o desconocida";
    }
    return result;
  }
  const CLI::App* chosen = ChosenSubcommand(*area);
  if (area == eeprom && chosen == nullptr) {
    const std::vector<std::string> words = eeprom->remaining();
    result.error = !words.empty() && !words.front().starts_with("-")
                       ? "orden desconocida: eeprom " + words.front()
                       : "orden incompleta o desconocida";
    return result;
  }
  if (chosen == nullptr) chosen = area;
  // Every file or command named once, and no word more.
  bool complete = app.remaining(true).empty();
  for (const CLI::Option* word :
       chosen->get_options([](const CLI::Option* option) { return option->get_positional(); })) {
    complete = complete && word->count() == 1;
  }
  if (!complete) {
    result.error = "orden incompleta o desconocida";
    return result;
  }
  request.action = std::find_if(leaves.begin(), leaves.end(), [chosen](const auto& leaf) {
                     return leaf.first == chosen;
                   })->second;
  request.file = file;
  request.output = output;
  request.command = command;
  const bool offline = request.action == CliRequest::Action::kEepromConvert ||
                       request.action == CliRequest::Action::kEepromShow;
  if (!offline && request.port.empty()) {
    result.error = "falta --port DISPOSITIVO";
    return result;
  }
  result.request = request;
  return result;
}

}  // namespace atalaya
