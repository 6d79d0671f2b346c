// The rules of the tuning page and its dialogs beyond the table edits: the clipboard's kind,
// the commands allowed, the transponder box, the position field, the search, the dialogs'
// fields and the grids' column widths.
#include "core/channels/list_page.h"

#include <gtest/gtest.h>

#include "channels/table_fixture.h"
#include "core/channels/grid_layout.h"
#include "core/channels/list_dialogs.h"

namespace atalaya {
namespace {

using C = ChannelColumn;
using T = TransponderColumn;

// Adds TableFixture, whose list, settings and Fill, Channels, Transponders and Name helpers every
// TEST_F here relies on.
class ListPageTest : public ::testing::Test, public TableFixture {};

// Ends each cell with a TAB and the row with CRLF, so eleven cells give eleven TABs: Row({"a",
// "b"}) is "a\tb\t\r\n".
std::string Row(const std::vector<std::string>& cells) {
  std::string text;
  for (const std::string& cell : cells) text += cell + "\t";
  return text + "\r\n";
}

TEST(RowTextTest, ClipboardKindLooksAtTheTabsAndThe22KHzCell) {
  // The 22KHz cell holds "On" and follows the seventh TAB; both sample rows carry eleven cells and
  // so eleven TABs.
  const std::string transponder =
      Row({"1", "1420000", "1", "1", "3/4", "H", "27500", "On", "0", "Ku", "A"});
  const std::string channel = Row({"1", "TVE", "1", "1", "100", "101", "0", "0", "100", "04", "A"});
  struct Case {
    std::string text;
    ClipboardKind kind;
  };
  const Case cases[] = {
      {transponder, ClipboardKind::kTransponderRows},
      {transponder + transponder, ClipboardKind::kTransponderRows},
      {channel, ClipboardKind::kChannelRows},
      // A channel named "On" has it in its second cell, not after the seventh TAB.
      {Row({"1", "On", "1", "1", "100", "101", "0", "0", "100", "04", "A"}),
       ClipboardKind::kChannelRows},
      {"plain text", ClipboardKind::kNeither},
      {"a\tb\tc\r\n", ClipboardKind::kNeither},
      {channel + "\t", ClipboardKind::kNeither},  // 12 TABs
      {"", ClipboardKind::kNeither},
  };
  for (const Case& c : cases) EXPECT_EQ(ClipboardKindOf(c.text), c.kind) << c.text;
  // Only the start of a long text is looked at: 65534 characters without a TAB.
  EXPECT_EQ(ClipboardKindOf(std::string(65534, 'x') + channel), ClipboardKind::kNeither);
  // One character less moves the row's first TAB earlier, but most of the row still lies past the
  // examined start, so the kind does not change.
  EXPECT_EQ(ClipboardKindOf(std::string(65533, 'x') + channel), ClipboardKind::kNeither);
}

TEST(RowTextTest, SplitReadsOneRowPerLineEnd) {
  // Only text ended by CRLF forms a row, so the trailing "3\tno end" is dropped. A TAB ends each
  // cell, and what follows the last TAB counts only when it is not empty, which is why "a\t" gives
  // one cell and "b\tlast" gives two.
  const RowLines lines = SplitRowText("1\ta\t\r\n2\tb\tlast\r\n3\tno end");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], (std::vector<std::string>{"1", "a"}));
  EXPECT_EQ(lines[1], (std::vector<std::string>{"2", "b", "last"}));
  // A lone CR also ends a row, and two TABs with nothing between them give two empty cells.
  EXPECT_EQ(SplitRowText("\t\t\r").front(), (std::vector<std::string>{"", ""}));
}

