// atalaya-virtual-decoder: a decoder in software behind a pseudo-terminal and a parallel-port
// socket, so the service tool can be used and tested with no hardware. The PC side opens the
// printed device as its serial port and the printed "unix:" socket as its parallel port, and
// loads the printed "trap:" file as its trap routine.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/program_version.h"
#include "sim/io/file_writer.h"
#include "sim/io/parallel_socket_server.h"
#include "sim/io/serial_server.h"
#include "sim/io/server_loop.h"
#include "sim/jtag/jtag_fault_plan.h"
#include "sim/jtag/jtag_tap.h"
#include "sim/jtag/stand_in_trap.h"
#include "sim/lpt/decoder_port.h"
#include "sim/lpt/parallel_peripheral.h"
#include "sim/service/service_mode_decoder.h"
#include "sim/state/decoder_state.h"
#include "sim/state/flash_chip.h"
#include "sim/state/sample_eeprom.h"
#include "sim/state/state_folder.h"

namespace atalaya::sim {
namespace {

// Prefix of every line Report writes, and the program name printed in the usage text.
constexpr char kProgram[] = "atalaya-virtual-decoder";
// Only a bad command line gives 2; a failure while starting or saving gives 1, and a strict run
// that saw violations gives 3.
constexpr int kExitUsage = 2;

// Long enough to stay idle, short enough that a stop signal is noticed at once anyway.
constexpr int kPollMilliseconds = 200;

// Written only by OnStopSignal and read by the loop's stop predicate on each turn; volatile
// sig_atomic_t is the type a signal handler may write to.
volatile std::sig_atomic_t g_stop_requested = 0;

void OnStopSignal(int) { g_stop_requested = 1; }

// Filled by ParseOptions; an empty path means the option was not given, and the fault plans keep
// their defaults for any option left out.
struct Options {
  FaultPlan plan;
  LptFaultPlan lpt_plan;
  JtagFaultPlan jtag_plan;
  std::string lpt_socket_path;
  std::string eeprom_path;
  std::string link_path;
  std::string export_dir;
  std::string state_dir;
  std::optional<FlashLayout> flash_layout;  // both chips'; the default one when not given
  bool erased = false;
  bool strict = false;
  bool help = false;
  bool version = false;
};

// The %% in the text are printf escapes that print a single %; the one %s is kProgram.
void PrintUsage(std::FILE* out) {
  std::fprintf(
      out,
      "Uso: %s [opciones]\n"
      "Decodificador virtual: atiende los comandos del modo servicio por un\n"
      "pseudoterminal y su puerto paralelo por un socket. La primera línea de la salida\n"
      "es el dispositivo a abrir como puerto serie; la segunda, unix:RUTA, el socket a\n"
      "usar como puerto paralelo (--lpt unix:RUTA). En ese puerto están a la vez el\n"
      "cargador de firmware y el cable JTAG (una CPU STi5512 con su unidad de\n"
      "depuración). La tercera, trap:RUTA, es un trap.bin sustituto para cargar como\n"
      "rutina trap: solo vale para el decodificador virtual, que hace lo que haría la\n"
      "rutina de un decodificador real (borrar y grabar la flash, leer y escribir la\n"
      "EEPROM) con cualquier rutina que se le cargue. Está en la carpeta de --state o,\n"
      "sin ella, en una carpeta temporal que se borra al terminar.\n"
      "Empieza con una EEPROM de ejemplo, la de un decodificador ya configurado (país\n"
      "ESP, proveedor 000C, idiomas, EPG, número de serie, satélites ASTRA y HOTBIRD).\n"
      "\n"
      "  --eeprom ARCHIVO      EEPROM de 2048 bytes: se carga al empezar (si no existe\n"
      "                        se crea con la EEPROM de ejemplo) y se guarda tras cada\n"
      "                        escritura y al salir; sin esta opción se usa la de ejemplo\n"
      "                        y no se guarda nada\n"
      "  --state CARPETA       guarda el estado del decodificador en CARPETA (se crea si\n"
      "                        no existe): eeprom.bin (la EEPROM, 2048 bytes),\n"
      "                        flash-firmware.bin (la flash de 7FE00000),\n"
      "                        flash-list.bin (la flash de 60000000, con la lista de\n"
      "                        canales) y boot-area.bin (los 512 KiB desde FFF80000).\n"
      "                        Al empezar se cargan los que existen (uno de tamaño\n"
      "                        erróneo detiene el arranque sin tocar nada) y se crean\n"
      "                        los demás con el contenido inicial; se guardan tras cada\n"
      "                        orden de la rutina trap que cambia la flash o la EEPROM,\n"
      "                        tras cada escritura de la EEPROM por el puerto serie y al\n"
      "                        salir. Con --eeprom, la EEPROM va en su ARCHIVO. Deja\n"
      "                        también ahí trap.bin (si ya hay uno que no es el\n"
      "                        sustituto, no lo toca)\n"
      "  --flash-type ARCHIVO  las dos flash con los bloques del tipo de flash ARCHIVO\n"
      "                        (p. ej. data/INIs/AM29F800BB.ini); sin esta opción, los\n"
      "                        de AM29LV160DB: 16K, 8K, 8K, 32K y 31 de 64K, modo de\n"
      "                        borrado 48\n"
      "  --erased              empieza con la EEPROM borrada (todo FF) en vez de la de\n"
      "                        ejemplo; un ARCHIVO de --eeprom que ya existe se carga igual\n"
      "  --link RUTA           crea además un enlace simbólico RUTA al dispositivo\n"
      "  --refuse-row N        rechaza los comandos de la fila N (0..127) de la EEPROM...\n"
      "  --refuse-times K      ...K veces seguidas antes de atenderlos (sin esta opción,\n"
      "                        siempre)\n"
      "  --silent              no contesta nunca\n"
      "  --chunk N             envía las respuestas en trozos de N bytes\n"
      "  --crlf                termina las respuestas con CR LF en vez de CR\n"
      "  --garbage             contesta a todo con una línea de bytes aleatorios\n"
      "  --no-line-end         no envía el CR final de las respuestas\n"
      "  --lowercase           datos de las lecturas en hexadecimal en minúsculas\n"
      "  --refuse-upload       rechaza todos los anuncios de envío (%%SL=, %%PL=, %%FL=)\n"
      "  --wrong-final-answer  contesta a la verificación final (%%DL?, %%PL?, %%FL?) que\n"
      "                        la actualización ha sido errónea, siempre\n"
      "  --strict              informa de cada orden que un PC sano no enviaría (suma de\n"
      "                        control errónea, orden desconocida, strobe con Busy\n"
      "                        activo...) y termina con el código 3 si hubo alguna\n"
      "  --export CARPETA      escribe en CARPETA lo que el decodificador tiene en su\n"
      "                        memoria (frame.bin: la imagen de vídeo, 720 de ancho;\n"
      "                        flash.bin: la flash de 2 MiB con su lista de canales;\n"
      "                        boot.bin: los 512 KiB desde FFF80000, donde otros modelos\n"
      "                        reciben su firmware) al empezar y al detenerse; sirve para\n"
      "                        probar sin JTAG\n"
      "  --help                muestra esta ayuda\n"
      "  --version             muestra la versión del programa\n"
      "\n"
      "Puerto paralelo:\n"
      "  --lpt-socket RUTA     escucha en el socket RUTA (sin esta opción, lpt.sock en una\n"
      "                        carpeta temporal nueva); atiende un PC cada vez\n"
      "  --lpt-no-negotiation  no contesta a la negociación (fase 2)\n"
      "  --lpt-select-high     deja Select alto en la fase 6 de la negociación\n"
      "  --lpt-ack-stuck       deja nAck bajo en la fase 6 de la negociación\n"
      "  --lpt-reverse-data    anuncia datos de vuelta en la negociación (nFault bajo)\n"
      "  --lpt-busy-after N    Busy queda activo para siempre tras N bytes (0: desde el\n"
      "                        principio)\n"
      "  --lpt-nack-byte K     baja nAck tras el strobe del byte K (0: el primero) y lo\n"
      "                        descarta, una vez...\n"
      "  --lpt-nack-always     ...o cada vez que llega\n"
      "  --lpt-perror-stuck    PError queda alto tras el pulso de nInit\n"
      "  --lpt-close-after N   cierra la conexión tras N accesos a los registros\n"
      "\n"
      "JTAG:\n"
      "  --jtag-cpu CPU        código de identificación de otra CPU: 5510 (STi5510) o\n"
      "                        unknown (una que el programa no conoce); 5512 es la normal\n"
      "  --jtag-tdo-stuck 0|1  TDO queda fijo a ese nivel, como con un cable roto\n"
      "  --jtag-no-ack         no confirma nunca los bytes que envía el PC\n"
      "  --jtag-late-ack       confirma cada byte del PC tarde, después de su último bit\n"
      "  --jtag-blocks-of N    contesta a cada lectura con N bytes como mucho (múltiplo de\n"
      "                        4, de 4 a 256), así que 256 bytes necesitan varias\n"
      "                        peticiones\n"
      "  --jtag-chatter        envía bytes sin que se los pidan, sin parar\n"
      "  --jtag-stop-read-at N corta la respuesta de cada lectura tras N bytes de datos\n"
      "\n"
      "Rutina trap:\n"
      "  --trap-no-start       la rutina cargada no arranca nunca (la palabra de control\n"
      "                        no da nunca 60000)\n"
      "  --trap-hang           la rutina no termina ninguna orden (el bit 0 de la\n"
      "                        palabra de orden no se pone nunca)\n"
      "  --trap-bad-block DIRECCIÓN\n"
      "                        grabar en la dirección de flash DIRECCIÓN (hexadecimal)\n"
      "                        deja mal el byte de esa dirección, siempre...\n"
      "  --trap-bad-block-once DIRECCIÓN\n"
      "                        ...o solo la primera vez\n"
      "  --trap-erase-fails    los borrados de bloque y de chip no borran nada\n"
      "\n"
      "Se detiene con SIGTERM o SIGINT (Ctrl+C).\n",
      kProgram);
}

// The whole text must be a decimal number within [min, max]: "12x" fails because parsing stops
// before the x, "-1" with min 0 fails the range, and empty text or a value too large for long long
// fails in from_chars.
std::optional<long long> ParseNumber(std::string_view text, long long min, long long max) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < min || value > max) {
    return std::nullopt;
  }
  return value;
}

