// The JTAG cable and the debug link, on a port that does nothing, on the virtual decoder in
// this program, and over its socket.
//   build/atalaya-jtag-bench
// BM_LinkBit: the accesses of one link bit (a read and two writes when TDI repeats, three when it
//   changes) and the engine's own time per access.
// BM_ReadBlock / BM_WriteBlock: accesses per byte of a 256-byte read and a 252-byte write on the
//   virtual decoder, reads and writes apart; "capture_s_at_1us" is what a 98000-byte capture
//   would take on a legacy port where every access costs about 1 µs.
// BM_CaptureInProcess: the whole 98000-byte capture from the virtual decoder in this program.
// BM_SocketCapture: real KB/s of a receive from the virtual decoder program over its socket.
// BM_FlashSend/0 and /1: a 2 MiB firmware programmed into the virtual decoder's firmware chip
//   through the trap routine, over an erased chip (every block erased, programmed and verified)
//   and once more unchanged (every block compared, none written): seconds, accesses per byte
//   (reads and writes apart) and the seconds at 1 µs per access. The unchanged send should cost
//   reads only, and at most 40 % of the full one.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "bench_support.h"
#include "core/config/text_table.h"
#include "core/jtag/debug_link.h"
#include "core/jtag/flash_programming.h"
#include "core/jtag/jtag_transfers.h"
#include "core/jtag/trap_mark.h"
#include "platform/lpt/lpt_target.h"
#include "platform/lpt/port_choice.h"
#include "platform/steady_clock.h"
#include "sim/jtag/jtag_tap.h"
#include "sim/lpt/decoder_port.h"
#include "sim/lpt/parallel_peripheral.h"
#include "sim/lpt/virtual_port_io.h"
#include "support/recording_sinks.h"

