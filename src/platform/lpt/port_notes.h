#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace atalaya {

class TextTable;

// The kinds of request a backend may be unable to carry out exactly.
enum class PortNote {
  kInterruptEnable,       // control bit 4 (acknowledge interrupt enable)
  kExtendedControlWrite,  // a value for the extended control register (base + 0x402)
  kExtendedControlRead,   // a read of the extended control register
  kStatusWrite,           // a write to the status register, which only reads
  kOtherRegister,         // a register outside data, status, control and extended control
};

// What a backend could not do as asked, for the log: each kind said once per operation, with the
// first request of that kind as an example, so a byte loop does not flood the log.
class PortNotes {
 public:
  // Notes are worded with `texts`, which must outlive this.
  explicit PortNotes(const TextTable& texts) : texts_(texts) {}

  // A new operation: every kind may be said again.
  void Restart();
  // `what` names the request in register terms ("Out(base+0x402, 0x35)").
  void Add(PortNote note, std::string_view what);
  // The notes added since the last call.
  std::vector<std::string> Take();

 private:
  const TextTable& texts_;
  uint32_t said_ = 0;
  std::vector<std::string> pending_;
};

// "In(base+0x401)", "Out(base+0x402, 0x35)": a register access as a note names it.
std::string ReadName(uint16_t offset);
std::string WriteName(uint16_t offset, uint8_t value);

}  // namespace atalaya