// A 32-bit address in hexadecimal, as the program's address fields show them; "0x" allowed.
std::optional<uint32_t> ParseAddress(std::string_view text) {
  // Only one prefix is removed, so "0x" alone leaves empty text, which is then rejected.
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  uint32_t value = 0;
  // Base 16 into uint32_t: "7FE00000" gives 0x7FE00000, and more than eight significant hex digits
  // is out of range and rejected.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// The error message for a bad command line, or nothing when `options` is filled in.
std::optional<std::string> ParseOptions(int argc, char** argv, Options& options) {
  // Options may come in any order, so the two that depend on another one are checked only after
  // the loop.
  bool refuse_times_given = false;
  bool nack_always_given = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    // Takes the next argument by advancing i, so the value is never read again as an option; at
    // the last argument it gives nothing and i is left alone.
    auto value = [&]() -> std::optional<std::string_view> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string_view(argv[++i]);
    };
    // A missing value and a malformed or out-of-range one both give nothing, so each option
    // reports them with the same message.
    auto number = [&](long long min, long long max) -> std::optional<long long> {
      const std::optional<std::string_view> text = value();
      return text ? ParseNumber(*text, min, max) : std::nullopt;
    };

    // Only flags: parsing goes on, so a later bad option still ends with the usage error and the
    // help is never printed.
    if (option == "--help") {
      options.help = true;
    } else if (option == "--version") {
      options.version = true;
    } else if (option == "--eeprom" || option == "--link" || option == "--export" ||
               option == "--lpt-socket" || option == "--state") {
      const std::optional<std::string_view> path = value();
      // An empty argument counts as missing, since each of these names a file or folder.
      if (!path || path->empty()) return "falta la ruta tras " + std::string(option);
      (option == "--eeprom"   ? options.eeprom_path
       : option == "--link"   ? options.link_path
       : option == "--export" ? options.export_dir
       : option == "--state"  ? options.state_dir
                              : options.lpt_socket_path) = *path;
    } else if (option == "--flash-type") {
      const std::optional<std::string_view> path = value();
      if (!path || path->empty()) return "falta la ruta tras --flash-type";
      // Read while parsing; a second --flash-type replaces the first, and a file that is
      // unreadable or fails IsSoundFlashLayout stops the start.
      options.flash_layout = FlashLayoutFromFile(std::string(*path));
      if (!options.flash_layout || !IsSoundFlashLayout(*options.flash_layout)) {
        return "--flash-type: " + std::string(*path) +
               " no se puede leer o no describe los bloques de un chip";
      }
    } else if (option == "--trap-bad-block" || option == "--trap-bad-block-once") {
      const std::optional<std::string_view> text = value();
      const std::optional<uint32_t> address = text ? ParseAddress(*text) : std::nullopt;
      if (!address) return std::string(option) + " necesita una dirección en hexadecimal";
      // Both spellings set the same fields, so the last one given decides both the address and
      // whether it fails only once.
      options.jtag_plan.trap_bad_block = address;
      options.jtag_plan.trap_bad_block_once = option == "--trap-bad-block-once";
    } else if (option == "--trap-no-start") {
      options.jtag_plan.trap_no_start = true;
    } else if (option == "--trap-hang") {
      options.jtag_plan.trap_hang = true;
    } else if (option == "--trap-erase-fails") {
      options.jtag_plan.trap_erase_fails = true;
    } else if (option == "--lpt-busy-after" || option == "--lpt-nack-byte" ||
               option == "--lpt-close-after") {
      // The range stops at INT_MAX, so the cast to int below cannot overflow.
      const std::optional<long long> count = number(0, INT_MAX);
      if (!count) return std::string(option) + " necesita un número (0 o más)";
      (option == "--lpt-busy-after"  ? options.lpt_plan.busy_after_bytes
       : option == "--lpt-nack-byte" ? options.lpt_plan.nack_byte
                                     : options.lpt_plan.close_after_accesses) =
          static_cast<int>(*count);
    } else if (option == "--jtag-cpu") {
      const std::optional<std::string_view> cpu = value();
      // A missing value is an empty optional, which compares unequal to all three names and so
      // reaches the error.
      if (cpu == "5512") {
        options.jtag_plan.idcode = kSti5512IdCode;
      } else if (cpu == "5510") {
        options.jtag_plan.idcode = kSti5510IdCode;
      } else if (cpu == "unknown") {
        options.jtag_plan.idcode = kUnknownCpuIdCode;
      } else {
        return "--jtag-cpu necesita 5512, 5510 o unknown";
      }
    } else if (option == "--jtag-tdo-stuck") {
      const std::optional<long long> level = number(0, 1);
      if (!level) return "--jtag-tdo-stuck necesita un nivel, 0 o 1";
      options.jtag_plan.tdo_stuck = static_cast<int>(*level);
    } else if (option == "--jtag-blocks-of") {
      const std::optional<long long> size = number(4, 256);
      // The range alone lets 10 through; the remainder check rejects it, leaving 4, 8, ... 256.
      if (!size || *size % 4 != 0) {
        return "--jtag-blocks-of necesita un múltiplo de 4 entre 4 y 256";
      }
      options.jtag_plan.read_block = static_cast<int>(*size);
    } else if (option == "--jtag-stop-read-at") {
      const std::optional<long long> count = number(0, 255);
      if (!count) return "--jtag-stop-read-at necesita un número de bytes entre 0 y 255";
      options.jtag_plan.stop_read_at = static_cast<int>(*count);
    } else if (option == "--jtag-no-ack") {
      options.jtag_plan.no_ack = true;
    } else if (option == "--jtag-late-ack") {
      options.jtag_plan.late_ack = true;
    } else if (option == "--jtag-chatter") {
      options.jtag_plan.chatter = true;
    } else if (option == "--lpt-nack-always") {
      options.lpt_plan.nack_always = true;
      // Noted separately because --lpt-nack-always only makes sense together with --lpt-nack-byte.
      nack_always_given = true;
    } else if (option == "--lpt-no-negotiation") {
      options.lpt_plan.no_negotiation = true;
    } else if (option == "--lpt-select-high") {
      options.lpt_plan.select_high = true;
    } else if (option == "--lpt-ack-stuck") {
      options.lpt_plan.ack_stuck_low = true;
    } else if (option == "--lpt-reverse-data") {
      options.lpt_plan.reverse_data = true;
    } else if (option == "--lpt-perror-stuck") {
      options.lpt_plan.perror_stuck = true;
    } else if (option == "--refuse-upload") {
      options.plan.refuse_upload = true;
    } else if (option == "--wrong-final-answer") {
      options.plan.wrong_final_answer = true;
    } else if (option == "--refuse-row") {
      // Rows run from 0 to kEepromRows - 1; with 128 rows, "128" is rejected.
      const std::optional<long long> row = number(0, kEepromRows - 1);
      if (!row)
        return "--refuse-row necesita una fila entre 0 y " + std::to_string(kEepromRows - 1);
      options.plan.refuse_row = static_cast<int>(*row);
    } else if (option == "--refuse-times") {
      const std::optional<long long> times = number(0, INT_MAX);
      if (!times) return "--refuse-times necesita un número de veces (0 o más)";
      options.plan.refuse_times = static_cast<int>(*times);
      // Noted so that an explicit count, even 0, is not replaced by INT_MAX after the loop.
      refuse_times_given = true;
    } else if (option == "--chunk") {
      // Upper bound 1 << 20, that is 1048576 bytes; 0 is rejected.
      const std::optional<long long> size = number(1, 1 << 20);
      if (!size) return "--chunk necesita un tamaño de trozo de 1 byte o más";
      options.plan.chunk_size = static_cast<size_t>(*size);
    } else if (option == "--erased") {
      options.erased = true;
    } else if (option == "--strict") {
      options.strict = true;
    } else if (option == "--silent") {
      options.plan.silent = true;
    } else if (option == "--crlf") {
      options.plan.crlf = true;
    } else if (option == "--garbage") {
      options.plan.garbage = true;
    } else if (option == "--no-line-end") {
      options.plan.no_line_end = true;
    } else if (option == "--lowercase") {
      options.plan.lowercase = true;
    } else {
      // This also catches a stray value with no option before it.
      return "opción desconocida: " + std::string(option);
    }
  }
  // A negative refuse_row is read as --refuse-row not given.
  if (refuse_times_given && options.plan.refuse_row < 0) {
    return "--refuse-times necesita --refuse-row";
  }
  // Likewise, a negative nack_byte is read as --lpt-nack-byte not given.
  if (nack_always_given && options.lpt_plan.nack_byte < 0) {
    return "--lpt-nack-always necesita --lpt-nack-byte";
  }
  // A row named without a count is a row that never works, the only useful reading of it.
  if (options.plan.refuse_row >= 0 && !refuse_times_given) options.plan.refuse_times = INT_MAX;
  return std::nullopt;
}

