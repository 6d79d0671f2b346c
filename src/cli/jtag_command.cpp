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

const char kJtagUsage[] =
    "uso:\n"
    "  atalaya-cli jtag id [--json] [--lpt PUERTO]\n"
    "  atalaya-cli jtag read DIRECCIÓN LONGITUD SALIDA [--lpt PUERTO]\n"
    "  atalaya-cli jtag write DIRECCIÓN ARCHIVO [--lpt PUERTO]\n"
    "  atalaya-cli jtag capture SALIDA.bmp|SALIDA.jpg [--address C00D0000] [--length 98000]\n"
    "                           [--size 720x576] [--format 4:3|16:9|original] [--quality N]\n"
    "                           [--lpt PUERTO]\n"
    "  atalaya-cli jtag channels --ram|--flash SALIDA [--address DIRECCIÓN]\n"
    "                            [--length LONGITUD] [--lpt PUERTO]\n"
    "  atalaya-cli jtag flash-list IMAGEN [--address DIRECCIÓN] [OPCIONES DE FLASH]\n"
    "  atalaya-cli jtag erase-chip DIRECCIÓN [--by-blocks|--one-command] [--yes]\n"
    "  atalaya-cli jtag eeprom-read SALIDA [--offset POSICIÓN] [--length LONGITUD]\n"
    "  atalaya-cli jtag eeprom-write ENTRADA [--offset POSICIÓN] [--length LONGITUD]\n"
    "OPCIONES DE FLASH (write a un integrado de flash, flash-list): --verify|--no-verify,\n"
    "  --force-all-blocks, --on-error abort|retry:N|ignore, --backup ARCHIVO; write además\n"
    "  --add-checksum. Todo lo que pasa por la rutina trap: --trap ARCHIVO, --trap-address D.\n"
    "\n"
    "Las operaciones de la página \"Firmware (JTag)\" por el cable JTAG del puerto paralelo.\n"
    "id muestra en la salida estándar el código de la CPU y su tipo (estado 0 solo para una\n"
    "STi5510 o STi5512). read guarda en SALIDA los LONGITUD bytes leídos desde DIRECCIÓN;\n"
    "write envía ARCHIVO a la RAM del decodificador, o lo programa en la flash si DIRECCIÓN\n"
    "está en uno de sus integrados. capture lee la memoria de imagen y la\n"
    "guarda como frame convert. channels lee la tabla de canales de la RAM o de la FLASH y\n"
    "guarda la imagen que la contiene, lista para channels dump (con --ram para la de RAM).\n"
    "flash-list, erase-chip, eeprom-read y eeprom-write cargan la rutina trap del\n"
    "decodificador; un bloque de flash que falla se pregunta en el terminal o sigue\n"
    "--on-error (estado 1 si queda alguno sin escribir).\n"
    "DIRECCIÓN (hasta 8 cifras) y LONGITUD (hasta 6) van en hexadecimal y se redondean hacia\n"
    "abajo a múltiplos de 4, como en la página.\n";