TEST_F(ListPageTest, CommandsFollowTheListAndTheClipboard) {
  using K = ClipboardKind;
  struct Case {
    ListState state;
    ListCommands commands;
  };
  // With no list loaded only the tenth command stays on.
  const ListCommands none{false, false, false, false, false, false,
                          false, false, false, true,  false};
  // A flash list on the channel sheet turns on every command but paste; the copies below add paste
  // or drop find.
  ListCommands flash_channels{true, true, true, true, true, true, true, false, true, true, true};
  ListCommands flash_channels_paste = flash_channels;
  flash_channels_paste.paste = true;
  ListCommands flash_transponders = flash_channels;
  flash_transponders.find = false;
  ListCommands flash_transponders_paste = flash_transponders;
  flash_transponders_paste.paste = true;
  const ListCommands ram_channels{true, true, true,  true,  true, true,
                                  true, true, false, false, true};
  const ListCommands ram_transponders{false, true,  false, false, false, false,
                                      false, false, false, false, true};
  // Paste turns on only when the clipboard kind matches the sheet on show: channel rows on the
  // channel sheet, transponder rows on the transponder sheet. A RAM list on the transponder sheet
  // leaves just the second and last commands on.
  const Case cases[] = {
      {{false, false, false, K::kChannelRows}, none},
      {{true, false, false, K::kNeither}, flash_channels},
      {{true, false, false, K::kTransponderRows}, flash_channels},
      {{true, false, false, K::kChannelRows}, flash_channels_paste},
      {{true, false, true, K::kChannelRows}, flash_transponders},
      {{true, false, true, K::kTransponderRows}, flash_transponders_paste},
      {{true, true, false, K::kChannelRows}, ram_channels},
      {{true, true, true, K::kTransponderRows}, ram_transponders},
  };
  for (const Case& c : cases) {
    // The failure message prints list_loaded, ram_list, transponder_sheet_shown and the clipboard
    // kind, in the order each case's state lists them.
    EXPECT_EQ(EnabledCommands(c.state), c.commands)
        << c.state.list_loaded << c.state.ram_list << c.state.transponder_sheet_shown
        << static_cast<int>(c.state.clipboard);
  }
}

TEST_F(ListPageTest, TransponderBoxShowsTheChannelsTransponder) {
  Fill(5, 3);
  Transponders().SetCell(2, T::kFrec, "1420000,5");
  Transponders().SetCell(2, T::k22KHz, "On");
  Transponders().SetCell(2, T::kPol, "H");
  Channels().SetCell(2, C::kSat, "Hotbird");
  // The box takes SAT from the channel row. Its frequency is the transponder's 1420000,5 plus
  // 10600000 with the tone On, giving 12020000,5.
  const TransponderBox box = TransponderBoxFor(*list, 2, settings);
  EXPECT_EQ(box, (TransponderBox{"Hotbird", "12020000,5", "H", "1/2", "27500", "0", "Ku", "2"}));
  Channels().SetCell(2, C::kTrsp, "100");  // beyond the transponder rows
  // A channel transponder number with no transponder row, here 100 against 100 rows, gives an
  // empty box.
  EXPECT_EQ(TransponderBoxFor(*list, 2, settings), TransponderBox{});
  Channels().SetCell(2, C::kTrsp, "2");
  list->set_ram_list(true);
  // A RAM list shows no box, even for a valid transponder.
  EXPECT_EQ(TransponderBoxFor(*list, 2, settings), TransponderBox{});
}

TEST_F(ListPageTest, PositionFieldKeepsDigitsAndAValueInsideTheTable) {
  // Typed text keeps only its digits, and when none remain the field falls back to 1.
  EXPECT_EQ(PositionAfterChange("1a2"), "12");
  EXPECT_EQ(PositionAfterChange("x"), "1");
  EXPECT_EQ(PositionAfterLeaving("999", 1000), "999");
  // Leaving the field checks it against the row count: 999 is the last channel of 1000 rows, and
  // 1000 falls back to 1.
  EXPECT_EQ(PositionAfterLeaving("1000", 1000), "1");
  EXPECT_EQ(PositionInTable("998", 1000), 998);
  // Zero, the row count itself, empty text and non-digits all lie outside the table.
  for (const char* outside : {"0", "1000", "", "x"}) {
    EXPECT_EQ(PositionInTable(outside, 1000), std::nullopt) << outside;
  }
  // The field holds as many digits as the last position: 999 needs 3, and 2002 with 2003 rows
  // needs 4.
  EXPECT_EQ(PositionFieldLength(1000), 3);
  EXPECT_EQ(PositionFieldLength(2003), 4);
}

TEST_F(ListPageTest, SearchFoldsOnlyPlainLettersAndDoesNotWrap) {
  Fill(999, 3);
  Channels().SetCell(3, C::kNombre, "Canal SPORT 1");
  Channels().SetCell(7, C::kNombre, "Eurosport");
  Channels().SetCell(8, C::kNombre, "ÉPOCA");
  Channels().SetCell(999, C::kNombre, "SPORT last");
  // Each search returns the next match after the given row: 3, then 7, then 999. Nothing comes
  // after 999, because the search never wraps to the top.
  EXPECT_EQ(FindChannel(Channels(), 1, "sport"), 3);
  EXPECT_EQ(FindChannel(Channels(), 3, "sport"), 7);
  EXPECT_EQ(FindChannel(Channels(), 7, "sport"), 999);
  EXPECT_EQ(FindChannel(Channels(), 999, "sport"), std::nullopt);
  // Only ASCII letters are folded, so "sport" finds "SPORT" and "Eurosport", but é and É stay
  // distinct; only the exact "ÉPOCA" finds row 8, starting from 0 so that row 1 is searched too.
  EXPECT_EQ(FindChannel(Channels(), 0, "época"), std::nullopt);  // É is not folded
  EXPECT_EQ(FindChannel(Channels(), 0, "éPOCA"), std::nullopt);
  EXPECT_EQ(FindChannel(Channels(), 0, "ÉPOCA"), 8);
  // An empty search text finds nothing.
  EXPECT_EQ(FindChannel(Channels(), 0, ""), std::nullopt);
}

