#include "core/jtag/jtag_fields.h"

#include "core/eeprom/hex_value.h"
#include "core/service/checksum.h"

namespace atalaya {
namespace {

constexpr uint32_t kRamStart = 0x40000000;
constexpr uint32_t kRamEnd = 0x40200000;
constexpr uint32_t kVideoStart = 0xC0000000;
constexpr uint32_t kFlashTableMinimum = 0x50000;
constexpr uint32_t kCaptureMinimum = 0x98000;
constexpr size_t kFifthLength = 4;  // "80000"

std::string HexDigitsOnly(std::string_view text) {
  std::string kept;
  for (char c : text) {
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) kept += c;
  }
  return kept;
}

uint32_t Value(std::string_view hex) { return static_cast<uint32_t>(HexValue(hex)); }

}  // namespace

std::string AddressWhileTyping(std::string_view text) {
  if (text.empty()) return std::string(kJtagAddresses[0]);
  return HexDigitsOnly(text);
}

std::string AddressOnLeaving(std::string_view text) {
  const std::string digits = text.size() > 8 ? std::string(kJtagAddresses[0]) : std::string(text);
  return HexDigits(Value(digits) & ~uint32_t{3}, 8);
}

std::string LengthWhileTyping(std::string_view text) {
  if (text.empty()) return std::string(kJtagLengths[kFifthLength]);
  return HexDigitsOnly(text);
}

std::string LengthOnLeaving(std::string_view text) {
  std::string digits(text);
  if (Value(digits) == 0) digits = kJtagLengths[0];
  if (digits.size() > 6) digits = kJtagLengths[kFifthLength];
  return HexDigits(Value(digits) & 0xFFFFFC, 6);
}

uint32_t RamTableSize(const Settings& settings) {
  return settings.channel_count == 1 ? 0xEC00 : 0x7600;
}

SourcePreset PresetForSource(JtagSource source, const Settings& settings) {
  switch (source) {
    case JtagSource::kRamTable:
      return {"401289A0", settings.channel_count == 1 ? "EC00" : "7600"};
    case JtagSource::kCapture:
      return {"C00D0000", "98000"};
    case JtagSource::kFlashTable:
      return {settings.flash2_start, "50000"};
    case JtagSource::kEeprom:
      return {"00000000", "00800"};
    case JtagSource::kFile:
      break;
  }
  return {};
}

bool ReceiveRangeAllowed(JtagSource source, uint32_t address, uint32_t count,
                         const Settings& settings) {
  switch (source) {
    case JtagSource::kRamTable:
      return address >= kRamStart && address < kRamEnd && count >= 0x7600;
    case JtagSource::kFlashTable: {
      const uint64_t start = Value(settings.flash2_start);
      const uint64_t end = start + settings.flash_layouts[1].ChipSize();
      return address >= start && address < end && count >= kFlashTableMinimum;
    }
    case JtagSource::kCapture:
      return address >= kVideoStart && count >= kCaptureMinimum;
    case JtagSource::kFile:
    case JtagSource::kEeprom:
      break;
  }
  return true;
}

}  // namespace atalaya
