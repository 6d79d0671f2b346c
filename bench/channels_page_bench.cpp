// The tuning page with a full list (2002 channels, 199 transponders), in the real window:
//   xvfb-run -a build/atalaya-channels-page-bench
// - loading the image file and showing the channel grid painted and coloured, from the
//   command to the painted rows (target: under 50 ms);
// - scrolling the channel grid from top to bottom a wheel notch at a time, each frame painted
//   and on screen (target: no frame over 16 ms).
// It works in a data folder of its own, so the program's settings are not touched.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "gui/channels/channels_page.h"
#include "gui/channels/list_grid.h"
#include "gui/main/main_window.h"
#include "platform/machine.h"
#include "sim/channel_image.h"

namespace {

struct Figures {
  double median_ms;
  double worst_ms;
  size_t over_16_ms;
};

Figures Summarise(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  const auto slow =
      static_cast<size_t>(times.end() - std::upper_bound(times.begin(), times.end(), 16.0));
  return {times[times.size() / 2], times.back(), slow};
}

double Milliseconds(const QElapsedTimer& timer) {
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QTemporaryDir folder;
  const QString data = folder.path() + "/INIs";
  QDir().mkpath(data);
  for (const QString& name :
       QDir(QString::fromStdString(atalaya::DefaultDataFolder())).entryList(QDir::Files)) {
    QFile::copy(QString::fromStdString(atalaya::DefaultDataFolder()) + "/" + name,
                data + "/" + name);
  }
  const QString image_path = folder.path() + "/list.bin";
  {
    QFile image(image_path);
    const std::string bytes = atalaya::sim::MakeFlashImageWithChannels(2002, 199);
    if (!image.open(QIODevice::WriteOnly) ||
        image.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size())) {
      std::fprintf(stderr, "no se pudo escribir la imagen de prueba\n");
      return 1;
    }
  }

  atalaya::MainWindow window({data.toStdString() + "/", {}, {}, {}, {}});
  window.resize(1000, 700);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 1;
  atalaya::ChannelsPage* page = window.channels_page();
  window.pages()->setCurrentWidget(page);
  // The large tables: 2000 channels and 200 transponders in the settings' terms.
  window.settings().channel_row_count = 2003;
  window.settings().transponder_row_count = 200;
  page->TableSizesChanged();
  QApplication::processEvents();

  atalaya::ListGrid* grid = page->channel_grid();
  std::vector<double> loads;
  for (int round = 0; round < 20; ++round) {
    QElapsedTimer timer;
    timer.start();
    page->LoadListFile(image_path, false);
    grid->viewport()->repaint();
    loads.push_back(Milliseconds(timer));
  }
  if (!window.channel_list().list_loaded() || grid->model()->rowCount() != 2002) {
    std::fprintf(stderr, "la lista no se cargó con 2002 canales\n");
    return 1;
  }
  const Figures load = Summarise(loads);
  std::printf(
      "carga de 2002 canales y 199 transpondedores hasta la tabla pintada: "
      "mediana %.2f ms, peor %.2f ms (objetivo < 50 ms)\n",
      load.median_ms, load.worst_ms);

  // A wheel notch down at a time, each frame what the user sees: the grid scrolled and the
  // rows that came into view painted and on screen. Then the same with the whole grid
  // repainted every frame, the most a frame can cost.
  QScrollBar* bar = grid->verticalScrollBar();
  const QPoint inside = grid->viewport()->rect().center();
  for (const bool whole_grid : {false, true}) {
    bar->setValue(0);
    QApplication::processEvents();
    std::vector<double> frames;
    while (bar->value() < bar->maximum()) {
      QElapsedTimer timer;
      timer.start();
      QWheelEvent wheel(inside, grid->viewport()->mapToGlobal(inside), QPoint(), QPoint(0, -120),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(grid->viewport(), &wheel);
      if (whole_grid) grid->viewport()->repaint();
      QApplication::processEvents();
      frames.push_back(Milliseconds(timer));
    }
    const Figures scroll = Summarise(frames);
    std::printf(
        "desplazamiento de arriba abajo con la rueda%s: %zu cuadros, mediana %.2f ms, peor "
        "%.2f ms, %zu por encima de 16 ms (objetivo: ninguno)\n",
        whole_grid ? ", repintando toda la tabla" : "", frames.size(), scroll.median_ms,
        scroll.worst_ms, scroll.over_16_ms);
  }
  return 0;
}
