// What "Enviar" sends from "Tabla canales FLASH": the loaded image with the edited list in it.
#include "core/lpt/upload_source.h"

#include <gtest/gtest.h>

#include "core/channels/channel_list.h"
#include "core/config/text_table.h"
#include "sim/channel_image.h"
#include "support/recording_sinks.h"

namespace atalaya {
namespace {

// The list takes settings, texts and user by reference, so those members are declared before it.
struct ListRig {
  Settings settings;
  TextTable texts;
  RecordingUser user;
  ChannelList list{settings, texts, user, '.'};
  std::string image;
};

// Name cell of row 1 is edited after loading. The data sent must keep the image's size and,
// reloaded, show the edit.
TEST(UploadSourceTest, TheFlashTableIsTheImageWithTheEditedListWrittenBack) {
  ListRig rig;
  rig.image = sim::MakeFlashImageWithChannels();
  ASSERT_EQ(rig.list.LoadFlashList(rig.image, false), LoadResult::kLoaded);
  rig.list.channels().SetCell(1, ChannelColumn::kNombre, "EDITADO");
  int refusal = 0;
  const std::optional<std::vector<uint8_t>> data = FlashTableData(rig.list, rig.image, refusal);
  ASSERT_TRUE(data);
  // A successful call leaves the refusal at -1.
  EXPECT_EQ(refusal, -1);
  EXPECT_EQ(data->size(), rig.image.size());

  ListRig reloaded;
  ASSERT_EQ(reloaded.list.LoadFlashList(std::string(data->begin(), data->end()), false),
            LoadResult::kLoaded);
  EXPECT_EQ(reloaded.list.channels().Cell(1, ChannelColumn::kNombre), "EDITADO");
}

// No list and a RAM list are refused with different codes, 195 and 194.
TEST(UploadSourceTest, WithoutAFlashListThereIsNothingToSend) {
  ListRig none;
  int refusal = 0;
  EXPECT_FALSE(FlashTableData(none.list, none.image, refusal));
  EXPECT_EQ(refusal, 195);

  ListRig ram;
  ram.image = std::string(30 * 5, '\x01');
  ram.list.LoadRamList(ram.image);
  EXPECT_FALSE(FlashTableData(ram.list, ram.image, refusal));
  EXPECT_EQ(refusal, 194);
}

TEST(UploadSourceTest, TheAnnouncementCarriesLengthAndSumInTheirDigits) {
  struct Case {
    UploadOptions options;
    std::vector<uint8_t> data;
    const char* text;
  };
  // {FF, FF, 02} sums to 0x200 with length 3. 300 bytes of FF are 0x12C long and sum to 76500,
  // which is 0x12AD4 and is written as 2AD4.
  const Case cases[] = {
      {{"7FE00000", 0}, {}, "%SL=7FE00000000000000000"},
      {{"FFF82000", 1}, {0xFF, 0xFF, 0x02}, "%PL=FFF82000000000030200"},
      // the sum wraps at 16 bits: 300 bytes of FF are 0x12AD4
      {{"7FF60000", 2}, std::vector<uint8_t>(300, 0xFF), "%FL=7FF600000000012C2AD4"},
  };
  for (const Case& c : cases) EXPECT_EQ(Announcement(c.options, c.data), c.text);
}

}  // namespace
}  // namespace atalaya
