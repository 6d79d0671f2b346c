// A full EEPROM read and a full write against the virtual decoder program over a real
// pseudo-terminal, through QSerialPort and the same engines as the window.
//   build/atalaya-eeprom-bench
// Reports rows per second and the CPU time this program spends per row (its own thread only:
// the virtual decoder runs in another process). A real 9600-baud line needs about 50 ms a row.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QEventLoop>

#include "bench_support.h"
#include "core/config/text_table.h"
#include "core/eeprom/eeprom_image.h"
#include "core/service/eeprom_transfer.h"
#include "core/service/service_link.h"
#include "core/service/service_session.h"
#include "platform/serial/qt_reply_timer.h"
#include "platform/serial/qt_serial_port.h"
#include "platform/steady_clock.h"
#include "support/recording_sinks.h"

namespace atalaya {
namespace {

double ThreadCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

QString g_device;

void RunTransfer(benchmark::State& state, TransferKind kind) {
  RecordingLog log;
  RecordingStatus status;
  RecordingPages pages;
  RecordingUser user;
  TextTable texts;
  SteadyClock clock;
  QtReplyTimer timer;
  QtSerialPort port(texts);
  EepromImage image;
  ServiceSession session(port, timer, image,
                         ServiceSessionSinks{log, status, log, pages, user, texts, clock});
  ServiceLink& link = session.link();
  EepromTransfer& transfer = session.eeprom();
  FeedLink(port, timer, link);
  port.Apply(SerialLine{g_device.toStdString()});
  if (auto error = port.Open()) {
    state.SkipWithError(error->c_str());
    return;
  }

  QEventLoop loop;
  TransferOutcome outcome = TransferOutcome::kSuccess;
  transfer.on_finished = [&](TransferOutcome result) {
    outcome = result;
    loop.quit();
  };
  double cpu = 0;
  for (auto _ : state) {
    const double cpu_before = ThreadCpuSeconds();
    transfer.Start(kind, TransferRange::kAll, 1);
    loop.exec();
    cpu += ThreadCpuSeconds() - cpu_before;
    if (outcome != TransferOutcome::kSuccess) {
      state.SkipWithError("la transferencia no terminó bien");
      return;
    }
  }
  const double rows = 128.0 * static_cast<double>(state.iterations());
  state.counters["rows_per_s"] = benchmark::Counter(rows, benchmark::Counter::kIsRate);
  state.counters["cpu_ms_per_row"] = cpu * 1000.0 / rows;
}

void BM_FullRead(benchmark::State& state) { RunTransfer(state, TransferKind::kRead); }
void BM_FullWrite(benchmark::State& state) { RunTransfer(state, TransferKind::kWrite); }
BENCHMARK(BM_FullRead)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullWrite)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace atalaya

int main(int argc, char** argv) {
  return atalaya::RunBesideVirtualDecoder(
      argc, argv,
      [](const atalaya::VirtualDecoderProcess& decoder) { atalaya::g_device = decoder.device(); });
}
