#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/lpt/port_io.h"
#include "platform/lpt/port_notes.h"

namespace atalaya {

class TextTable;

// The PC's own I/O ports at a base address: base..base+2 and base+0x400..base+0x402, reached
// with single in/out instructions. Access needs root or CAP_SYS_RAWIO. The kernel grants it to
// the calling thread only, so Open, In, Out and Close must run on one thread (the operation's).
// Offsets outside the two ranges are never touched: they are noted and read as 0xFF.
class DirectIoPort : public PortIo {
 public:
  // Messages come from `texts`, which must outlive the port.
  DirectIoPort(const TextTable& texts, uint16_t base);
  ~DirectIoPort() override;
  DirectIoPort(const DirectIoPort&) = delete;
  DirectIoPort& operator=(const DirectIoPort&) = delete;

  std::optional<std::string> Open() override;
  void Close() override;
  uint8_t In(uint16_t offset) override;
  void Out(uint16_t offset, uint8_t value) override;
  std::string Describe() const override;
  std::vector<std::string> TakeNotes() override { return notes_.Take(); }

 private:
  enum class Grant { kNone, kPortRanges, kPrivilegeLevel };

  std::string Failure(int error) const;
  bool Reachable(uint16_t offset);

  const TextTable& texts_;
  const uint16_t base_;
  PortNotes notes_;
  Grant grant_ = Grant::kNone;
};

}  // namespace atalaya
