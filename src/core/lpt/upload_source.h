#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/config/settings.h"

namespace atalaya {

class ChannelList;

// The " Comando " group: what announces an upload and what asks for its result.
struct UploadCommand {
  std::string_view announce;  // "%SL="
  std::string_view query;     // "%DL?"
  int caption_key;            // "SL (K2002)"
};
inline constexpr std::array<UploadCommand, 3> kUploadCommands = {{
    {"%SL=", "%DL?", 107},
    {"%PL=", "%PL?", 108},
    {"%FL=", "%FL?", 109},
}};

// What picking an address in "Dirección" sets: the command (0-based) and "Envío con fase 1 y 2".
struct AddressPreset {
  int command;
  bool phases;
};
// The preset of kFirmwareAddresses[index]; the first one's for a position outside the list.
AddressPreset PresetForAddress(int index);

// How an upload goes, as the page's controls (or the command line's options) say.
struct UploadOptions {
  std::string address = "7FE00000";  // one of kFirmwareAddresses
  int command = 0;                   // index in kUploadCommands
  bool phases = true;                // "Envío con fase 1 y 2"
  bool progress = true;              // "Mostrar Progreso"
};
// The settings' choices: FirmDireccion, the first of FirmComando1…3 set, Fase1y2, Progreso.
UploadOptions UploadOptionsOf(const Settings& settings);

// The most an upload can announce: its length travels as a 32-bit number.
inline constexpr uint64_t kMaxUploadLength = 0xFFFFFFFF;

// The 16-bit sum of every byte, modulo 65536.
uint16_t ByteSum(const uint8_t* data, size_t size);

// The announcement before its checksum: the command, the address, the length in at least 8
// upper-case hexadecimal digits and the byte sum in 4, with nothing between them.
std::string Announcement(const UploadOptions& options, const std::vector<uint8_t>& data);

// "Tabla canales FLASH": the loaded flash image with the edited tables written back into it.
// Nothing, with the message key to show in `refusal` (194 a RAM list, 195 no list), when there
// is no usable image; nothing and no key when building refused (the user was told).
std::optional<std::vector<uint8_t>> FlashTableData(ChannelList& list, std::string& image,
                                                   int& refusal);

}  // namespace atalaya