namespace {

// The two CPUs this program knows how to serve; any other code (FFFFFFFF: no cable, no power)
// makes "jtag id" fail, so a script can stop before reading or writing anything.

// The page's two fields: how many digits each holds, and the least value a command takes.
struct Field {
  const char* name;
  int digits;
  uint32_t minimum;
};
constexpr Field kAddressField = {"dirección", 8, 0};
constexpr Field kLengthField = {"longitud", 6, 4};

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
std::optional<std::string> TakeField(const Field& field, const std::string& text, uint32_t& value) {
  const std::string name = field.name;
  const std::optional<uint32_t> typed = HexText(text, field.digits);
  if (!typed) {
    return name + " no válida (hexadecimal, hasta " + std::to_string(field.digits) +
           " cifras): " + text;
  }
  const uint32_t rounded = *typed & ~uint32_t{3};
  if (rounded < field.minimum) {
    return name + " no válida (mínimo " + std::to_string(field.minimum) + "): " + text;
  }
  if (rounded != *typed) {
    std::fprintf(stderr, "atalaya-cli jtag: %s redondeada a múltiplo de 4: %s\n", field.name,
                 HexDigits(rounded, field.digits).c_str());
  }
  value = rounded;
  return std::nullopt;
}

void AddLpt(CLI::App& command, std::string& lpt) {
  AddValue(command, "--lpt", lpt, "PUERTO",
           "ppdev:/dev/parportN, io:0xBASE, unix:RUTA o tcp:MÁQUINA:PUERTO");
}

// The words after "jtag" into `request`; the reason when refused, or the help in `help`.
std::optional<std::string> Parse(const std::vector<std::string>& arguments,
                                 const Settings& settings, JtagRequest& request,
                                 std::string& help) {
  std::string data_dir, address_text, length_text;
  std::optional<std::string> address_option, length_option;
  TypedPictureOptions picture;
  bool ram = false, flash = false;
  CLI::App app("", "atalaya-cli jtag");
  PrepareCommandLine(app, "El cable JTAG del puerto paralelo: la página \"Firmware (JTag)\".");
  AddValue(app, "--data-dir", data_dir, "CARPETA", "carpeta de datos");
  app.fallthrough();

  CLI::App* id = app.add_subcommand("id", "código y tipo de la CPU (estado 0: STi5510 o STi5512)");
  id->add_flag("--json", request.json,
               "escribe {\"idcode\": …, \"cpu\": …, \"known\": …} en la salida estándar");
  CLI::App* read =
      app.add_subcommand("read", "guarda en SALIDA LONGITUD bytes leídos desde DIRECCIÓN");
  read->add_option("DIRECCIÓN", address_text, "en hexadecimal, hasta 8 cifras")->type_name("");
  read->add_option("LONGITUD", length_text, "en hexadecimal, hasta 6 cifras")->type_name("");
  read->add_option("SALIDA", request.file, "archivo escrito")->type_name("");
  CLI::App* write =
      app.add_subcommand("write", "envía ARCHIVO a la RAM del decodificador en DIRECCIÓN");
  write->add_option("DIRECCIÓN", address_text, "en hexadecimal, desde 40000000")->type_name("");
  write->add_option("ARCHIVO", request.file, "bytes enviados")->type_name("");
  CLI::App* capture = app.add_subcommand("capture", "guarda la memoria de imagen como BMP o JPEG");
  capture->add_option("SALIDA", request.file, "imagen escrita: .bmp o .jpg")->type_name("");
  AddPictureOptions(*capture, picture);
  CLI::App* channels =
      app.add_subcommand("channels", "guarda la tabla de canales de la RAM o de la FLASH");
  channels->add_option("SALIDA", request.file, "imagen escrita, para channels dump")->type_name("");
  channels->add_flag("--ram", ram, "la tabla de la RAM (401289A0, 7600 o EC00 bytes)");
  channels->add_flag("--flash", flash,
                     "las tablas de la FLASH (chip de la lista de canales, 50000 bytes)");
  for (CLI::App* source : {capture, channels}) {
    AddValue(*source, "--address", address_option, "DIRECCIÓN",
             "en hexadecimal; por defecto la de la página");
    AddValue(*source, "--length", length_option, "LONGITUD",
             "en hexadecimal; por defecto la de la página");
  }
  CLI::App* flash_list = app.add_subcommand(
      "flash-list", "envía la lista de canales de IMAGEN al integrado de la lista de canales");
  flash_list->add_option("IMAGEN", request.file, "imagen con la lista (BIN, RCU o RCS)")
      ->type_name("");
  AddValue(*flash_list, "--address", address_option, "DIRECCIÓN",
           "en hexadecimal; por defecto el inicio del integrado");
  CLI::App* erase =
      app.add_subcommand("erase-chip", "borra todo el integrado que empieza en DIRECCIÓN");
  erase->add_option("DIRECCIÓN", address_text, "el inicio de uno de los dos integrados")
      ->type_name("");
  bool by_blocks = false;
  bool verify = false, no_verify = false;
  erase->add_flag("--by-blocks", by_blocks, "bloque a bloque (por defecto)");
  erase->add_flag("--one-command", request.trap.one_command, "con un solo comando");
  erase->add_flag("--yes", request.yes, "sin preguntar: el integrado se borra");
  CLI::App* eeprom_read =
      app.add_subcommand("eeprom-read", "guarda en SALIDA los bytes leídos de la EEPROM");
  eeprom_read->add_option("SALIDA", request.file, "archivo escrito")->type_name("");
  CLI::App* eeprom_write = app.add_subcommand(
      "eeprom-write", "escribe en la EEPROM los bytes de ENTRADA (cualquier formato de EEPROM)");
  eeprom_write->add_option("ENTRADA", request.file, "archivo de EEPROM")->type_name("");
  for (CLI::App* eeprom : {eeprom_read, eeprom_write}) {
    AddValue(*eeprom, "--offset", address_option, "POSICIÓN", "en hexadecimal; por defecto 0");
    AddValue(*eeprom, "--length", length_option, "LONGITUD", "en hexadecimal; por defecto 800");
  }
  for (CLI::App* trap : {write, flash_list, erase, eeprom_read, eeprom_write}) {
    AddValue(*trap, "--trap", request.trap.trap_file, "ARCHIVO",
             "la rutina trap; por defecto trap.bin junto al programa");
    AddValue(*trap, "--trap-address", request.trap.trap_address, "DIRECCIÓN",
             "dónde se carga la rutina; por defecto la de la configuración");
  }
  for (CLI::App* flash : {write, flash_list}) {
    flash->add_flag("--verify", verify,
                    "verifica cada bloque escrito (por defecto, la configuración)");
    flash->add_flag("--no-verify", no_verify, "no verifica los bloques escritos");
    flash->add_flag("--force-all-blocks", request.trap.force,
                    "escribe todos los bloques, también los que ya son iguales");
    AddValue(*flash, "--on-error", request.trap.on_error, "abort|retry:N|ignore",
             "tras un bloque fallido, sin terminal en que preguntar (por defecto abort)");
    AddValue(*flash, "--backup", request.trap.backup, "ARCHIVO",
             "antes de borrar nada, guarda los bloques que se van a escribir");
  }
  write->add_flag("--add-checksum", request.trap.add_checksum,
                  "añade el bloque de checksum al firmware (a partir de 13FC50 bytes)");
  for (CLI::App* command :
       {id, read, write, capture, channels, flash_list, erase, eeprom_read, eeprom_write}) {
    AddLpt(*command, request.lpt);
  }

  const AreaLine line = ReadAreaLine(
      app, arguments,
      "id, read, write, capture, channels, flash-list, erase-chip, eeprom-read o eeprom-write");
  if (line.outcome == AreaLine::Outcome::kHelp) {
    help = line.text;
    return std::nullopt;
  }
  if (line.outcome == AreaLine::Outcome::kRefused) return line.text;
  if (!line.rest.empty()) return "sobra: " + line.rest.front();
  if (!request.lpt.empty() && !ParseLptTarget(request.lpt)) {
    return "puerto paralelo no válido: " + request.lpt;
  }

  if (verify && no_verify) return "--verify o --no-verify, uno solo";
  if (verify || no_verify) request.trap.verify = verify;
  const CLI::App* chosen = line.chosen;
  if (chosen == id) {
    request.action = JtagRequest::Action::kId;
    return std::nullopt;
  }
  if (chosen == read) {
    request.action = JtagRequest::Action::kRead;
    if (read->count("SALIDA") != 1) return "read necesita DIRECCIÓN, LONGITUD y SALIDA";
    if (auto refusal = TakeField(kAddressField, address_text, request.address)) {
      return refusal;
    }
    return TakeField(kLengthField, length_text, request.length);
  }
  if (chosen == write) {
    request.action = JtagRequest::Action::kWrite;
    if (write->count("ARCHIVO") != 1) return "write necesita DIRECCIÓN y ARCHIVO";
    return TakeField(kAddressField, address_text, request.address);
  }
  if (chosen == flash_list) {
    request.action = JtagRequest::Action::kFlashList;
    if (flash_list->count("IMAGEN") != 1) return "flash-list necesita IMAGEN";
    return TakeField(kAddressField, address_option.value_or(settings.flash2_start),
                     request.address);
  }
  if (chosen == erase) {
    request.action = JtagRequest::Action::kEraseChip;
    if (erase->count("DIRECCIÓN") != 1) return "erase-chip necesita DIRECCIÓN";
    if (by_blocks && request.trap.one_command) return "--by-blocks o --one-command, uno solo";
    return TakeField(kAddressField, address_text, request.address);
  }
  if (chosen == eeprom_read || chosen == eeprom_write) {
    const bool reading = chosen == eeprom_read;
    request.action = reading ? JtagRequest::Action::kEepromRead : JtagRequest::Action::kEepromWrite;
    if (chosen->count(reading ? "SALIDA" : "ENTRADA") != 1) {
      return reading ? "eeprom-read necesita SALIDA" : "eeprom-write necesita ENTRADA";
    }
    if (auto refusal = TakeField(kAddressField, address_option.value_or("0"), request.address)) {
      return refusal;
    }
    return TakeField(kLengthField, length_option.value_or("800"), request.length);
  }

  if (chosen == capture) {
    request.action = JtagRequest::Action::kCapture;
    request.source = JtagSource::kCapture;
    if (capture->count("SALIDA") != 1) return "capture necesita SALIDA";
    if (auto refusal = TakePictureOptions(picture, request.picture)) return refusal;
    const std::optional<PictureFileType> type = PictureFileTypeOf(request.file);
    if (!type) return "la SALIDA debe acabar en .bmp o .jpg: " + request.file;
    request.picture_type = *type;
  } else {
    request.action = JtagRequest::Action::kChannels;
    if (channels->count("SALIDA") != 1) return "channels necesita SALIDA";
    if (ram == flash) return "channels necesita --ram o --flash, uno de los dos";
    request.source = ram ? JtagSource::kRamTable : JtagSource::kFlashTable;
  }
  // The fields as clicking the source on the page fills them, then what the options change;
  // the source's own check comes with the receive, as on the page.
  const SourcePreset preset = PresetForSource(request.source, settings);
  if (auto refusal =
          TakeField(kAddressField, address_option.value_or(preset.address), request.address)) {
    return refusal;
  }
  return TakeField(kLengthField, length_option.value_or(preset.length), request.length);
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
  TableCheckOperator checker;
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
  const std::optional<std::string> error = Parse(arguments, settings, request, help);
  if (!help.empty()) {
    std::fputs(help.c_str(), stdout);
    return 0;
  }
  if (error) {
    std::fprintf(stderr, "atalaya-cli jtag: %s\n\n%s", error->c_str(), kJtagUsage);
    return kExitUsage;
  }
  Settings run_settings = settings;
  if (const std::optional<std::string> refusal = ApplyTrapOptions(request.trap, run_settings)) {
    std::fprintf(stderr, "atalaya-cli jtag: %s\n\n%s", refusal->c_str(), kJtagUsage);
    return kExitUsage;
  }
  CliAnswers answers;
  if (request.yes) answers.ok_cancel = true;
  // The identification's lines are the answer on standard output, unless JSON is.
  const bool answer_on_stdout = request.action == JtagRequest::Action::kId && !request.json;
  JtagShell shell(request.lpt, answer_on_stdout, texts, run_settings, answers);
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
