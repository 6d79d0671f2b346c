#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/config/decoder_files.h"

namespace atalaya::sim {

// A NOR flash chip with the rules of the real part: erasing a block sets every byte of it to FF;
// programming can only clear bits, so a byte programmed over data that was not erased becomes
// the old value AND the new one, neither what was there nor what was sent.
class FlashChip {
 public:
  // Starts erased. A layout with no blocks gives a chip of no bytes.
  explicit FlashChip(const FlashLayout& layout);

  const FlashLayout& layout() const { return layout_; }
  uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

  // The block that holds `offset`, or nothing past the chip's end.
  std::optional<int> BlockAt(uint32_t offset) const;
  // False for a block the chip does not have.
  bool EraseBlock(int block);
  void EraseChip();

  struct ProgramResult {
    bool in_range = false;   // false: nothing programmed, the bytes would pass the chip's end
    bool sets_bits = false;  // some byte asked for a 1 where the chip holds a 0
  };
  ProgramResult Program(uint32_t offset, const uint8_t* data, size_t count);

  // For the decoder's starting contents: the chip as if erased and then programmed with
  // `image` from offset 0 (cut at the chip's end).
  void Load(const std::string& image);

 private:
  FlashLayout layout_;
  std::vector<uint8_t> bytes_;
};

// A flash-type file of the data folder read as the layout the program reads, or nothing when
// the file is missing or refused.
std::optional<FlashLayout> FlashLayoutFromFile(const std::string& path);

// A chip of `size` bytes in blocks of `block_size`, for when no flash-type file is at hand.
FlashLayout UniformFlashLayout(uint32_t size, uint32_t block_size);

// The layout of the program's default flash type for both chips, AM29LV160DB (its file in the
// data folder says the same): 2 MiB with the small boot blocks at the bottom, 16, 8, 8 and
// 32 KiB, then 31 blocks of 64 KiB; erase code 48. The decoder's chips have it unless told
// otherwise, so a block the PC erases by its own table is exactly a block of the chip.
FlashLayout DefaultFlashLayout();

// Whether a layout read from a file describes a chip the virtual decoder can hold: at least one
// block, the first at offset 0, each further one past the one before, and no larger than any
// chip a decoder carries.
bool IsSoundFlashLayout(const FlashLayout& layout);

}  // namespace atalaya::sim
