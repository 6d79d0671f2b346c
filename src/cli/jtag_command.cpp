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
#include "platform/files/file_io.h"
#include "platform/lpt/lpt_target.h"
#include "platform/lpt/port_for_run.h"
#include "platform/steady_clock.h"

namespace atalaya {

const char kJtagUsage[] =
    "uso:\n"
    "  atalaya-cli jtag id [--lpt PUERTO]\n"
    "  atalaya-cli jtag read DIRECCIÓN LONGITUD SALIDA [--lpt PUERTO]\n"
    "  atalaya-cli jtag write DIRECCIÓN ARCHIVO [--lpt PUERTO]\n"
    "  atalaya-cli jtag capture SALIDA.bmp|SALIDA.jpg [--address C00D0000] [--length 98000]\n"
    "                           [--size 720x576] [--format 4:3|16:9|original] [--quality N]\n"
    "                           [--lpt PUERTO]\n"
    "  atalaya-cli jtag channels --ram|--flash SALIDA [--address DIRECCIÓN]\n"
    "                            [--length LONGITUD] [--lpt PUERTO]\n"
    "\n"
    "Las operaciones de la página \"Firmware (JTag)\" por el cable JTAG del puerto paralelo.\n"
    "id muestra en la salida estándar el código de la CPU y su tipo (estado 0 solo para una\n"
    "STi5510 o STi5512). read guarda en SALIDA los LONGITUD bytes leídos desde DIRECCIÓN;\n"
    "write envía ARCHIVO a la RAM del decodificador. capture lee la memoria de imagen y la\n"
    "guarda como frame convert. channels lee la tabla de canales de la RAM o de la FLASH y\n"
    "guarda la imagen que la contiene, lista para channels dump (con --ram para la de RAM).\n"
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
  enum class Action { kId, kRead, kWrite, kCapture, kChannels } action = Action::kId;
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
  for (CLI::App* command : {id, read, write, capture, channels}) AddLpt(*command, request.lpt);

  const AreaLine line = ReadAreaLine(app, arguments, "id, read, write, capture o channels");
  if (line.outcome == AreaLine::Outcome::kHelp) {
    help = line.text;
    return std::nullopt;
  }
  if (line.outcome == AreaLine::Outcome::kRefused) return line.text;
  if (!line.rest.empty()) return "sobra: " + line.rest.front();
  if (!request.lpt.empty() && !ParseLptTarget(request.lpt)) {
    return "puerto paralelo no válido: " + request.lpt;
  }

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

// The page's log as lines on standard error. "Código de la CPU" answers on standard output
// instead: its identification line and the CPU line after it are what "jtag id" is asked for, so
// a script reads them there.
class JtagLog : public LogPane {
 public:
  JtagLog(const TextTable& texts, bool answer_on_stdout)
      : answer_prefix_(texts.Text(text_key::kCpuCode) + " (IDCODE) : "),
        answer_on_stdout_(answer_on_stdout),
        terminal_(isatty(STDERR_FILENO) == 1) {}

  void Append(std::string_view line) override {
    last_line_ = line;
    const bool answer = line.starts_with(answer_prefix_);
    if (answer_on_stdout_ && (answer || cpu_line_next_)) {
      cpu_line_next_ = answer;
      std::fprintf(stdout, "%.*s\n", static_cast<int>(line.size()), line.data());
      std::fflush(stdout);
      return;
    }
    // Over the progress line, if one is drawn: it comes back with the next progress.
    std::fprintf(stderr, "%s%.*s\n", terminal_ ? "\r\033[K" : "", static_cast<int>(line.size()),
                 line.data());
  }

  const std::string& last_line() const { return last_line_; }

 private:
  std::string answer_prefix_;
  bool answer_on_stdout_;
  bool terminal_;
  bool cpu_line_next_ = false;
  std::string last_line_;
};

// The page writes its outcome to the log and shows it in a message box as well; on a shell both
// would land on standard error one after the other, so a message the log has just written is not
// written again.
class JtagOperator : public CliOperator {
 public:
  explicit JtagOperator(const JtagLog& log) : log_(log) {}

  void ShowInformation(std::string_view text) override {
    if (text != log_.last_line()) CliOperator::ShowInformation(text);
  }
  void ShowError(std::string_view text) override {
    if (text != log_.last_line()) CliOperator::ShowError(text);
  }

 private:
  const JtagLog& log_;
};

// Loads a received flash image only to check that it holds both tables. Where a table has
// several copies any one of them shows it is there, so the first is taken without asking; the
// image keeps them all, and "channels dump" lets the user choose the one to show.
class TableCheckOperator : public CliOperator {
 public:
  std::optional<size_t> ChooseSection(const std::vector<SectionRow>& rows) override {
    if (rows.empty()) return std::nullopt;
    return 0;
  }
};

// Where an operation reports from a shell: the log and the messages on standard error (the
// answer of "id" on standard output), the progress only on a terminal.
struct JtagShell {
  JtagShell(const JtagRequest& request, const TextTable& texts, const Settings& settings)
      : log(texts, request.action == JtagRequest::Action::kId),
        user(log),
        context{status, log, user, texts, clock},
        port(ParallelPortForRun(request.lpt, settings, texts)) {
    TakeJtagSettings(settings, context);
    context.decimal_separator = LocaleDecimalSeparator();
  }

  JtagLog log;
  JtagOperator user;
  ProgressLine status;
  SteadyClock clock;
  JtagContext context;
  std::unique_ptr<PortIo> port;
};

int Identify(JtagShell& shell) {
  const std::optional<uint32_t> id = IdentifyCpu(*shell.port, shell.context);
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
  // Flash takes erase and program commands through the trap routine, which this program does
  // not drive yet: nothing is sent rather than words the chip would ignore or misread.
  if (InFlashChip(request.address, settings)) {
    shell.user.ShowError(texts.Text(ExtraText::kJtagFlashNotYet));
    return kExitFailed;
  }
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
  JtagShell shell(request, texts, settings);
  switch (request.action) {
    case JtagRequest::Action::kId:
      return Identify(shell);
    case JtagRequest::Action::kRead:
      return Read(request, settings, shell);
    case JtagRequest::Action::kWrite:
      return Write(request, settings, shell);
    case JtagRequest::Action::kCapture:
      return Capture(request, settings, shell);
    case JtagRequest::Action::kChannels:
      return Channels(request, settings, shell);
  }
  return kExitFailed;
}

}  // namespace atalaya
