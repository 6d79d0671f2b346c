// Saves a picture of the main window, page by page, for a person to look at (the README's
// pictures come from it, through scripts/screenshots.sh):
//   build/atalaya-screenshot OUT_PREFIX [DATA_FOLDER [CAPTURE [LIST_IMAGE [PORT LPT TRAP]]]]
// writes OUT_PREFIX-0.png … OUT_PREFIX-7.png and OUT_PREFIX-fields.png. With a decoder's ports
// (the virtual decoder's), each page first does what a technician would: the EEPROM read over
// the serial link, the CPU identified over JTAG, the decoder's parallel port checked, a line in
// the terminal. A capture file is shown on the picture page, a flash image's list on the tuning
// page. Runs on any Qt platform (offscreen, xvfb); answers the program's messages itself.
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <cstdio>
#include <string>

#include "gui/channels/channels_page.h"
#include "gui/eeprom/eeprom_page.h"
#include "gui/image/picture_page.h"
#include "gui/jtag/jtag_page.h"
#include "gui/lpt/firmware_page.h"
#include "gui/main/main_window.h"
#include "gui/service/terminal_page.h"
#include "gui/shell/page_lock.h"
#include "platform/machine.h"
#include "support/recording_sinks.h"

namespace {

// Presses `button` and waits until no page is locked: the operation it started has ended.
// False when it did not end in time.
bool RunAndWait(atalaya::MainWindow& window, QPushButton* button) {
  button->click();
  return QTest::qWaitFor(
      [&window] {
        for (const char* sheet : {"TabSheet1", "TabSheet2", "TabSheet3"}) {
          if (atalaya::IsPageLocked(window.findChild<QWidget*>(sheet))) return false;
        }
        return true;
      },
      120000);
}

// The window as it shows now, in at most 256 colours: a page of widgets needs no more, and the
// file stays small enough to keep beside the README. A page showing a picture keeps its colours.
bool SaveWindow(atalaya::MainWindow& window, const QString& path) {
  QImage picture = window.grab().toImage();
  if (window.pages()->currentWidget() != window.picture_page()) {
    picture =
        picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
  }
  if (!picture.save(path, "PNG", 9)) return false;
  std::printf("%s\n", qPrintable(path));
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fputs(
        "uso: atalaya-screenshot PREFIJO [CARPETA_DE_DATOS [CAPTURA [IMAGEN_DE_LISTA [PUERTO LPT "
        "TRAP]]]]\n",
        stderr);
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  const auto argument = [&](int index) { return argc > index ? std::string(argv[index]) : ""; };
  const std::string data = argc > 2 ? argument(2) : atalaya::DefaultDataFolder();
  atalaya::RecordingUser user;
  atalaya::MainWindow window(
      {data, atalaya::ListSerialPorts(), argument(5), argument(6), argument(7)}, &user);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 1;
  if (argc > 3) window.picture_page()->LoadCapture(QString::fromLocal8Bit(argv[3]));
  if (argc > 4) window.channels_page()->LoadListFile(QString::fromLocal8Bit(argv[4]), false);
  if (argc > 7) {
    for (QPushButton* button :
         {window.eeprom_page()->receive_button(), window.jtag_page()->cpu_button(),
          window.firmware_page()->check_button()}) {
      if (!RunAndWait(window, button)) {
        std::fprintf(stderr, "la operación de %s no terminó\n", qPrintable(button->text()));
        return 1;
      }
    }
    QLineEdit* line = window.terminal_page()->input();
    line->setText("%PR?");
    QTest::keyClick(line, Qt::Key_Return);
    QTest::qWait(500);
  }
  for (int page = 0; page < window.pages()->count(); ++page) {
    window.pages()->setCurrentIndex(page);
    QTest::qWait(100);
    if (!SaveWindow(window, QString("%1-%2.png").arg(argv[1]).arg(page))) return 1;
  }
  // The Eeprom page's second inner page, the interpreted fields.
  window.pages()->setCurrentIndex(0);
  window.eeprom_page()->inner_pages()->setCurrentIndex(1);
  QTest::qWait(100);
  return SaveWindow(window, QString("%1-fields.png").arg(argv[1])) ? 0 : 1;
}
