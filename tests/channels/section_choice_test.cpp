// Which copy of each table a named section picks, and when the choice is still open.
#include "core/channels/section_choice.h"

#include <gtest/gtest.h>

#include "channels/list_image_builder.h"

namespace atalaya {
namespace {

// TPT once at 000020; TCS at 010000 and 030020.
std::string TwoChannelCopies() {
  ListImage image(0x50000);
  image.AddTable(0x00020, "TPT", 12, 99);
  image.AddTable(0x10000, "TCS", 30, 999);
  image.AddTable(0x30020, "TCS", 30, 999);
  return image.bytes;
}

TEST(SectionChoiceTest, SaysWhatIsMissingForEveryChoice) {
  const std::string image = TwoChannelCopies();
  struct Case {
    SectionChoice choice;
    bool required;
    bool tcs_empty, tcs_open, tpt_empty, tpt_open;
  };
  const Case cases[] = {
      {{}, true, false, true, false, false},                  // two TCS copies, none named
      {{3, std::nullopt}, true, false, false, false, false},  // 030020 lies in section 3
      {{1, 0}, true, false, false, false, false},
      {{5, std::nullopt}, true, true, true, false, false},   // section 5 holds no TCS
      {{5, std::nullopt}, false, true, true, false, false},  // a move needs one copy to move
      {{3, 2}, true, false, false, true, false},             // the single TPT is not in 2
      {{3, 2}, false, false, false, false, false},           // ...but may be moved there
  };
  for (const Case& c : cases) {
    const std::array<TableChoice, 2> tables = CheckSectionChoice(image, c.choice, c.required);
    const std::string name = ::testing::PrintToString(c.choice.tcs) + " " +
                             ::testing::PrintToString(c.choice.tpt) +
                             (c.required ? " read" : " move");
    EXPECT_EQ(tables[0].marker, "TCS");
    EXPECT_EQ(tables[0].copies, (std::vector<size_t>{0x10000, 0x30020})) << name;
    EXPECT_EQ(tables[0].named_section_empty, c.tcs_empty) << name;
    EXPECT_EQ(tables[0].needs_choice, c.tcs_open) << name;
    EXPECT_EQ(tables[1].marker, "TPT");
    EXPECT_EQ(tables[1].named_section_empty, c.tpt_empty) << name;
    EXPECT_EQ(tables[1].needs_choice, c.tpt_open) << name;
    EXPECT_EQ(ChoiceComplete(tables), !(c.tcs_empty || c.tcs_open || c.tpt_empty || c.tpt_open))
        << name;
  }
  // A table the image lacks is the loader's to report, whatever section was named.
  const std::array<TableChoice, 2> none =
      CheckSectionChoice(std::string(0x20000, '\0'), {1, 1}, true);
  EXPECT_TRUE(ChoiceComplete(none));
}

TEST(SectionChoiceTest, TheChooserTakesTheRowInTheNamedSection) {
  const std::vector<SectionRow> rows = {
      {"010000", "TCS"}, {"030020", "TCS"}, {"000020", "TPT"}, {"1D0000", "TPT"}};
  struct Case {
    SectionChoice choice;
    std::optional<size_t> row;
  };
  const Case cases[] = {
      {{1, std::nullopt}, 0},
      {{3, std::nullopt}, 1},
      {{std::nullopt, 0x1D}, 3},
      {{std::nullopt, 0}, 2},
      {{0, std::nullopt}, std::nullopt},  // TCS has no copy in 0
      {{}, std::nullopt},
      {{0x1D, std::nullopt}, std::nullopt},  // 1D holds the TPT
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChosenSectionRow(rows, c.choice), c.row)
        << ::testing::PrintToString(c.choice.tcs) << " " << ::testing::PrintToString(c.choice.tpt);
  }
  EXPECT_EQ(ChosenSectionRow({{"zz", "TCS"}}, {0, std::nullopt}), std::nullopt);
}

}  // namespace
}  // namespace atalaya
