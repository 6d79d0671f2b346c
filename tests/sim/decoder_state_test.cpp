// The virtual decoder's memory: flash that behaves like the real part, and one address space
// for every side of the decoder.
#include "sim/state/decoder_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/channels/list_records.h"
#include "sim/channel_image.h"
#include "sim/firmware_image.h"
#include "sim/test_picture.h"

namespace atalaya::sim {
namespace {

TEST(FlashChipTest, EraseSetsBlocksToFfAndProgrammingOnlyClearsBits) {
  // The real bottom-boot layout: 16K, 8K, 8K, 32K, then 64K blocks up to 2 MiB.
  const std::optional<FlashLayout> layout =
      FlashLayoutFromFile(ATALAYA_SOURCE_DIR "/data/INIs/AM29LV160DB.ini");
  ASSERT_TRUE(layout.has_value());
  FlashChip chip(*layout);
  ASSERT_EQ(chip.size(), 2u << 20);
  EXPECT_EQ(chip.bytes(), std::vector<uint8_t>(2u << 20, 0xFF));  // starts erased

  struct Where {
    uint32_t offset;
    std::optional<int> block;
  };
  for (const Where& w :
       {Where{0, 0}, Where{0x3FFF, 0}, Where{0x4000, 1}, Where{0x7FFF, 2}, Where{0x8000, 3},
        Where{0x10000, 4}, Where{0x1FFFFF, 34}, Where{0x200000, std::nullopt}}) {
    EXPECT_EQ(chip.BlockAt(w.offset), w.block) << std::hex << w.offset;
  }

  const uint8_t first[] = {0x0F, 0xAA, 0x00};
  EXPECT_FALSE(chip.Program(0x5FFF, first, 3).sets_bits);  // across blocks 1 and 2
  const uint8_t second[] = {0xF0, 0x55, 0xFF};
  const FlashChip::ProgramResult over = chip.Program(0x5FFF, second, 3);
  EXPECT_TRUE(over.in_range);
  EXPECT_TRUE(over.sets_bits);
  // Neither what was there nor what was sent: the AND of the two.
  EXPECT_EQ(chip.bytes()[0x5FFF], 0x00);
  EXPECT_EQ(chip.bytes()[0x6000], 0x00);
  EXPECT_EQ(chip.bytes()[0x6001], 0x00);

  EXPECT_TRUE(chip.EraseBlock(2));  // 0x6000 … 0x7FFF only
  EXPECT_EQ(chip.bytes()[0x5FFF], 0x00);
  EXPECT_EQ(chip.bytes()[0x6000], 0xFF);
  EXPECT_EQ(chip.bytes()[0x6001], 0xFF);
  EXPECT_FALSE(chip.EraseBlock(35));

  const uint8_t tail[] = {1, 2};
  EXPECT_FALSE(chip.Program(0x1FFFFF, tail, 2).in_range);  // past the end: nothing written
  EXPECT_EQ(chip.bytes()[0x1FFFFF], 0xFF);

  // A layout claiming an impossible size makes no chip rather than a huge one.
  FlashLayout broken;
  broken.block_count = 1;
  broken.blocks[1] = 0xFFFFFFFF;
  EXPECT_EQ(FlashChip(broken).size(), 0u);
}

TEST(FlashChipTest, BothChipsHaveTheProgramsDefaultFlashTypeUnlessToldOtherwise) {
  const std::optional<FlashLayout> file =
      FlashLayoutFromFile(ATALAYA_SOURCE_DIR "/data/INIs/AM29LV160DB.ini");
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(DefaultFlashLayout(), *file);
  const DecoderState state;
  EXPECT_EQ(state.memory.firmware_chip().layout(), *file);
  EXPECT_EQ(state.memory.list_chip().layout(), *file);
}

TEST(FlashChipTest, OnlyLayoutsThatDescribeAChipAreSound) {
  for (const auto& entry : std::filesystem::directory_iterator(ATALAYA_SOURCE_DIR "/data/INIs")) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.find("\nNumBlocks=") == std::string::npos) continue;  // not a flash type
    const std::optional<FlashLayout> layout = FlashLayoutFromFile(entry.path().string());
    ASSERT_TRUE(layout.has_value()) << entry.path();
    EXPECT_TRUE(IsSoundFlashLayout(*layout)) << entry.path();
  }
  FlashLayout layout = DefaultFlashLayout();
  EXPECT_TRUE(IsSoundFlashLayout(layout));
  struct Broken {
    const char* name;
    size_t entry;
    uint32_t value;
  };
  for (const Broken& b : {Broken{"first block not at 0", 0, 0x100},
                          Broken{"a block before the one it follows", 5, 0x8000},
                          Broken{"a block where the one before starts", 5, 0x10000},
                          Broken{"an entry that was not hexadecimal", 35, 0xFFFFFFFF}}) {
    FlashLayout broken = layout;
    broken.blocks[b.entry] = b.value;
    EXPECT_FALSE(IsSoundFlashLayout(broken)) << b.name;
  }
  FlashLayout none = layout;
  none.block_count = 0;
  EXPECT_FALSE(IsSoundFlashLayout(none));
}