// Every message goes to stderr with the program's name, so stdout carries only the three lines
// other programs read.
void Report(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
}

// Keeps a part of the decoder in its file, when it is kept; a failure is reported and the
// decoder goes on.
bool SavePart(const StatePaths& paths, const DecoderState& state, StoragePart part) {
  // The result is ignored by the callers below, so a failed save never stops the loop.
  const std::optional<std::string> error = SaveStatePart(paths, state, part);
  if (error) Report(*error);
  return !error;
}

// Where each part is kept: the state folder's files, the EEPROM in its own file when named.
std::optional<StatePaths> PrepareStatePaths(const Options& options) {
  // With neither --state nor --eeprom the paths stay as constructed; with --state the folder is
  // made first, and a failure is reported and stops the start.
  StatePaths paths;
  if (!options.state_dir.empty()) {
    if (const std::optional<std::string> error = MakeStateFolder(options.state_dir)) {
      Report(*error);
      return std::nullopt;
    }
    paths = StatePathsIn(options.state_dir);
  }
  // --eeprom takes priority over the state folder's eeprom.bin.
  if (!options.eeprom_path.empty()) paths[StoragePart::kEeprom] = options.eeprom_path;
  return paths;
}

// Replaces only an old link: any other file at that path belongs to someone else.
bool CreateLink(const std::string& link_path, const std::string& target) {
  // The first attempt covers the usual case of a free name.
  if (::symlink(target.c_str(), link_path.c_str()) == 0) return true;
  struct stat info {};
  // Only on EEXIST, and only when the existing file is itself a symlink, is it unlinked and made
  // again; a regular file at that path is left untouched.
  if (errno == EEXIST && ::lstat(link_path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) &&
      ::unlink(link_path.c_str()) == 0 && ::symlink(target.c_str(), link_path.c_str()) == 0) {
    return true;
  }
  // errno is that of the last call that failed: EEXIST when the path holds something other than a
  // link.
  Report("no se puede crear el enlace " + link_path + ": " + std::strerror(errno));
  return false;
}