TEST_F(ListPageTest, ChannelDialogShowsAndWritesTheRow) {
  Fill(10, 4);
  Channels().SetCell(2, C::kSta, "6D");
  Transponders().SetCell(2, T::kFrec, "1950000");
  // The dialog reads status 6D as four flags and a number, and it shows the transponder's 1950000
  // as 11700000.
  const ChannelDialogValues values = OpenChannelDialog(*list, 2, settings);
  EXPECT_EQ(values.fields[0], "C2");
  EXPECT_EQ(values.fields[1], "2");
  EXPECT_EQ(values.status, (StatusView{true, false, true, true, 3}));
  EXPECT_EQ(values.frequency, "11700000");
  EXPECT_EQ(values.satellite, "Astra");
  // "02" still matches transponder 2, whose channels are rows 2, 6 and 10.
  EXPECT_EQ(ChannelsOnTransponderNumber(Channels(), "02"), (std::vector<int>{2, 6, 10}));
  ApplyChannelDialog(Channels(), 2, values);
  // Writing the unchanged dialog back leaves the status at 6D.
  EXPECT_EQ(Channels().Cell(2, C::kSta), "6D");
  Channels().SetCell(2, C::kSta, "1F");
  ChannelDialogValues unknown = OpenChannelDialog(*list, 2, settings);
  unknown.fields[0] = "Nuevo";
  unknown.fields[1] = "3";
  ApplyChannelDialog(Channels(), 2, unknown);
  // From 1F the dialog writes 0F, so a status bit the view does not carry is dropped.
  EXPECT_EQ(Channels().Cell(2, C::kSta), "0F");
  EXPECT_EQ(Name(2), "Nuevo");
  EXPECT_EQ(Channels().Cell(2, C::kSat), "Astra");  // SAT stays even with a new transponder
}

TEST_F(ListPageTest, NumericEditsKeepTheirRules) {
  // An empty PID becomes 65535, and typing drops non-digits. On leaving, anything above 65535 is
  // cut down to 65535.
  EXPECT_EQ(NumberAfterChange("", PidRule()), "65535");
  EXPECT_EQ(NumberAfterChange("7a0", PidRule()), "70");
  EXPECT_EQ(NumberAfterLeaving("70000", PidRule()), "65535");
  EXPECT_EQ(NumberAfterLeaving("65535", PidRule()), "65535");
  // Channel transponder numbers run 1 to 99 with 100 transponder rows; 100 falls back to 1, not to
  // 99.
  EXPECT_EQ(NumberAfterLeaving("100", ChannelTransponderRule(settings)), "1");
  EXPECT_EQ(NumberAfterLeaving("99", ChannelTransponderRule(settings)), "99");
  EXPECT_EQ(NumberAfterChange("", ChannelCountRule()), "0");
  // Even a value past 64 bits ends at 65535 for a network ID.
  EXPECT_EQ(NumberAfterLeaving("99999999999999999999", NetworkIdRule()), "65535");
  // Only the first separator is kept, and later ones and other characters go: "12,5,3x" becomes
  // "12,53". With a decimal comma, the point in "12.5" is dropped.
  EXPECT_EQ(NumberAfterChange("12,5,3x", TunerFrequencyRule(), ','), "12,53");
  EXPECT_EQ(NumberAfterChange("12.5", TunerFrequencyRule(), ','), "125");
  // An empty frequency becomes 1.
  EXPECT_EQ(NumberAfterChange("", TunerFrequencyRule(), ','), "1");
}

