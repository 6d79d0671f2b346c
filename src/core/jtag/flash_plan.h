#pragma once

#include <cstdint>
#include <optional>

#include "core/config/decoder_files.h"
#include "core/config/settings.h"

namespace atalaya {

// One of the decoder's two flash chips: where it starts and how it is divided into blocks.
struct FlashChipPlace {
  uint32_t start = 0;
  FlashLayout layout;

  uint64_t end() const { return uint64_t{start} + layout.ChipSize(); }
  bool Holds(uint32_t address) const { return address >= start && address < end(); }
};

// The firmware chip (" Integrado con Sofware Interactivo ") and the channel-list chip
// (" Integrado con Lista de Canales ") of the settings.
FlashChipPlace FirmwareChip(const Settings& settings);
FlashChipPlace ListChip(const Settings& settings);

// Whether a layout can be programmed: at least one block, offsets rising from 0, the chip
// within the address space after `start`. A flash-type file can say anything.
bool LayoutUsable(const FlashChipPlace& chip);

// The block holding `address`, counted in full width (a layout may have up to 1024 blocks).
std::optional<int> BlockHolding(const FlashChipPlace& chip, uint32_t address);

// What one step of the programming does with block `block` when `done` bytes of an image of
// `total` bytes meant for `address` are already in.
struct BlockStep {
  uint32_t block_start = 0;  // absolute addresses
  uint32_t block_end = 0;
  uint32_t chunk = 0;  // the image's bytes that belong in this block
  // The first of them goes to address + done; when the image covers only part of the block,
  // the rest of the block keeps what the chip holds.
  bool whole() const { return chunk == block_end - block_start; }
};
BlockStep PlanBlock(const FlashChipPlace& chip, int block, uint32_t address, uint32_t total,
                    uint32_t done);

// Whether a firmware sent to `address` gets the checksum block written into it: "Añadir
// checksum al firmware" checked, the address in the firmware chip, the image long enough to
// hold the block.
bool ChecksumApplies(uint32_t address, size_t image_size, const Settings& settings);

}  // namespace atalaya