// What the boot loader would check of the firmware chip holds for the image it starts with: the
// header's length and sum describe the bytes behind it, the trap word points at code, and the
// space above the firmware is erased for an upgrade. A smaller chip holds the same start.
TEST(DecoderStateTest, TheFirmwareChipHoldsAFirmwareItsHeaderDescribes) {
  DecoderState state;
  PutStartingContents(state);
  const std::vector<uint8_t>& chip = state.memory.firmware_chip().bytes();
  const auto le32 = [&chip](size_t at) {
    return uint32_t{chip[at]} | uint32_t{chip[at + 1]} << 8 | uint32_t{chip[at + 2]} << 16 |
           uint32_t{chip[at + 3]} << 24;
  };
  const uint32_t length = le32(16);
  ASSERT_EQ(length, chip.size() / 2);
  uint16_t sum = 0;
  for (size_t i = 0x40; i < length; ++i) sum = static_cast<uint16_t>(sum + chip[i]);
  EXPECT_EQ(le32(20), sum);
  EXPECT_EQ(std::string(chip.begin() + 8, chip.begin() + 16), "ST20FW04");
  const size_t handler = kStartingTrapHandler - kFirmwareChipStart;
  EXPECT_NE(std::vector<uint8_t>(chip.begin() + handler, chip.begin() + handler + 4),
            std::vector<uint8_t>(4, 0xFF));
  EXPECT_EQ(std::vector<uint8_t>(chip.begin() + length, chip.end()),
            std::vector<uint8_t>(chip.size() - length, 0xFF));

  const std::string small = MakeFirmwareImage(0x10000);
  EXPECT_EQ(small, MakeFirmwareImage(2u << 20).substr(0, 0x10000));
}

TEST(DecoderStateTest, TheRamChannelTableFollowsTheListChip) {
  DecoderState state;
  PutStartingContents(state);
  const std::string list = MakeFlashImageWithChannels(100, 5);
  state.memory.list_chip().Load(list);
  CopyChannelTableToRam(state);
  const size_t records = kSimChannelTable + kTableHeadSize;
  const auto table = state.memory.Read(kRamChannelTable, kRamChannelTableSize);
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(std::string(table->begin(), table->begin() + 2002 * 30),
            list.substr(records, 2002 * 30));
  EXPECT_EQ(std::vector<uint8_t>(table->begin() + 2002 * 30, table->end()),
            std::vector<uint8_t>(kRamChannelTableSize - 2002 * 30, 0));
}

