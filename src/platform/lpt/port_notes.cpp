/*
 * Collects once-per-kind notes for the log. said_ holds one bit per PortNote, Add drops repeats,
 * Take hands over the pending list and empties it, and Restart clears both for a new operation.
 */
#include "platform/lpt/port_notes.h"

#include <utility>

#include "core/config/text_table.h"
#include "platform/lpt/lpt_target.h"

namespace atalaya {
namespace {

std::string RegisterName(uint16_t offset) { return "base+" + HexAddress(offset); }

}  // namespace

void PortNotes::Restart() {
  said_ = 0;
  pending_.clear();
}

void PortNotes::Add(PortNote note, std::string_view what) {
  // Kind k sets bit k, so the 32-bit mask covers up to 32 kinds; kOtherRegister uses bit 4.
  const uint32_t bit = 1u << static_cast<unsigned>(note);
  if ((said_ & bit) != 0) return;
  said_ |= bit;
  pending_.push_back(texts_.Text(ExtraText::kLptCannotDo) + " " + std::string(what));
}

std::vector<std::string> PortNotes::Take() { return std::exchange(pending_, {}); }

std::string ReadName(uint16_t offset) { return "In(" + RegisterName(offset) + ")"; }

std::string WriteName(uint16_t offset, uint8_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Always two uppercase digits, from the high and low nibbles: 0x35 gives "0x35" and 10 gives
  // "0x0A", where HexAddress would drop the leading zero.
  const char byte[] = {'0', 'x', kDigits[value >> 4], kDigits[value & 0xF], '\0'};
  return "Out(" + RegisterName(offset) + ", " + byte + ")";
}

}  // namespace atalaya
