/*
 * Moves the decoder's EEPROM array to and from a raw file of kEepromSize bytes. Size checks,
 * Spanish messages and the replace-through-temporary write all come from the image-file helpers.
 */
#include "sim/state/eeprom_file.h"

#include <algorithm>

#include "sim/state/image_file.h"

namespace atalaya::sim {

std::optional<std::string> LoadEepromFile(const std::string& path, Eeprom& eeprom) {
  std::string bytes;
  if (std::optional<std::string> error = LoadImageFile(path, kEepromSize, "de EEPROM", bytes)) {
    return error;
  }
  // LoadImageFile accepted exactly kEepromSize bytes, so this fills the whole array.
  std::copy_n(bytes.begin(), kEepromSize, eeprom.begin());
  return std::nullopt;
}

std::optional<std::string> SaveEepromFile(const std::string& path, const Eeprom& eeprom) {
  const std::string_view bytes(reinterpret_cast<const char*>(eeprom.data()), eeprom.size());
  return SaveImageFile(path, "de EEPROM", bytes);
}

}  // namespace atalaya::sim