TEST(DecoderMemoryTest, EveryAreaAtItsAddressAndOnlyMemoryTakesWrites) {
  DecoderState state;
  PutStartingContents(state);
  DecoderMemory& memory = state.memory;

  const std::string frame = MakeTestFrameBuffer(720);
  const auto captured = memory.Read(kFrameBufferStart, kFrameBufferBytes);
  ASSERT_TRUE(captured.has_value());
  EXPECT_EQ(std::string(captured->begin(), captured->end()), frame);
  const std::string list = MakeFlashImageWithChannels();
  const auto listed = memory.Read(kListChipStart, list.size());
  ASSERT_TRUE(listed.has_value());
  EXPECT_EQ(std::string(listed->begin(), listed->end()), list);
  // The RAM channel table: the flash table's records without their head, zeros behind them.
  const size_t records = kSimChannelTable + kTableHeadSize;
  const auto ram_table = memory.Read(kRamChannelTable, kRamChannelTableSize);
  ASSERT_TRUE(ram_table.has_value());
  EXPECT_EQ(std::string(ram_table->begin(), ram_table->begin() + 2002 * 30),
            list.substr(records, 2002 * 30));
  EXPECT_EQ(std::vector<uint8_t>(ram_table->begin() + 2002 * 30, ram_table->end()),
            std::vector<uint8_t>(kRamChannelTableSize - 2002 * 30, 0));
  // The trap words in the on-chip memory, least significant byte first.
  EXPECT_EQ(memory.Read(kTrapBlockPointerAddress, 8),
            (std::vector<uint8_t>{0x40, 0x01, 0x00, 0x80, 0x10, 0x4A, 0xE0, 0x7F}));

  struct Case {
    uint32_t address;
    size_t readable;  // from the address to its area's end
    bool writable;    // four bytes from it
  };
  const Case cases[] = {
      {kRamStart, kRamSize, true},
      {kRamStart + kRamSize - 4, 4, true},
      {kRamStart + kRamSize - 2, 2, false},  // crosses the end
      {kRamStart + kRamSize, 0, false},
      {kOnChipStart + 0x140, kOnChipSize - 0x140, true},
      {kVideoMemoryStart, kVideoMemorySize, true},
      {0xC0302900, 0xC0400000 - 0xC0302900, true},
      {kFrameBufferStart, kVideoMemorySize - 0xD0000, true},
      {kFirmwareChipStart, 2u << 20, false},
      {kListChipStart + 0x100, (2u << 20) - 0x100, false},
      {kBootAreaStart, kBootAreaSize, false},
      {0xFFFFFFFC, 4, false},
      {0x50000000, 0, false},
      {0x00003000, 0, false},  // the debug unit's, not memory
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.address);
    EXPECT_EQ(memory.ReadableFrom(c.address), c.readable);
    EXPECT_EQ(memory.Writable(c.address, 4), c.writable);
    const std::optional<std::vector<uint8_t>> before = memory.Read(c.address, 4);
    const uint8_t bytes[] = {1, 2, 3, 4};
    EXPECT_EQ(memory.Write(c.address, bytes, 4), c.writable);
    if (c.writable) {
      EXPECT_EQ(memory.Read(c.address, 4), std::vector<uint8_t>(bytes, bytes + 4));
    } else {
      EXPECT_EQ(memory.Read(c.address, 4), before) << "a refused write changes nothing";
    }
  }
  // The frame buffer is a window of the video memory.
  EXPECT_EQ(memory.frame_buffer()[0], 1);
  EXPECT_EQ(memory.video_memory()[kFrameBufferStart - kVideoMemoryStart + 1], 2);

  // The boot loader area reaches the top of the address space; only an upload writes it.
  memory.boot_area()[kBootAreaSize - 1] = 0x5A;
  EXPECT_EQ(memory.Read(0xFFFFFFFE, 2), (std::vector<uint8_t>{0xFF, 0x5A}));
  EXPECT_FALSE(memory.Read(kBootAreaStart - 1, 2).has_value());
  EXPECT_FALSE(memory.Read(0xFFFFFFFF, 2).has_value());
}

}  // namespace
}  // namespace atalaya::sim
