#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/lpt/port_io.h"
#include "platform/lpt/port_notes.h"

namespace atalaya {

class TextTable;

// A parallel port through the kernel's ppdev driver ("/dev/parportN"), claimed for one
// operation. ppdev reaches data, status and the control lines 0-3; the rest it does its own
// way, and this class gets as close as ppdev allows:
// - control bit 5 (data direction) becomes a PPDATADIR request whenever it changes;
// - control bit 4 (acknowledge interrupt) belongs to ppdev, which turns it on when it claims the
//   port and has no request to turn it off: a write asking it off is noted;
// - the extended control register cannot be written at all. The driver already keeps it in
//   byte mode with its interrupts off (0x34) while the port is claimed, which is the value the
//   engines ask for, and PPSETMODE tells ppdev the matching mode; any other value is noted.
// Reads of the control register give bits 0-3 from ppdev and bits 4-7 as last written, so a
// read-modify-write keeps what the program set.
class PpdevPort : public PortIo {
 public:
  // `device` is the ppdev node; `proc` the /proc root, where the kernel tells which driver is
  // using each port. Messages come from `texts`, which must outlive the port.
  PpdevPort(const TextTable& texts, std::string device, std::string proc = "/proc");
  ~PpdevPort() override;
  PpdevPort(const PpdevPort&) = delete;
  PpdevPort& operator=(const PpdevPort&) = delete;

  std::optional<std::string> Open() override;
  void Close() override;
  uint8_t In(uint16_t offset) override;
  void Out(uint16_t offset, uint8_t value) override;
  std::string Describe() const override;
  std::vector<std::string> TakeNotes() override { return notes_.Take(); }

 private:
  std::optional<std::string> Claim();
  std::string OpenFailure(int error) const;
  std::string ClaimFailure(int error) const;
  std::string InUseMessage() const;
  std::string PortFolder() const;
  bool PortInUse() const;
  void CloseDevice();
  void RequireOpen() const;
  void Request(unsigned long request, void* argument);
  void WriteControl(uint8_t value);
  void WriteExtendedControl(uint8_t value);

  const TextTable& texts_;
  const std::string device_;
  const std::string proc_;
  PortNotes notes_;
  int fd_ = -1;
  int port_number_ = -1;  // the ppdev minor, when the device is a ppdev node
  uint8_t control_ = 0;
  uint8_t extended_control_ = 0;
};

}  // namespace atalaya
