/*
 * Keeps the decoder's storage parts (EEPROM, both flash chips, boot area) as one raw file each in
 * a state folder. kParts ties each part to its file name and to the name used in messages. Loading
 * reads every present file before changing the state, then writes out whichever files were missing
 * from the current contents. Saving writes each part through SaveImageFile.
 */
#include "sim/state/state_folder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <span>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "sim/state/image_file.h"

namespace atalaya::sim {
namespace {

struct Part {
  StoragePart part;
  const char* file;
  const char* what;  // as the user's messages name it
};

// The order here is the order in which parts are loaded and saved, and so which error is reported
// first.
constexpr Part kParts[] = {
    {StoragePart::kEeprom, "eeprom.bin", "de EEPROM"},
    {StoragePart::kFirmwareChip, "flash-firmware.bin", "de la flash del firmware"},
    {StoragePart::kListChip, "flash-list.bin", "de la flash de la lista de canales"},
    {StoragePart::kBootArea, "boot-area.bin", "de la zona de arranque"},
};

// A view over the part's own storage with no copy, valid only while that storage lives and keeps
// its size.
std::string_view AsText(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Its size is also the exact file size LoadImageFile demands for the part.
std::string_view BytesOf(const DecoderState& state, StoragePart part) {
  switch (part) {
    case StoragePart::kEeprom:
      return AsText(state.eeprom);
    case StoragePart::kFirmwareChip:
      return AsText(state.memory.firmware_chip().bytes());
    case StoragePart::kListChip:
      return AsText(state.memory.list_chip().bytes());
    case StoragePart::kBootArea:
      return AsText(state.memory.boot_area());
  }
  // Reached only for a value outside the enum.
  return {};
}

// `bytes` is exactly the part's size, as LoadImageFile checked.
void Take(DecoderState& state, StoragePart part, const std::string& bytes) {
  switch (part) {
    case StoragePart::kEeprom:
      std::copy(bytes.begin(), bytes.end(), state.eeprom.begin());
      return;
    case StoragePart::kFirmwareChip:
      // Load erases the chip first, so it ends up holding exactly the file's bytes.
      state.memory.firmware_chip().Load(bytes);
      return;
    case StoragePart::kListChip:
      state.memory.list_chip().Load(bytes);
      return;
    case StoragePart::kBootArea:
      std::copy(bytes.begin(), bytes.end(), state.memory.boot_area().begin());
      return;
  }
}

bool Missing(const std::string& path) {
  struct stat info {};
  // Only a definite ENOENT counts as missing; any other stat failure, such as a denied permission,
  // is left to LoadImageFile to report.
  return ::stat(path.c_str(), &info) != 0 && errno == ENOENT;
}

}  // namespace

StatePaths StatePathsIn(const std::string& folder) {
  StatePaths paths;
  // File names are joined with "/", so the folder needs no trailing separator.
  for (const Part& p : kParts) paths[p.part] = folder + "/" + p.file;
  return paths;
}

std::optional<std::string> MakeStateFolder(const std::string& folder) {
  std::error_code error;
  // create_directories succeeds on an existing folder; the next check catches a path that exists
  // as a plain file.
  std::filesystem::create_directories(folder, error);
  if (error) return "no se puede crear la carpeta de estado " + folder + ": " + error.message();
  if (!std::filesystem::is_directory(folder, error)) {
    return "la carpeta de estado " + folder + " no es una carpeta";
  }
  return std::nullopt;
}

std::optional<std::string> LoadOrCreateState(const StatePaths& paths, DecoderState& state) {
  struct Loaded {
    StoragePart part;
    std::string bytes;
  };
  std::vector<Loaded> loaded;
  std::vector<StoragePart> missing;
  for (const Part& p : kParts) {
    const std::string& path = paths[p.part];
    // An empty path means this part is not kept on disk.
    if (path.empty()) continue;
    if (Missing(path)) {
      missing.push_back(p.part);
      continue;
    }
    Loaded file{p.part, {}};
    // The expected size comes from the state as built, so a chip file saved under a layout of
    // another size is refused.
    if (std::optional<std::string> error =
            LoadImageFile(path, BytesOf(state, p.part).size(), p.what, file.bytes)) {
      return error;
    }
    loaded.push_back(std::move(file));
  }
  // Reached only when every present file loaded, so a file that fails leaves the state untouched.
  for (const Loaded& file : loaded) Take(state, file.part, file.bytes);
  for (StoragePart part : missing) {
    // Missing files are written from the state as it now stands, so the next run finds all of
    // them; the first failing save stops the loop.
    if (std::optional<std::string> error = SaveStatePart(paths, state, part)) return error;
  }
  return std::nullopt;
}

std::optional<std::string> SaveStatePart(const StatePaths& paths, const DecoderState& state,
                                         StoragePart part) {
  const std::string& path = paths[part];
  if (path.empty()) return std::nullopt;
  // Every StoragePart value has an entry in kParts, so the search always finds one.
  const auto p = std::find_if(std::begin(kParts), std::end(kParts),
                              [part](const Part& each) { return each.part == part; });
  return SaveImageFile(path, p->what, BytesOf(state, part));
}

std::optional<std::string> SaveState(const StatePaths& paths, const DecoderState& state) {
  std::optional<std::string> first;
  // Every part is attempted even after a failure, and only the first error is returned.
  for (const Part& p : kParts) {
    std::optional<std::string> error = SaveStatePart(paths, state, p.part);
    if (error && !first) first = std::move(error);
  }
  return first;
}

}  // namespace atalaya::sim
