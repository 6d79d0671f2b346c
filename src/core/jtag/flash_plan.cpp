#include "core/jtag/flash_plan.h"

#include <algorithm>

#include "core/eeprom/hex_value.h"
#include "core/jtag/firmware_checksum.h"

namespace atalaya {
namespace {

FlashChipPlace ChipOf(const std::string& start, const FlashLayout& layout) {
  return {static_cast<uint32_t>(HexValue(start)), layout};
}

}  // namespace

FlashChipPlace FirmwareChip(const Settings& s) {
  return ChipOf(s.flash1_start, s.flash_layouts[0]);
}
FlashChipPlace ListChip(const Settings& s) { return ChipOf(s.flash2_start, s.flash_layouts[1]); }

bool LayoutUsable(const FlashChipPlace& chip) {
  const FlashLayout& layout = chip.layout;
  if (layout.block_count < 1 || layout.block_count > FlashLayout::kMaxBlocks) return false;
  if (layout.blocks[0] != 0) return false;
  for (int block = 0; block < layout.block_count; ++block) {
    if (layout.blocks[static_cast<size_t>(block) + 1] <=
        layout.blocks[static_cast<size_t>(block)]) {
      return false;
    }
  }
  return chip.end() <= uint64_t{1} << 32;
}

std::optional<int> BlockHolding(const FlashChipPlace& chip, uint32_t address) {
  if (!LayoutUsable(chip) || !chip.Holds(address)) return std::nullopt;
  const uint32_t offset = address - chip.start;
  for (int block = 0; block < chip.layout.block_count; ++block) {
    if (offset < chip.layout.blocks[static_cast<size_t>(block) + 1]) return block;
  }
  return std::nullopt;
}

BlockStep PlanBlock(const FlashChipPlace& chip, int block, uint32_t address, uint32_t total,
                    uint32_t done) {
  BlockStep step;
  step.block_start = chip.start + chip.layout.blocks[static_cast<size_t>(block)];
  step.block_end = chip.start + chip.layout.blocks[static_cast<size_t>(block) + 1];
  const uint64_t image_end = uint64_t{address} + total;
  const uint64_t from = std::max<uint64_t>(uint64_t{address} + done, step.block_start);
  const uint64_t to = std::min<uint64_t>(image_end, step.block_end);
  step.chunk = to > from ? static_cast<uint32_t>(to - from) : 0;
  return step;
}

bool ChecksumApplies(uint32_t address, size_t image_size, const Settings& settings) {
  return settings.add_firmware_crc && FirmwareChip(settings).Holds(address) &&
         image_size >= kChecksumBlockOffset + kChecksumBlockLength;
}

}  // namespace atalaya