void RemoveLink(const std::string& link_path, const std::string& target) {
  // Another decoder may have taken the name over since; its link is not ours to remove.
  std::vector<char> buffer(PATH_MAX + 1);
  // readlink does not add a terminating zero, so only the n bytes it returned are compared; one
  // byte of the buffer is left unused for that reason.
  const ssize_t n = ::readlink(link_path.c_str(), buffer.data(), buffer.size() - 1);
  // Removed only while the link still points at exactly this run's device.
  if (n >= 0 && std::string_view(buffer.data(), static_cast<size_t>(n)) == target) {
    ::unlink(link_path.c_str());
  }
}

void InstallSignalHandlers() {
  // Shared by SIGTERM and SIGINT; a signal arriving during startup only sets the flag, and the
  // loop then ends on its first check.
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: poll() must return so the loop sees the request
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
  // Whoever started us may have closed the pipe that reads our output.
  std::signal(SIGPIPE, SIG_IGN);
}

// Writes one file of the decoder's memory whole, through a temporary file.
bool WriteMemoryFile(const std::string& path, const std::string& bytes) {
  // ReplaceFile's error text is appended after the path.
  if (const std::optional<std::string> error = ReplaceFile(path, bytes)) {
    Report("no se pudo escribir " + path + ": " + *error);
    return false;
  }
  return true;
}

