// The byte loop of the firmware upload on the parallel port.
//   build/atalaya-lpt-bench
// BM_AccessesPerByte: the register accesses each byte costs (reads and writes apart), against
//   the sequence's own count of 3 reads and 3 writes, on a port that does nothing; the engine's
//   own time per access; and the ceiling in KB/s this gives on a legacy port where every access
//   takes about 1 µs.
// BM_SocketUpload: real KB/s to the virtual decoder program over its parallel-port socket, one
//   round trip per read, the writes batched in between.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <chrono>

#include "bench_support.h"
#include "core/config/text_table.h"
#include "core/lpt/parallel_port.h"
#include "platform/lpt/lpt_target.h"
#include "platform/lpt/port_choice.h"
#include "platform/steady_clock.h"
#include "support/recording_sinks.h"

namespace atalaya {
namespace {

LptDelays FastDelays() {
  LptDelays delays;
  delays.busy_ms = 300;
  return delays;  // no pulse stretching: the delay loops are the user's choice, not the engine's
}

void BM_AccessesPerByte(benchmark::State& state) {
  CountingPort port;
  SteadyClock clock;
  RecordingUser user;
  const TextTable texts;
  ParallelPort parallel(port, clock, FastDelays(), user, texts);
  uint8_t value = 0;
  for (auto _ : state) benchmark::DoNotOptimize(parallel.SendByte(value++));
  const auto bytes = static_cast<double>(state.iterations());
  const double reads = static_cast<double>(port.reads) / bytes;
  const double writes = static_cast<double>(port.writes) / bytes;
  state.counters["reads_per_byte"] = reads;
  state.counters["writes_per_byte"] = writes;
  state.counters["ns_per_access"] = benchmark::Counter(
      (reads + writes) * bytes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // At 1 µs an access: 10^6 accesses a second.
  state.counters["KBps_at_1us"] = 1e6 / (reads + writes) / 1024.0;
}
BENCHMARK(BM_AccessesPerByte);

std::string g_lpt;

void BM_SocketUpload(benchmark::State& state) {
  const std::optional<LptTarget> target = ParseLptTarget(g_lpt);
  if (!target) {
    state.SkipWithError("no hay decodificador virtual");
    return;
  }
  const TextTable texts;
  std::unique_ptr<PortIo> port = MakePortIo(*target, texts);
  if (auto error = port->Open()) {
    state.SkipWithError(error->c_str());
    return;
  }
  SteadyClock clock;
  RecordingUser user;
  ParallelPort parallel(*port, clock, FastDelays(), user, texts);
  constexpr int kBytes = 4096;
  int64_t refused = 0;
  for (auto _ : state) {
    for (int i = 0; i < kBytes; ++i) {
      refused += parallel.SendByte(static_cast<uint8_t>(i)) != ByteResult::kAccepted;
    }
  }
  port->Close();
  if (refused != 0) state.SkipWithError("el decodificador rechazó bytes");
  state.counters["KBps"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kBytes / 1024.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SocketUpload)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace atalaya

int main(int argc, char** argv) {
  return atalaya::RunBesideVirtualDecoder(
      argc, argv,
      [](const atalaya::VirtualDecoderProcess& decoder) {
        atalaya::g_lpt = decoder.lpt().toStdString();
      },
      atalaya::VirtualDecoderProcess::Reports::kDropped);
}