TEST_F(ListPageTest, TunerFrequencyStaysInsideTheBand) {
  settings.lnb_high = "10600";
  struct Case {
    std::string typed, tone, left, transponder;
  };
  // With the tone On the tuner frequency stays between 1100000 and 2100000, and the transponder
  // adds 10600000: 2500000 drops to 2100000, giving 12700000. With the tone Off, 500000 rises to
  // 1950000 and the transponder adds 9750000, giving 11700000.
  const Case cases[] = {
      {"2500000", "On", "2100000", "12700000"}, {"900000", "On", "1100000", "11700000"},
      {"1500000", "On", "1500000", "12100000"}, {"2000000,5", "Off", "2000000,5", "11750000,5"},
      {"500000", "Off", "1950000", "11700000"},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> left = LimitTunerFrequency(c.typed, c.tone, settings, ',');
    ASSERT_TRUE(left) << c.typed;
    EXPECT_EQ(*left, c.left) << c.typed;
    EXPECT_EQ(TransponderFrequencyText(*left, c.tone, settings, ','), c.transponder);
  }
  // Two separators make the text no number, so nothing is returned.
  EXPECT_EQ(LimitTunerFrequency("1,2,3", "On", settings, ','), std::nullopt);
}

TEST_F(ListPageTest, TransponderDialogCarriesANewSatelliteToItsChannels) {
  Fill(9, 3);  // channels 1, 4, 7 on transponder 1
  Transponders().SetCell(1, T::kBanda, "Ku");
  // The dialog opens on satellite index 0, with the row's band and tone Off.
  TransponderDialogValues values = OpenTransponderDialog(*list, 1, settings);
  EXPECT_EQ(values.satellite, 0);
  EXPECT_EQ(values.band, "Ku");
  EXPECT_EQ(values.tone, "Off");
  // The offered rates put 27500 first, then the remaining settings rates in their order.
  EXPECT_EQ(OfferedSymbolRates(settings), (std::vector<std::string>{"27500", "22000", "30000"}));
  values.satellite = 1;
  values.band = "C";
  values.fec = "9/10";
  // Choosing satellite 1, here Hotbird, rewrites SAT on the transponder row and on each channel
  // using it (rows 1, 4 and 7). Row 2 keeps Astra.
  ApplyTransponderDialog(*list, 1, values, settings);
  for (const int row : {1, 4, 7}) EXPECT_EQ(Channels().Cell(row, C::kSat), "Hotbird") << row;
  EXPECT_EQ(Channels().Cell(2, C::kSat), "Astra");
  EXPECT_EQ(Transponders().Cell(1, T::kSat), "Hotbird");
  EXPECT_EQ(Transponders().Cell(1, T::kBanda), "C");
  // A FEC outside the six named ones is still kept as text in the cell.
  EXPECT_EQ(Transponders().Cell(1, T::kFec), "9/10");
  // No channel refers to transponder row 50.
  EXPECT_TRUE(ChannelsOnTransponderRow(Channels(), 50).empty());
}

TEST(GridLayoutTest, ColumnWidthsAndDialogLayoutFollowTheSize) {
  const auto channels = ColumnWidths(GridKind::kChannels, 888);
  EXPECT_EQ(channels[0], 44);   // 888 / 20.18 = 44.0
  EXPECT_EQ(channels[1], 188);  // 888 / 4.72 = 188.0
  EXPECT_EQ(channels[2], 68);
  EXPECT_EQ(channels[9], 50);
  // The last column takes what the others leave, less 31: 888 − 758 − 31 = 99.
  EXPECT_EQ(channels[10], 888 - (44 + 188 + 7 * 68 + 50) - 31);
  const auto transponders = ColumnWidths(GridKind::kTransponders, 900);
  EXPECT_EQ(transponders[0], 40);
  EXPECT_EQ(transponders[1], 91);
  EXPECT_EQ(transponders[8], 73);
  // Here the remainder is 900 − 764 − 31 = 105.
  EXPECT_EQ(transponders[10], 900 - (40 + 91 + 7 * 80 + 73) - 31);

  const DialogLayout channel = LayOutDialog(DialogKind::kChannel, 500, 400, 401, 300);
  EXPECT_EQ(channel.grid_width, 476);
  EXPECT_EQ(channel.grid_height, 147);
  // The upper panel's left edge is half of 500, less 200 and 4 more: 46.
  EXPECT_EQ(channel.upper_panel_left, 250 - 200 - 4);
  EXPECT_EQ(channel.lower_panel_top, 301);
  const DialogLayout transponder = LayOutDialog(DialogKind::kTransponder, 430, 358, 414, 414);
  EXPECT_EQ(transponder.grid_height, 130);
  EXPECT_EQ(transponder.lower_panel_top, 300);
}

}  // namespace
}  // namespace atalaya
