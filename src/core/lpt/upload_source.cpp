/*
 * Turns the settings and a chosen firmware address into UploadOptions, and builds what an upload
 * sends: the byte sum, the announcement string and, for the flash channel table, the image bytes.
 * The presets and kUploadCommands are indexed by the same positions the settings store.
 */
#include "core/lpt/upload_source.h"

#include "core/channels/channel_list.h"
#include "core/config/text_keys.h"
#include "core/service/checksum.h"

namespace atalaya {
namespace {

constexpr std::array<AddressPreset, 4> kAddressPresets = {{
    {0, true},   // 7FE00000: SL, with phases 1 and 2
    {2, false},  // 7FF60000: FL
    {2, false},  // FFF90000: FL
    {1, false},  // FFF82000: PL
}};

}  // namespace

AddressPreset PresetForAddress(int index) {
  // Any out-of-range index, negative ones included, gets the first preset.
  if (index < 0 || index >= static_cast<int>(kAddressPresets.size())) return kAddressPresets[0];
  return kAddressPresets[static_cast<size_t>(index)];
}

UploadOptions UploadOptionsOf(const Settings& settings) {
  UploadOptions options;
  const int address = settings.firmware_address;
  // An out-of-range FirmDireccion keeps the default address "7FE00000".
  if (address >= 0 && address < static_cast<int>(kFirmwareAddresses.size())) {
    options.address = kFirmwareAddresses[static_cast<size_t>(address)];
  }
  // The first set flag wins. With none set, the result is command 0, the same as FirmComando1.
  options.command = settings.firm_comando1   ? 0
                    : settings.firm_comando2 ? 1
                    : settings.firm_comando3 ? 2
                                             : 0;
  options.phases = settings.fase1y2;
  options.progress = settings.progreso;
  return options;
}

uint16_t ByteSum(const uint8_t* data, size_t size) {
  uint32_t sum = 0;
  // The 32-bit sum may wrap on huge input without changing the result, because 65536 divides 2^32.
  // For example, 300 bytes of 0xFF sum to 76500, which is kept as 76500 − 65536 = 10964.
  for (size_t i = 0; i < size; ++i) sum += data[i];
  return static_cast<uint16_t>(sum);
}

std::string Announcement(const UploadOptions& options, const std::vector<uint8_t>& data) {
  const UploadCommand& command = kUploadCommands[static_cast<size_t>(options.command)];
  return std::string(command.announce) + options.address + HexDigits(data.size(), 8) +
         HexDigits(ByteSum(data.data(), data.size()), 4);
}

std::optional<std::vector<uint8_t>> FlashTableData(ChannelList& list, std::string& image,
                                                   int& refusal) {
  refusal = -1;
  if (!list.list_loaded() || list.ram_list() || image.empty()) {
    // The RAM key is used only when a list is loaded and it is a RAM list. No list, or an empty
    // image with a flash list, gets kNoListLoaded.
    refusal = list.list_loaded() && list.ram_list() ? text_key::kRamListHasNoTransponders
                                                    : text_key::kNoListLoaded;
    return std::nullopt;
  }
  // A failed build returns with refusal still −1. On success, image holds the built bytes and the
  // result is a copy of them.
  if (!list.BuildImage(image)) return std::nullopt;
  return std::vector<uint8_t>(image.begin(), image.end());
}

}  // namespace atalaya
