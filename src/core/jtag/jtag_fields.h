#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/config/settings.h"

namespace atalaya {

// The " Usar " group of the page "Firmware (JTag)".
enum class JtagSource { kRamTable, kFlashTable, kFile, kCapture, kEeprom };

inline constexpr std::array<std::string_view, 6> kJtagAddresses = {
    "401289A0", "401F1B70", "7FE00000", "60000000", "C00D0000", "C0168000"};
inline constexpr std::array<std::string_view, 13> kJtagLengths = {
    "4",      "7600",   "EC00",   "50000",  "80000",  "98000", "100000",
    "180000", "200000", "280000", "300000", "380000", "400000"};

// The address field as it is being typed: upper case, hexadecimal digits only; empty picks the
// first entry.
std::string AddressWhileTyping(std::string_view text);
// The address field once left: the first entry for more than 8 digits, then the value rounded
// down to a word as 8 digits.
std::string AddressOnLeaving(std::string_view text);
// The length field as it is being typed: as the address, empty picks "80000".
std::string LengthWhileTyping(std::string_view text);
// The length field once left: "4" for 0, "80000" for more than 6 digits, then the low 24 bits
// rounded down to a word as 6 digits.
std::string LengthOnLeaving(std::string_view text);

// What clicking a source puts in the two fields; an empty text leaves that field as it is.
struct SourcePreset {
  std::string address;
  std::string length;
};
SourcePreset PresetForSource(JtagSource source, const Settings& settings);

// Whether "Recibir" may read `count` bytes at `address` for `source`: the RAM table from RAM,
// the flash table from the channel-list chip, the capture from the video memory, each at least
// its table's size; a file anything.
bool ReceiveRangeAllowed(JtagSource source, uint32_t address, uint32_t count,
                         const Settings& settings);

// The RAM channel table's size for the settings' channel count.
uint32_t RamTableSize(const Settings& settings);

}  // namespace atalaya
