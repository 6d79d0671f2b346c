// Program entry of the Atalaya window.

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/program_version.h"
#include "gui/main/main_window.h"
#include "platform/lpt/lpt_target.h"
#include "platform/machine.h"

namespace {

// Without a display Qt aborts with a terse platform-plugin error; say instead what is missing
// and how to start the program anyway.
bool HasDisplay() {
  const auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

// The end of a session (SIGTERM, SIGHUP) or Ctrl+C in the terminal closes the window as its
// close button does, so the settings are saved; a task that is running keeps it open. The
// handler only writes a byte; the window is closed from the event loop.
int quit_pipe[2] = {-1, -1};

void OnQuitSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(quit_pipe[0], &byte, 1);
}

void CloseOnQuitSignals(QWidget& window) {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, quit_pipe) != 0) return;
  auto* notifier = new QSocketNotifier(quit_pipe[1], QSocketNotifier::Read, &window);
  QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
    char byte = 0;
    [[maybe_unused]] const ssize_t read = ::read(quit_pipe[1], &byte, 1);
    window.close();
  });
  struct sigaction action = {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(signal, &action, nullptr);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc == 2 &&
      (std::string_view(argv[1]) == "--version" || std::string_view(argv[1]) == "-V")) {
    std::printf("atalaya %s\n", atalaya::kProgramVersion);
    return 0;
  }
  if (!HasDisplay()) {
    std::fputs(
        "atalaya: no hay pantalla (DISPLAY y WAYLAND_DISPLAY están vacías).\n"
        "Atalaya es un programa de ventanas. Para abrirlo sin pantalla real:\n"
        "  xvfb-run -a ./build/atalaya\n"
        "o en una sesión gráfica, desde su terminal: ./build/atalaya\n",
        stderr);
    return 2;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName("Atalaya");
  // --port PATH: a device the port list does not show, such as the virtual decoder's.
  // --lpt PORT: the parallel port for this run, such as the virtual decoder's socket.
  // --trap FILE: the trap routine file, instead of trap.bin beside the program.
  std::string extra_port;
  std::string lpt;
  std::string trap;
  const QStringList arguments = QApplication::arguments();
  for (int i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == "--port" && i + 1 < arguments.size()) {
      extra_port = arguments[++i].toStdString();
    } else if (arguments[i] == "--lpt" && i + 1 < arguments.size() &&
               atalaya::ParseLptTarget(arguments[i + 1].toStdString())) {
      lpt = arguments[++i].toStdString();
    } else if (arguments[i] == "--trap" && i + 1 < arguments.size()) {
      trap = arguments[++i].toStdString();
    } else {
      std::fprintf(stderr,
                   "uso: atalaya [--port DISPOSITIVO] [--lpt PUERTO] [--trap ARCHIVO] | --version\n"
                   "PUERTO: ppdev:/dev/parportN, io:0xBASE, unix:RUTA o tcp:MÁQUINA:PUERTO\n");
      return 2;
    }
  }
  atalaya::MainWindow window(
      {atalaya::DefaultDataFolder(), atalaya::ListSerialPorts(), extra_port, lpt, trap});
  window.show();
  CloseOnQuitSignals(window);
  return QApplication::exec();
}
