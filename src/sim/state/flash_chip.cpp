/*
 * Models a NOR flash chip as a byte vector cut into blocks by a FlashLayout, and builds layouts
 * from a file, from a uniform block size, or from the built-in default. A layout's blocks array
 * holds block_count + 1 boundaries, block i spanning blocks[i] up to blocks[i + 1]. BlockAt and
 * EraseBlock read those boundaries, while Program and Load work on the bytes alone.
 */
#include "sim/state/flash_chip.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/config/ini_file.h"

namespace atalaya::sim {

namespace {

// Far above any chip a decoder carries; a layout claiming more is a broken file.
constexpr uint32_t kLargestChip = 64u << 20;

}  // namespace

// A layout larger than kLargestChip gives a chip of no bytes rather than a huge allocation.
FlashChip::FlashChip(const FlashLayout& layout)
    : layout_(layout), bytes_(layout.ChipSize() <= kLargestChip ? layout.ChipSize() : 0, 0xFF) {}

std::optional<int> FlashChip::BlockAt(uint32_t offset) const {
  if (offset >= size()) return std::nullopt;
  for (int block = 0; block < layout_.block_count; ++block) {
    // The first block whose end lies past the offset; with the default layout, offset 0x5000 is
    // below blocks[2] = 0x6000, so block 1.
    if (offset < layout_.blocks[static_cast<size_t>(block) + 1]) return block;
  }
  // Reached when the offset is inside the chip but past the layout's last boundary.
  return std::nullopt;
}

bool FlashChip::EraseBlock(int block) {
  if (block < 0 || block >= layout_.block_count) return false;
  const uint32_t start = layout_.blocks[static_cast<size_t>(block)];
  // The end is clamped to the chip's size, and a chip emptied by an over-large layout makes start
  // >= end, so nothing is filled.
  const uint32_t end = std::min(layout_.blocks[static_cast<size_t>(block) + 1], size());
  if (start >= end) return false;
  std::fill(bytes_.begin() + start, bytes_.begin() + end, 0xFF);
  return true;
}

void FlashChip::EraseChip() { std::fill(bytes_.begin(), bytes_.end(), 0xFF); }

FlashChip::ProgramResult FlashChip::Program(uint32_t offset, const uint8_t* data, size_t count) {
  ProgramResult result;
  // Written as a subtraction, so a large count cannot overflow offset + count.
  if (offset > size() || count > size() - offset) return result;
  result.in_range = true;
  for (size_t i = 0; i < count; ++i) {
    uint8_t& cell = bytes_[offset + i];
    // Example: cell 0x0F, data 0x3C; 0x3C & 0xF0 = 0x30 is not zero, so sets_bits, and the cell
    // becomes 0x0C.
    if ((data[i] & ~cell) != 0) result.sets_bits = true;
    cell &= data[i];
  }
  return result;
}

void FlashChip::Load(const std::string& image) {
  // Erasing first leaves every byte past the image at FF.
  EraseChip();
  const size_t count = std::min(image.size(), bytes_.size());
  std::copy_n(reinterpret_cast<const uint8_t*>(image.data()), count, bytes_.begin());
}

std::optional<FlashLayout> FlashLayoutFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The section is named after the chip, as the file is.
  const std::string section = std::filesystem::path(path).stem().string();
  return ReadFlashLayout(IniFile::FromBytes(bytes), section);
}

FlashLayout UniformFlashLayout(uint32_t size, uint32_t block_size) {
  FlashLayout layout;
  // A zero block size gives no blocks; any tail smaller than a block is dropped, so size 0x30000
  // in blocks of 0x20000 gives one block.
  const uint32_t count =
      block_size == 0 ? 0 : std::min<uint32_t>(size / block_size, FlashLayout::kMaxBlocks);
  layout.block_count = static_cast<int32_t>(count);
  // Writes count + 1 boundaries, the last one being the end of the final whole block.
  for (uint32_t block = 0; block <= count; ++block) layout.blocks[block] = block * block_size;
  return layout;
}

FlashLayout DefaultFlashLayout() {
  constexpr uint32_t kBootBlocks[] = {0x0000, 0x4000, 0x6000, 0x8000};
  constexpr uint32_t kMainBlock = 0x10000;
  constexpr uint32_t kChipSize = 0x200000;
  FlashLayout layout;
  layout.erase_code = 48;
  int32_t count = 0;
  // Four boot blocks plus 31 main blocks from 0x10000 to 0x1F0000 give 35 blocks, with blocks[35]
  // = 0x200000.
  for (uint32_t start : kBootBlocks) layout.blocks[static_cast<size_t>(count++)] = start;
  for (uint32_t start = kMainBlock; start < kChipSize; start += kMainBlock) {
    layout.blocks[static_cast<size_t>(count++)] = start;
  }
  layout.block_count = count;
  layout.blocks[static_cast<size_t>(count)] = kChipSize;
  return layout;
}

bool IsSoundFlashLayout(const FlashLayout& layout) {
  if (layout.block_count < 1 || layout.block_count > FlashLayout::kMaxBlocks) return false;
  if (layout.blocks[0] != 0 || layout.ChipSize() > kLargestChip) return false;
  for (size_t block = 0; block < static_cast<size_t>(layout.block_count); ++block) {
    // Strictly rising boundaries keep every block non-empty, so BlockAt and EraseBlock always find
    // a real range.
    if (layout.blocks[block + 1] <= layout.blocks[block]) return false;
  }
  return true;
}

}  // namespace atalaya::sim
