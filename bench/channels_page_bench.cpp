// The tuning page with a full list (2002 channels, 199 transponders), in the real window:
//   xvfb-run -a build/atalaya-channels-page-bench
// - loading the image file and showing the channel grid painted and coloured, from the
//   command to the painted rows (target: under 50 ms);
// - scrolling the channel grid from top to bottom three rows at a time, as a mouse wheel does,
//   each frame painted (target: no frame over 16 ms).
// It works in a data folder of its own, so the program's settings are not touched.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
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
};

Figures Summarise(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times.back()};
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

  atalaya::MainWindow window({data.toStdString() + "/", {}, {}, {}});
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

  QScrollBar* bar = grid->verticalScrollBar();
  bar->setValue(0);
  grid->viewport()->repaint();
  std::vector<double> frames;
  while (bar->value() < bar->maximum()) {
    QElapsedTimer timer;
    timer.start();
    bar->setValue(bar->value() + 3 * bar->singleStep());
    grid->viewport()->repaint();
    frames.push_back(Milliseconds(timer));
  }
  const Figures scroll = Summarise(frames);
  std::printf(
      "desplazamiento de arriba abajo: %zu cuadros, mediana %.2f ms, peor %.2f ms "
      "(objetivo: ninguno > 16 ms)\n",
      frames.size(), scroll.median_ms, scroll.worst_ms);
  return 0;
}