// What the running decoder holds in memory, as files a JTAG read would give.
bool ExportMemory(const std::string& folder, const DecoderState& state) {
  // Copies the bytes into a std::string, the form ReplaceFile takes.
  const auto as_text = [](std::span<const uint8_t> bytes) {
    return std::string(bytes.begin(), bytes.end());
  };
  // The && chain stops at the first file that fails, so any later ones are not written.
  return WriteMemoryFile(folder + "/frame.bin", as_text(state.memory.frame_buffer())) &&
         WriteMemoryFile(folder + "/flash.bin", as_text(state.memory.list_chip().bytes())) &&
         WriteMemoryFile(folder + "/boot.bin", as_text(state.memory.boot_area()));
}

// Parses the options, builds the decoder state, loads or creates its saved files, opens the serial
// and parallel servers, places the trap file, prints the three lines, serves until a stop signal,
// then saves everything once more.
int Run(int argc, char** argv) {
  Options options;
  // Exits before anything is opened or created.
  if (const std::optional<std::string> error = ParseOptions(argc, argv, options)) {
    Report(*error);
    std::fprintf(stderr, "Use --help para ver las opciones.\n");
    return kExitUsage;
  }
  // When both --help and --version are given, only the help is printed.
  if (options.help) {
    PrintUsage(stdout);
    return 0;
  }
  if (options.version) {
    std::printf("atalaya-virtual-decoder %s\n", kProgramVersion);
    return 0;
  }

  InstallSignalHandlers();
  // Both flash chips get the same layout.
  const FlashLayout layout = options.flash_layout.value_or(DefaultFlashLayout());
  DecoderState state(layout, layout);
  PutStartingContents(state);
  ServiceModeDecoder decoder(state, options.plan);
  // A decoder met for the first time looks like one in use, with settings to read and edit;
  // --erased gives the blank part, as after "Borrar".
  if (!options.erased) state.eeprom = MakeSampleEeprom();
  const std::optional<StatePaths> paths = PrepareStatePaths(options);
  if (!paths) return 1;
  // A part found on disk replaces what is in memory; a part that is missing is created from what
  // memory holds now.
  if (const std::optional<std::string> error = LoadOrCreateState(*paths, state)) {
    Report(*error);
    return 1;
  }
  // The firmware starts from the list its flash holds, which may be one kept from before.
  CopyChannelTableToRam(state);
  // The export at the start shows the loaded state; the one after the loop shows the state at the
  // end.
  if (!options.export_dir.empty() && !ExportMemory(options.export_dir, state)) return 1;

  // serial and the objects declared after it are destroyed in reverse order on every return below,
  // so each failure path still closes and removes what was opened.
  SerialServer serial(decoder);
  if (const std::optional<std::string> error = serial.Open()) {
    Report(*error);
    return 1;
  }
  ParallelPeripheral peripheral(state, options.lpt_plan);
  JtagTap tap(state, options.jtag_plan);
  // peripheral and tap are declared before the server, so both outlive it.
  ParallelSocketServer parallel(DecoderPort(peripheral, &tap));
  if (const std::optional<std::string> error = parallel.Open(options.lpt_socket_path)) {
    Report(*error);
    return 1;
  }
  // Declared after the socket's server, so it goes first, and leaves the socket's folder empty.
  StandInTrapFile trap_file;
  // On failure the return still runs the destructors, removing the socket and its folder.
  if (const std::optional<std::string> error =
          trap_file.Place(options.state_dir, parallel.made_folder())) {
    Report(*error);
    return 1;
  }
  // A reference into serial's device name, valid until serial goes out of scope at the end of Run.
  const std::string& slave_path = serial.device();
  // Made only once both servers and the trap file are ready, so a link never points at a device
  // that failed to start.
  if (!options.link_path.empty() && !CreateLink(options.link_path, slave_path)) return 1;

  // The device, unix: and trap: lines, in that order, are what other programs read from stdout.
  std::printf("%s\nunix:%s\ntrap:%s\n", slave_path.c_str(), parallel.path().c_str(),
              trap_file.path().c_str());
  // Flushed at once: when stdout is a pipe it is fully buffered, and the reader would otherwise
  // wait for the lines.
  std::fflush(stdout);
  Report("decodificador virtual en " + slave_path + " y unix:" + parallel.path());

  // One reporter for both sides; each violation gets its own stderr line.
  const auto report_violation = [](const std::string& violation) {
    Report("infracción del protocolo: " + violation);
  };
  serial.on_violation = report_violation;
  parallel.on_violation = report_violation;
  // The callbacks capture paths and state by reference, which stays valid because the loop runs
  // and ends inside Run.
  serial.on_eeprom_changed = [&] { SavePart(*paths, state, StoragePart::kEeprom); };
  // Each trap order that changes the flash or the EEPROM saves only the part it changed.
  tap.unit().trap().on_storage_changed = [&](StoragePart part) { SavePart(*paths, state, part); };
  // The last byte of a "%SL=" transfer comes through the parallel port; the decoder's line
  // about it goes out on the serial one.
  parallel.after_requests = [&] { serial.SendOwnLines(); };
  // Serial is attached first; either may be ready on a turn, and the loop calls each handler that
  // poll reports.
  ServerLoop loop;
  serial.Attach(loop);
  parallel.Attach(loop);
  // Returns once the stop flag is set; kPollMilliseconds bounds each wait, and a signal cuts the
  // wait short.
  loop.Run([] { return g_stop_requested != 0; }, kPollMilliseconds);

  // Everything is saved once more, whatever the callbacks already stored.
  const std::optional<std::string> state_error = SaveState(*paths, state);
  if (state_error) Report(*state_error);
  // The export is skipped when saving failed, and either failure makes saved false.
  const bool saved =
      !state_error && (options.export_dir.empty() || ExportMemory(options.export_dir, state));
  // RemoveLink leaves the link in place if it no longer points at this run's device.
  if (!options.link_path.empty()) RemoveLink(options.link_path, slave_path);
  Report("decodificador virtual detenido");
  // A save failure returns 1 before strict mode is considered, so it takes priority over 3.
  if (!saved) return 1;
  // A healthy PC sends nothing the decoder has to refuse; in strict mode that is a failure.
  constexpr int kExitViolations = 3;
  // options.strict is read here only for the exit code; violations are reported during the run
  // either way.
  return options.strict && !state.violations.empty() ? kExitViolations : 0;
}

}  // namespace
}  // namespace atalaya::sim

// All the work, and every exit code, comes from Run.
int main(int argc, char** argv) { return atalaya::sim::Run(argc, argv); }