namespace atalaya {
namespace {

constexpr double kCaptureBytes = 0x98000;

// The virtual decoder in this program, its port counted.
struct InProcess {
  InProcess()
      : loader(state),
        tap(state),
        port(sim::DecoderPort(loader, &tap)),
        counted(&port),
        cable(counted, clock, 0),
        link(cable, 1024, log, user, texts) {
    sim::PutStartingContents(state);
    counted.Open();
    link.BeginConnection();
    cable.EnterLinkMode();
    counted.reads = counted.writes = 0;
  }
  sim::DecoderState state;
  sim::ParallelPeripheral loader;
  sim::JtagTap tap;
  sim::VirtualPortIo port;
  CountingPort counted;
  SteadyClock clock;
  RecordingLog log;
  RecordingUser user;
  TextTable texts;
  JtagCable cable;
  DebugLink link;
};

void SetAccessCounters(benchmark::State& state, const CountingPort& port, double bytes) {
  state.counters["reads_per_byte"] = static_cast<double>(port.reads) / bytes;
  state.counters["writes_per_byte"] = static_cast<double>(port.writes) / bytes;
  state.counters["capture_s_at_1us"] =
      static_cast<double>(port.reads + port.writes) / bytes * kCaptureBytes / 1e6;
}

void BM_LinkBit(benchmark::State& state) {
  CountingPort port;
  SteadyClock clock;
  JtagCable cable(port, clock, 0);
  bool tdi = false;
  for (auto _ : state) {
    benchmark::DoNotOptimize(cable.ClockTap(false, tdi, true));
    if (state.range(0) != 0) tdi = !tdi;
  }
  const auto bits = static_cast<double>(state.iterations());
  state.counters["reads_per_bit"] = static_cast<double>(port.reads) / bits;
  state.counters["writes_per_bit"] = static_cast<double>(port.writes) / bits;
  state.counters["ns_per_access"] =
      benchmark::Counter(static_cast<double>(port.reads + port.writes),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LinkBit)->Arg(0)->Arg(1);

void BM_ReadBlock(benchmark::State& state) {
  InProcess rig;
  ReadBuffer buffer{};
  int64_t bytes = 0;
  for (auto _ : state) bytes += rig.link.ReadBlock(0xC00D0000, buffer);
  if (bytes != 256 * state.iterations()) state.SkipWithError("una lectura falló");
  SetAccessCounters(state, rig.counted, static_cast<double>(bytes));
}
BENCHMARK(BM_ReadBlock);

void BM_WriteBlock(benchmark::State& state) {
  InProcess rig;
  std::vector<uint8_t> data(252, 0x5A);
  int64_t bytes = 0;
  for (auto _ : state) bytes += rig.link.WriteBlock(0x40000000, data);
  if (bytes != 252 * state.iterations()) state.SkipWithError("una escritura falló");
  SetAccessCounters(state, rig.counted, static_cast<double>(bytes));
}
BENCHMARK(BM_WriteBlock);

void BM_CaptureInProcess(benchmark::State& state) {
  InProcess rig;
  RecordingStatus status;
  for (auto _ : state) {
    MemoryImage image = MemoryImage::ForReceive(0x98000);
    const uint32_t got =
        ReceiveRange(rig.link, image, 0xC00D0000, 0x98000, {status, rig.clock, rig.texts});
    if (got < 0x98000) state.SkipWithError("la captura quedó corta");
  }
}
BENCHMARK(BM_CaptureInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string g_lpt;

void BM_FlashSend(benchmark::State& state) {
  const bool unchanged = state.range(0) == 1;
  std::vector<uint8_t> firmware(2u << 20);
  for (size_t i = 0; i < firmware.size(); ++i)
    firmware[i] = static_cast<uint8_t>(i * 31 + (i >> 12));
  std::string routine(kStandInTrapMark);
  routine.resize(kTrapRoutineLength);
  for (auto _ : state) {
    state.PauseTiming();
    InProcess decoder;
    RecordingStatus status;
    JtagContext context{status, decoder.log, decoder.user, decoder.texts, decoder.clock};
    TrapState trap_state;
    TrapSetup setup{trap_state, 0x40010000, [&] { return std::optional(routine); }, true};
    TrapRoutine trap(decoder.link, setup, context);
    const FlashChipPlace chip{0x7FE00000, decoder.state.memory.firmware_chip().layout()};
    const FlashSend send{firmware, 0x7FE00000, chip, true, false, FlashCaller::kFile, {}};
    if (unchanged) ProgramFlash(decoder.link, trap, send, context);
    decoder.counted.reads = decoder.counted.writes = 0;
    state.ResumeTiming();
    if (ProgramFlash(decoder.link, trap, send, context).done != firmware.size()) {
      state.SkipWithError("el envío no se completó");
    }
    state.PauseTiming();
    SetAccessCounters(state, decoder.counted, static_cast<double>(firmware.size()));
    state.counters["s_at_1us"] =
        static_cast<double>(decoder.counted.reads + decoder.counted.writes) / 1e6;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FlashSend)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_SocketCapture(benchmark::State& state) {
  const std::optional<LptTarget> target = ParseLptTarget(g_lpt);
  const TextTable texts;
  if (!target) {
    state.SkipWithError("no hay decodificador virtual");
    return;
  }
  std::unique_ptr<PortIo> port = MakePortIo(*target, texts);
  if (auto error = port->Open()) {
    state.SkipWithError(error->c_str());
    return;
  }
  SteadyClock clock;
  RecordingLog log;
  RecordingUser user;
  RecordingStatus status;
  JtagCable cable(*port, clock, 0);
  DebugLink link(cable, 1024, log, user, texts);
  link.BeginConnection();
  constexpr uint32_t kBytes = 0x1000;  // a part of the capture: the socket is slow
  for (auto _ : state) {
    MemoryImage image = MemoryImage::ForReceive(kBytes);
    if (ReceiveRange(link, image, 0xC00D0000, kBytes, {status, clock, texts}) < kBytes) {
      state.SkipWithError("la lectura quedó corta");
    }
  }
  link.EndConnection();
  port->Close();
  state.counters["KBps"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kBytes / 1024.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SocketCapture)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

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
