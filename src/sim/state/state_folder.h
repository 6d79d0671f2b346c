#pragma once

#include <array>
#include <optional>
#include <string>

#include "sim/state/decoder_state.h"

namespace atalaya::sim {

// Where each part of the decoder that keeps its contents without power is kept on disk, as its
// raw bytes; an empty path: that part is not kept.
struct StatePaths {
  std::array<std::string, 4> paths;  // by StoragePart

  std::string& operator[](StoragePart part) { return paths[static_cast<size_t>(part)]; }
  const std::string& operator[](StoragePart part) const { return paths[static_cast<size_t>(part)]; }
};

// The files of a state folder, one per part: eeprom.bin (2048 bytes), flash-firmware.bin (the
// chip at 7FE00000), flash-list.bin (the chip at 60000000, with the channel list) and
// boot-area.bin (the 512 KiB from FFF80000).
StatePaths StatePathsIn(const std::string& folder);

// Creates the folder, and its parents, if missing. The reason (in Spanish) when it cannot.
std::optional<std::string> MakeStateFolder(const std::string& folder);

// Takes into `state` each kept part whose file exists, then writes the file of each kept part
// that has none from what `state` holds. Every existing file is read and checked (its size must
// be the part's) before any is taken, so a refused one leaves `state` and every file as they
// were. The reason (in Spanish) when a file is refused or cannot be written.
std::optional<std::string> LoadOrCreateState(const StatePaths& paths, DecoderState& state);

// Writes the part's file from `state`, through a temporary file; nothing when it is not kept.
std::optional<std::string> SaveStatePart(const StatePaths& paths, const DecoderState& state,
                                         StoragePart part);
// Every kept part; the first failure, after trying them all.
std::optional<std::string> SaveState(const StatePaths& paths, const DecoderState& state);

}  // namespace atalaya::sim
