// The fields and checks of the page "Firmware (JTag)", and the size of a receive's image.
#include "core/jtag/jtag_fields.h"

#include <gtest/gtest.h>

#include "core/jtag/memory_image.h"

namespace atalaya {
namespace {

TEST(JtagFieldsTest, TheAddressFieldKeepsHexDigitsAndLeavesOnAWord) {
  struct Case {
    const char* typed;
    const char* while_typing;
    const char* on_leaving;
  };
  // An empty field shows the default address; an address ending in 2 is cut down to a word
  // boundary (A2 to A0); a short entry is padded to eight digits, and more than eight falls back
  // to the default.
  const Case cases[] = {
      {"", "401289A0", "401289A0"},
      {"c00d0000", "C00D0000", "C00D0000"},
      {"4012 89a2", "401289A2", "401289A0"},  // lower case, a space, an address ending in 2
      {"x7fe0", "7FE0", "00007FE0"},
      {"123456789", "123456789", "401289A0"},  // more than 8 digits: the first entry
  };
  for (const Case& c : cases) {
    // The text shown while typing feeds the leaving check, as the field does when focus goes.
    const std::string shown = AddressWhileTyping(c.typed);
    EXPECT_EQ(shown, c.while_typing) << c.typed;
    EXPECT_EQ(AddressOnLeaving(shown), c.on_leaving) << c.typed;
  }
}

TEST(JtagFieldsTest, TheLengthFieldKeepsSixDigitsOnAWord) {
  struct Case {
    const char* typed;
    const char* on_leaving;
  };
  const Case cases[] = {
      {"", "080000"},         // empty: the fifth entry
      {"0", "000004"},        // nothing to read: the first entry
      {"7601", "007600"},     // rounded down to a word
      {"98000", "098000"},    //
      {"1000000", "080000"},  // seven digits: the fifth entry
      {"ec0g", "000EC0"},     // lower case taken, other letters dropped
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LengthOnLeaving(LengthWhileTyping(c.typed)), c.on_leaving) << c.typed;
  }
}

TEST(JtagFieldsTest, SourcesPresetTheirRangeAndChecksHoldTheirTables) {
  Settings settings;
  settings.flash2_start = "60000000";
  settings.flash_layouts[1].block_count = 1;
  settings.flash_layouts[1].blocks[1] = 0x200000;
  // With the default channel count the RAM table's preset length is 7600.
  EXPECT_EQ(PresetForSource(JtagSource::kRamTable, settings).length, "7600");
  settings.channel_count = 1;  // 2000 channels
  EXPECT_EQ(PresetForSource(JtagSource::kRamTable, settings).length, "EC00");
  // The flash table's preset address comes from flash2_start.
  EXPECT_EQ(PresetForSource(JtagSource::kFlashTable, settings).address, "60000000");
  EXPECT_EQ(PresetForSource(JtagSource::kCapture, settings).address, "C00D0000");
  EXPECT_TRUE(PresetForSource(JtagSource::kFile, settings).address.empty());

  struct Case {
    JtagSource source;
    uint32_t address;
    uint32_t count;
    bool allowed;
  };
  // A RAM table or capture read is allowed only at its own address and with at least its full
  // length, so 0x75FC is refused; the flash table must lie inside the 2 MiB chip set up above, and
  // a file takes any range.
  const Case cases[] = {
      {JtagSource::kRamTable, 0x401289A0, 0x7600, true},
      {JtagSource::kRamTable, 0x401289A0, 0x75FC, false},
      {JtagSource::kRamTable, 0x40200000, 0x7600, false},
      {JtagSource::kFlashTable, 0x60000000, 0x50000, true},
      {JtagSource::kFlashTable, 0x60200000, 0x50000, false},  // past the chip
      {JtagSource::kFlashTable, 0x5FFFFFFC, 0x50000, false},
      {JtagSource::kCapture, 0xC00D0000, 0x98000, true},
      {JtagSource::kCapture, 0x400D0000, 0x98000, false},
      {JtagSource::kCapture, 0xC00D0000, 0x97FFC, false},
      {JtagSource::kFile, 0, 4, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReceiveRangeAllowed(c.source, c.address, c.count, settings), c.allowed)
        << static_cast<int>(c.source) << " " << std::hex << c.address << " " << c.count;
  }
}

TEST(MemoryImageTest, AReceiveHoldsItsWholeLastBlock) {
  struct Case {
    uint32_t count;
    size_t raised;
    size_t allocation;
  };
  // A count not on a 0x100 boundary is raised to the last byte before the next one (0x7650 to
  // 0x76FF), while a count on a boundary is kept. The allocation is one byte more than the size in
  // each case, for example 0x7600 and 0x7601.
  const Case cases[] = {{0x7650, 0x76FF, 0x7700}, {0x7600, 0x7600, 0x7601}, {4, 0xFF, 0x100 + 1}};
  for (const Case& c : cases) {
    const MemoryImage image = MemoryImage::ForReceive(c.count);
    EXPECT_EQ(image.size(), c.raised) << c.count;
    EXPECT_EQ(image.allocation(), c.allocation) << c.count;
  }
}

}  // namespace
}  // namespace atalaya
