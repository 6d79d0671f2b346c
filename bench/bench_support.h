#pragma once

// What the benchmarks that talk to ports share: a port that counts the accesses made through
// it, and a main that starts the virtual decoder program beside them.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <functional>

#include "core/lpt/port_io.h"
#include "support/virtual_decoder_process.h"

namespace atalaya {

// Counts the accesses of the port it stands before. Alone it is a port that costs nothing and
// takes every byte at once (status: not busy, nAck high, TDO low; control reads back), so what
// a benchmark measures through it is the engine itself.
class CountingPort : public PortIo {
 public:
  explicit CountingPort(PortIo* port = nullptr) : port_(port) {}
  std::optional<std::string> Open() override { return port_ ? port_->Open() : std::nullopt; }
  void Close() override {
    if (port_) port_->Close();
  }
  std::string Describe() const override { return "contador"; }
  uint8_t In(uint16_t offset) override {
    ++reads;
    if (port_) return port_->In(offset);
    return offset == kControlRegister ? control_ : 0xC8;
  }
  void Out(uint16_t offset, uint8_t value) override {
    ++writes;
    if (port_) port_->Out(offset, value);
    if (offset == kControlRegister) control_ = value;
  }
  int64_t reads = 0;
  int64_t writes = 0;

 private:
  PortIo* port_;
  uint8_t control_ = 0x0C;
};

// Starts the virtual decoder program, hands it to `take` (its device, its socket), then runs
// the benchmarks of the command line. `reports` drops the decoder's reports for benchmarks that
// make it report every byte.
inline int RunBesideVirtualDecoder(
    int argc, char** argv, const std::function<void(const VirtualDecoderProcess&)>& take,
    VirtualDecoderProcess::Reports reports = VirtualDecoderProcess::Reports::kShown) {
  QCoreApplication app(argc, argv);
  VirtualDecoderProcess decoder({}, reports);
  if (!decoder.started()) return 1;
  take(decoder);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace atalaya
