// Which block a flash send starts in and how many of the image's bytes go into each block.
#include "core/jtag/flash_plan.h"

#include <gtest/gtest.h>

namespace atalaya {
namespace {

// A bottom-boot chip at 60000000: 16K, 8K, 8K, 32K, then 64K blocks up to 1 MiB.
FlashChipPlace BottomBootChip() {
  FlashChipPlace chip{0x60000000, {}};
  const uint32_t offsets[] = {0, 0x4000, 0x6000, 0x8000, 0x10000};
  int block = 0;
  for (uint32_t offset : offsets) chip.layout.blocks[static_cast<size_t>(block++)] = offset;
  for (uint32_t offset = 0x20000; offset <= 0x100000; offset += 0x10000) {
    chip.layout.blocks[static_cast<size_t>(block++)] = offset;
  }
  // The loop wrote 20 entries, and the last of them (0x100000) closes the chip rather than
  // starting a block, so the chip has 19 blocks.
  chip.layout.block_count = block - 1;
  chip.layout.erase_code = 48;
  return chip;
}

// Each case walks the blocks from the one holding the address and collects what PlanBlock gives,
// so a chunk list like {0x1F00, 0x1100} means the first block takes 0x1F00 bytes and the next
// takes the remaining 0x1100.
TEST(FlashPlanTest, EachBlockTakesTheImageBytesThatBelongInIt) {
  const FlashChipPlace chip = BottomBootChip();
  struct Case {
    const char* name;
    uint32_t address;
    uint32_t total;
    std::vector<uint32_t> chunks;  // block by block from the first
    std::vector<bool> whole;
  };
  const Case cases[] = {
      {"two whole blocks", 0x60000000, 0x6000, {0x4000, 0x2000}, {true, true}},
      {"from the middle of a block into the next",
       0x60004100,
       0x3000,
       {0x1F00, 0x1100},
       {false, false}},
      {"inside one block", 0x60010010, 0x20, {0x20}, {false}},
      {"a partial first block, whole ones, a partial last",
       0x60008100,
       0x8000 - 0x100 + 0x10000 + 0x5,
       {0x7F00, 0x10000, 0x5},
       {false, true, false}},
  };
  for (const Case& c : cases) {
    std::optional<int> block = BlockHolding(chip, c.address);
    ASSERT_TRUE(block) << c.name;
    uint32_t done = 0;
    std::vector<uint32_t> chunks;
    std::vector<bool> whole;
    while (done < c.total) {
      // The block index is post-incremented, so each step plans the next block, and done grows by
      // the step's chunk until the whole total is placed.
      const BlockStep step = PlanBlock(chip, (*block)++, c.address, c.total, done);
      // The write position for this step must never lie past the end of its block.
      ASSERT_LE(c.address + done, step.block_end) << c.name;
      chunks.push_back(step.chunk);
      whole.push_back(step.whole());
      done += step.chunk;
    }
    EXPECT_EQ(chunks, c.chunks) << c.name;
    EXPECT_EQ(whole, c.whole) << c.name;
  }
}

TEST(FlashPlanTest, BlocksAreFoundInFullWidthAndBrokenLayoutsRefused) {
  FlashChipPlace many{0x7FE00000, {}};
  many.layout.block_count = 300;
  for (int i = 0; i <= 300; ++i) many.layout.blocks[static_cast<size_t>(i)] = 0x1000u * i;
  // An index of 280, above what a byte holds, must come back whole.
  EXPECT_EQ(BlockHolding(many, 0x7FE00000 + 280 * 0x1000 + 4), std::optional<int>(280));
  EXPECT_EQ(BlockHolding(many, 0x7FE00000 + 300 * 0x1000), std::nullopt);  // the chip's end
  // One byte before the chip's start belongs to no block.
  EXPECT_EQ(BlockHolding(many, 0x7FDFFFFF), std::nullopt);

  FlashChipPlace falling = BottomBootChip();
  falling.layout.blocks[3] = 0x5000;  // before block 2's start
  // A chip with no blocks at all.
  FlashChipPlace empty{0x60000000, {}};
  FlashChipPlace wrapping = BottomBootChip();
  // Here the start plus the 1 MiB layout runs past 32 bits.
  wrapping.start = 0xFFFF0000;
  for (const FlashChipPlace& broken : {falling, empty, wrapping}) {
    EXPECT_FALSE(LayoutUsable(broken));
    // When a layout is refused, not even the chip's own start finds a block.
    EXPECT_EQ(BlockHolding(broken, broken.start), std::nullopt);
  }
  EXPECT_TRUE(LayoutUsable(BottomBootChip()));
}

TEST(FlashPlanTest, TheChecksumGoesIntoFirmwaresLongEnoughToHoldIt) {
  Settings settings;
  settings.flash_layouts[0] = BottomBootChip().layout;
  // The entry after the last block is the chip's end, so this moves the end from 1 MiB to 2 MiB.
  settings.flash_layouts[0].blocks[static_cast<size_t>(settings.flash_layouts[0].block_count)] =
      0x200000;
  settings.add_firmware_crc = true;
  // These two lengths differ by one byte, and the checksum applies from the longer one on.
  EXPECT_FALSE(ChecksumApplies(0x7FE00000, 0x13FC4F, settings));
  EXPECT_TRUE(ChecksumApplies(0x7FE00000, 0x13FC50, settings));
  EXPECT_FALSE(ChecksumApplies(0x60000000, 0x13FC50, settings));  // the list chip
  settings.add_firmware_crc = false;
  EXPECT_FALSE(ChecksumApplies(0x7FE00000, 0x13FC50, settings));
}

}  // namespace
}  // namespace atalaya
