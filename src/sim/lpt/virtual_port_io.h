#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/lpt/port_io.h"
#include "sim/lpt/decoder_port.h"
#include "sim/lpt/parallel_peripheral.h"

namespace atalaya::sim {

// The parallel port wired straight to the virtual decoder in the same program, for tests and
// benchmarks of the PC's parallel-port and JTAG steps: every access is one call into the
// decoder's port, with nothing allocated on the way. Made from the loader alone, the port has
// the firmware loader only; made from a DecoderPort, the JTAG cable is on it too.
//
// The loader's plan decides when the port is lost (close_after_accesses, counted from each
// Open), as a socket to a decoder that goes away would be. An access while the port is not open
// is recorded as a violation: a healthy PC opens access first.
class VirtualPortIo : public PortIo {
 public:
  explicit VirtualPortIo(ParallelPeripheral& peripheral) : port_(peripheral) {}
  explicit VirtualPortIo(const DecoderPort& port) : port_(port) {}

  std::optional<std::string> Open() override;
  void Close() override;
  uint8_t In(uint16_t offset) override;
  void Out(uint16_t offset, uint8_t value) override;
  std::string Describe() const override;

  bool is_open() const { return open_; }
  int64_t accesses() const { return accesses_; }  // since the last Open

 private:
  // Counts the access; throws PortLost once the plan's number of accesses has been served.
  void Count();

  DecoderPort port_;
  bool open_ = false;
  int64_t accesses_ = 0;
};

}  // namespace atalaya::sim
