// The edits of the tuning page on the text tables: paste, delete, move, drag, the status
// switches, colouring, and undo.
#include "core/channels/table_edits.h"

#include <gtest/gtest.h>

#include "channels/table_fixture.h"
#include "core/channels/channel_status.h"
#include "core/channels/list_history.h"
#include "core/channels/table_export.h"

namespace atalaya {
namespace {

using C = ChannelColumn;
using T = TransponderColumn;

// Each test gets a fresh TableFixture with its default sizes: 1000 channel rows and 100
// transponder rows, counting the title row 0. It also gets the shared settings that the edit
// functions receive.
class TableEditsTest : public ::testing::Test, public TableFixture {};

// Fill(999, 10) uses every channel row. Inserting two rows at 5 therefore shifts rows 5 … 997 down
// by two, and the old rows 998 and 999 fall off the end.
TEST_F(TableEditsTest, PastingTwoChannelsAtRowFiveShiftsTheRestAndDropsTheLastTwo) {
  Fill(999, 10);
  // Only the name is cleared, so the row still holds a transponder, SID and PIDs.
  // ChannelsPushedOff still counts it, as the expected 2 below shows.
  Channels().SetCell(998, C::kNombre, "");  // the last two rows hold nothing worth keeping
  // The lines are copied from rows 20 and 21 before the paste, so rows 5 and 6 must read C20 and
  // C21 afterwards.
  const RowLines lines = SplitRowText(RowText(Channels(), 20, 21));
  EXPECT_EQ(ChannelsPushedOff(Channels(), 5, 2), 2);  // rows 998 and 999 hold channels
  // The paste must return a false value for the checks below to run.
  ASSERT_FALSE(PasteChannelRows(Channels(), 5, lines));
  EXPECT_EQ(Name(4), "C4");
  EXPECT_EQ(Name(5), "C20");
  EXPECT_EQ(Name(6), "C21");
  EXPECT_EQ(Name(7), "C5");
  // C997 moved from row 997 to row 999, which shows that the two lost rows were the last two.
  EXPECT_EQ(Name(999), "C997");
  // The number column is rewritten to each row's new position rather than carried along with the
  // pasted or shifted text.
  for (const int row : {5, 6, 7, 999})
    EXPECT_EQ(Channels().Cell(row, C::kNumber), std::to_string(row));
  // A paste never grows the table.
  EXPECT_EQ(Channels().RowCount(), 1000);
  EXPECT_EQ(Channels().Colour(5), kServiceColour);
}

// ChannelsPushedOff counts only used rows among those shifted past the end. With 50 channels,
// inserting 3 at row 5 moves the last used row to 53. Inserting 3 at row 998 pushes rows 998 and
// 999, which are blank.
TEST_F(TableEditsTest, PastingBelowTheUsedChannelsLosesNothing) {
  Fill(50, 10);
  EXPECT_EQ(ChannelsPushedOff(Channels(), 5, 3), 0);
  EXPECT_EQ(ChannelsPushedOff(Channels(), 998, 3), 0);  // only blank rows are written over
  Fill(999, 10);
  // With all 999 rows used, 998 + 3 runs past the end, but only rows 998 and 999 are there to
  // lose, so the count is 2, not 3.
  EXPECT_EQ(ChannelsPushedOff(Channels(), 998, 3), 2);  // rows 998, 999 written over
}

TEST_F(TableEditsTest, PastingTranspondersShiftsTheUsedRowsAndTheirChannels) {
  Fill(120, 40);  // transponders 1 … 40, row 41 empty
  const RowLines lines = SplitRowText(RowText(Transponders(), 1, 2));
  // Rows 41 and beyond are blank, so inserting two rows at 10 loses no transponder.
  EXPECT_EQ(TranspondersPushedOff(Transponders(), 10, 2), 0);
  PasteTransponderRows(Transponders(), Channels(), 10, lines);
  // Transponders 1 and 2 land at rows 10 and 11. Old rows 10 … 40 shift to 12 … 42, and row 43
  // keeps its blank frequency 0.
  EXPECT_EQ(Frec(10), "1000001");
  EXPECT_EQ(Frec(11), "1000002");
  EXPECT_EQ(Frec(12), "1000010");
  EXPECT_EQ(Frec(42), "1000040");
  EXPECT_EQ(Transponders().Cell(43, T::kFrec), "0");
  // As with channels, the number cell follows the position: row 12 reads 12 though it now holds
  // transponder 10.
  EXPECT_EQ(Transponders().Cell(12, T::kNumber), "12");
  // Channel 9 named transponder 9, channel 10 transponder 10 (now 12), channel 40 → 42.
  EXPECT_EQ(Trsp(9), "9");
  EXPECT_EQ(Trsp(10), "12");
  EXPECT_EQ(Trsp(40), "42");
  // Channel 41 is on transponder 1 + 40 % 40 = 1, which lies above the insertion point and keeps
  // its number.
  EXPECT_EQ(Trsp(41), "1");
}

TEST_F(TableEditsTest, TranspondersPushedOffTheEndLeaveTheirChannelsWithoutTransponder) {
  // Fill(99, 99) puts channel c on transponder c, so channel 99 is the only channel on the row
  // that falls off.
  Fill(99, 99);  // every transponder row in use
  const RowLines lines = SplitRowText(RowText(Transponders(), 1, 1));
  // One row inserted at 5 shifts rows 5 … 98 to 6 … 99 and drops transponder 99.
  EXPECT_EQ(TranspondersPushedOff(Transponders(), 5, 1), 1);
  PasteTransponderRows(Transponders(), Channels(), 5, lines);
  EXPECT_EQ(Frec(99), "1000098");
  EXPECT_EQ(Trsp(98), "99");
  EXPECT_EQ(Trsp(99), "0");  // its transponder 99 fell off
}

TEST_F(TableEditsTest, DeletingTranspondersRemovesTheirChannelsAndRenumbersTheRest) {
  // With 6 transponders, channels 3, 4, 9 and 10 sit on transponders 3 and 4. Channels 7 and 8 sit
  // on transponders 1 and 2.
  Fill(10, 6);  // channel c on transponder 1 + (c − 1) % 6
  // RowRange {3, 4} is inclusive. The settings supply the values for the rows the deletion blanks.
  ASSERT_FALSE(DeleteTransponderRows(Transponders(), Channels(), {3, 4}, settings));
  // Channels 3, 4, 9, 10 were on transponders 3 and 4.
  const std::vector<std::string> names = {"C1", "C2", "C5", "C6", "C7", "C8", ""};
  // Transponders 5 and 6 move up to rows 3 and 4, so C5 and C6 now name 3 and 4. The freed channel
  // row 7 names 0.
  const std::vector<std::string> trsps = {"1", "2", "3", "4", "1", "2", "0"};
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(Name(static_cast<int>(i) + 1), names[i]) << i;
    EXPECT_EQ(Trsp(static_cast<int>(i) + 1), trsps[i]) << i;
  }
  EXPECT_EQ(Frec(3), "1000005");
  EXPECT_EQ(Frec(4), "1000006");
  // Rows 98 and 99 are freed at the end of the transponder table and refilled as blank rows. 27500
  // and Astra are also the first entries of the fixture's symbol_rates and
  // previous_satellite_names.
  for (const int row : {98, 99}) {
    const ListRow& blank = Transponders().Row(row);
    EXPECT_EQ(
        std::vector<std::string>(blank.begin() + 1, blank.end()),
        (std::vector<std::string>{"0", "0", "0", "1/2", "V", "27500", "Off", "0", "Ku", "Astra"}));
  }
  // A channel row blanked by the deletion takes the empty colour but still gets the default
  // satellite name.
  EXPECT_EQ(Channels().Colour(7), kEmptyColour);
  EXPECT_EQ(Channels().Cell(7, C::kSat), "Astra");
}

TEST_F(TableEditsTest, DeletingChannelsClosesUpAndBlanksTheEnd) {
  Fill(999, 10);
  // The range {2, 4} is inclusive, so three rows go: C5 rises to row 2 and C999 to row 996,
  // leaving rows 997 … 999 blank.
  ASSERT_FALSE(DeleteChannelRows(Channels(), {2, 4}, settings));
  EXPECT_EQ(Name(1), "C1");
  EXPECT_EQ(Name(2), "C5");
  EXPECT_EQ(Name(996), "C999");
  EXPECT_EQ(Name(997), "");
  EXPECT_EQ(Trsp(999), "0");
  EXPECT_EQ(Channels().Colour(999), kEmptyColour);
}

TEST_F(TableEditsTest, MovingRowsPutsTheBlockAtTheTarget) {
  struct Case {
    RowRange rows;
    int position;
    int target;
    std::vector<std::string> first_names;  // rows 1 … 7 afterwards
  };
  // MoveTarget turns a typed position into the row where the block's first row ends up; 0 and
  // positions beyond the table both give 1. For example, moving {2, 3} to 5 puts C2 at row 5,
  // after C4, C5 and C6 close up.
  const Case cases[] = {
      {{5, 6}, 2, 2, {"C1", "C5", "C6", "C2", "C3", "C4", "C7"}},
      {{2, 3}, 5, 5, {"C1", "C4", "C5", "C6", "C2", "C3", "C7"}},
      {{5, 6}, 0, 1, {"C5", "C6", "C1", "C2", "C3", "C4", "C7"}},     // "0" reads 1
      {{5, 6}, 1000, 1, {"C5", "C6", "C1", "C2", "C3", "C4", "C7"}},  // beyond the last row
      {{3, 3}, 3, 3, {"C1", "C2", "C3", "C4", "C5", "C6", "C7"}},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh fill, because the previous move reordered the rows.
    Fill(999, 10);
    const int target = MoveTarget(c.position, c.rows, Channels().RowCount());
    EXPECT_EQ(target, c.target) << c.position;
    ASSERT_FALSE(MoveChannelRows(Channels(), c.rows, target));
    for (size_t i = 0; i < c.first_names.size(); ++i) {
      EXPECT_EQ(Name(static_cast<int>(i) + 1), c.first_names[i]) << c.position << " row " << i + 1;
      EXPECT_EQ(Channels().Cell(static_cast<int>(i) + 1, C::kNumber), std::to_string(i + 1));
    }
  }
  Fill(999, 10);
  const RowRange rows{3, 4};
  // A two-row block can start no later than row 998 so that it ends at row 999, which is why
  // position 999 is pulled back to 998.
  const int target = MoveTarget(998, rows, Channels().RowCount());
  EXPECT_EQ(target, 998);
  ASSERT_FALSE(MoveChannelRows(Channels(), rows, target));
  // Rows 5 … 999 close up by two before the block is placed at 998, so C5 reaches row 3 and C999
  // reaches row 997.
  EXPECT_EQ(Name(3), "C5");
  EXPECT_EQ(Name(997), "C999");
  EXPECT_EQ(Name(998), "C3");
  EXPECT_EQ(Name(999), "C4");
  EXPECT_EQ(MoveTarget(999, rows, Channels().RowCount()), 998);  // the block stops at the end
}

TEST_F(TableEditsTest, MovingAndDraggingTranspondersCarryTheirChannels) {
  Fill(6, 6);
  Channels().SetCell(6, C::kTrsp, "150");                      // names no transponder row
  // Old rows 2, 3 and 4 become rows 4, 5 and 6, and old rows 5 and 6 become rows 2 and 3. Channel
  // 6's 150 names no row and becomes 0.
  MoveTransponderRows(Transponders(), Channels(), {5, 6}, 2);  // order 1, 5, 6, 2, 3, 4
  EXPECT_EQ(Frec(2), "1000005");
  const std::vector<std::string> moved = {"1", "4", "5", "6", "2", "0"};
  for (int row = 1; row <= 6; ++row) EXPECT_EQ(Trsp(row), moved[static_cast<size_t>(row - 1)]);

  Fill(6, 6);
  // Dragging row 1 to 4 shifts old rows 2 … 4 up one, so channels 1 … 4 now name 4, 1, 2 and 3.
  DragTransponderRow(Transponders(), Channels(), 1, 4);  // order 2, 3, 4, 1, 5, 6
  EXPECT_EQ(Frec(4), "1000001");
  const std::vector<std::string> dragged = {"4", "1", "2", "3", "5", "6"};
  for (int row = 1; row <= 6; ++row) EXPECT_EQ(Trsp(row), dragged[static_cast<size_t>(row - 1)]);

  // A channel drag moves one row and renumbers: C6 placed at row 2 pushes C2 down to row 3.
  DragChannelRow(Channels(), 6, 2);
  EXPECT_EQ(Name(2), "C6");
  EXPECT_EQ(Name(3), "C2");
  EXPECT_EQ(Channels().Cell(2, C::kNumber), "2");
}

TEST_F(TableEditsTest, LargerTablesOfALoadedListGainBlankRows) {
  Fill(999, 99);
  // Both counts include the title row, so the channel table ends at row 2002.
  settings.channel_row_count = 2003;
  settings.transponder_row_count = 200;
  // The existing rows stay, and the new rows 1000 … 2002 and 100 … 199 are filled as blank rows
  // from the settings.
  ResizeTables(Channels(), Transponders(), true, false, settings);
  ASSERT_EQ(Channels().RowCount(), 2003);
  EXPECT_EQ(Name(999), "C999");
  const ListRow& blank = Channels().Row(2002);
  EXPECT_EQ(
      std::vector<std::string>(blank.begin(), blank.end()),
      (std::vector<std::string>{"2002", "", "0", "0", "0", "0", "0", "0", "0", "0", "Astra"}));
  EXPECT_EQ(Transponders().Cell(199, T::kFec), "1/2");
  // A RAM list's transponder rows are left as they are; without a list nothing is filled in.
  settings.transponder_row_count = 210;
  ResizeTables(Channels(), Transponders(), true, true, settings);
  // Rows 200 … 209, added by this call, stay empty, while rows up to 199 keep what the earlier
  // call wrote.
  EXPECT_EQ(Transponders().Cell(205, T::kFec), "");
  settings.channel_row_count = 2100;
  ResizeTables(Channels(), Transponders(), false, false, settings);
  EXPECT_EQ(Channels().Cell(2050, C::kSat), "");
  // Even when nothing is filled in, each new channel row gets its row number.
  EXPECT_EQ(Channels().Cell(2050, C::kNumber), "2050");
}

TEST_F(TableEditsTest, RenamingASatelliteChangesExactlyItsCells) {
  Fill(4, 2);
  Channels().SetCell(1, C::kSat, "Astra");
  Channels().SetCell(2, C::kSat, "astra");
  Channels().SetCell(3, C::kSat, "Hotbird");
  Transponders().SetCell(1, T::kSat, "Astra");
  Transponders().SetCell(2, T::kSat, "Hotbird");
  std::array<std::string, 2> previous = {"Astra", "Hotbird"};
  // Only cells equal to previous[0] or previous[1], case included, are renamed. previous then
  // holds the new names, so the next rename starts from them.
  RenameSatellites(Channels(), Transponders(), previous, "Astra 19", "Hotbird");
  EXPECT_EQ(Channels().Cell(1, C::kSat), "Astra 19");
  EXPECT_EQ(Channels().Cell(2, C::kSat), "astra");
  EXPECT_EQ(Transponders().Cell(1, T::kSat), "Astra 19");
  EXPECT_EQ(previous[0], "Astra 19");
  // Names that trade places keep each row on its own satellite.
  RenameSatellites(Channels(), Transponders(), previous, "Hotbird", "Astra 19");
  EXPECT_EQ(Channels().Cell(1, C::kSat), "Hotbird");
  // Each cell is matched against the old names before any cell changes. Row 1 therefore ends as
  // Hotbird, not renamed twice.
  EXPECT_EQ(Channels().Cell(3, C::kSat), "Astra 19");
  EXPECT_EQ(Transponders().Cell(2, T::kSat), "Astra 19");
}

TEST_F(TableEditsTest, AVpidThatIsNoNumberIsNamedAndTheOtherRowsAreStillColoured) {
  Fill(20, 5);
  Channels().SetCell(3, C::kVpid, "1x");
  Channels().SetCell(10, C::kVpid, "65535");
  Channels().SetCell(12, C::kApid, "");
  // The error carries the text that failed to convert, yet rows 10 and 20 are still coloured.
  const std::optional<ConversionError> error = RecolourChannels(Channels());
  ASSERT_TRUE(error);
  EXPECT_EQ(error->text, "1x");
  EXPECT_EQ(Channels().Colour(10), kRadioColour);
  EXPECT_EQ(Channels().Colour(20), kServiceColour);
}

TEST_F(TableEditsTest, StatusBoxesAndEncryptionActOnEverySelectedRow) {
  Fill(5, 1);
  for (const auto& [row, sta] : {std::pair{1, "00"}, {2, "04"}, {3, "2C"}, {4, "1F"}}) {
    Channels().SetCell(row, C::kSta, sta);
  }
  // Rows 1 … 3 all end with bit 0x04 set: 00 becomes 04, while 04 and 2C already had it. Row 4
  // lies outside the range.
  SetStatusBit(Channels(), {1, 3}, kActiveBit, false);  // the unchecked "Activo" pressed
  EXPECT_EQ(Channels().Cell(1, C::kSta), "04");
  EXPECT_EQ(Channels().Cell(2, C::kSta), "04");
  EXPECT_EQ(Channels().Cell(3, C::kSta), "2C");
  EXPECT_EQ(Channels().Cell(4, C::kSta), "1F");
  // Rows 3 and 4 end with bit 0x01 clear: 1F becomes 1E, and 2C already had the bit clear.
  SetStatusBit(Channels(), {3, 4}, kParentalLockBit, true);
  EXPECT_EQ(Channels().Cell(3, C::kSta), "2C");
  EXPECT_EQ(Channels().Cell(4, C::kSta), "1E");

  // Key 3 turns 2C into 6C, and key 6 then clears the 0x60 bits to give 0C, leaving the low bits
  // as they were.
  SetEncryption(Channels(), {3, 3}, EncryptionEntryOfKey('3'));
  EXPECT_EQ(Channels().Cell(3, C::kSta), "6C");
  SetEncryption(Channels(), {3, 3}, EncryptionEntryOfKey('6'));
  EXPECT_EQ(Channels().Cell(3, C::kSta), "0C");
  EXPECT_EQ(EncryptionEntryOfKey('7'), -1);

  // 6D reads as encryption 3 and prints back unchanged. 1F's 0x10 bit is not kept in the view, so
  // it prints as 0F.
  EXPECT_EQ(ViewOfStatus("6D"), (StatusView{true, false, true, true, 3}));
  EXPECT_EQ(StatusText(ViewOfStatus("6D")), "6D");
  EXPECT_EQ(ViewOfStatus("1F").encryption, 0);
  EXPECT_EQ(StatusText(ViewOfStatus("1F")), "0F");
  EXPECT_EQ(ViewOfStatus("zz"), (StatusView{true, true, true, true, 0}));  // reads as FF
}

TEST_F(TableEditsTest, UndoAndRedoPutBackEveryRowAnEditTouched) {
  Fill(999, 40);
  const ChannelTable channels = Channels();
  const TransponderTable transponders = Transponders();
  ListHistory history;
  // Begin and Commit bracket each edit so that the history can record it as one step.
  history.Begin(Channels(), Transponders());
  ASSERT_FALSE(DeleteTransponderRows(Transponders(), Channels(), {3, 4}, settings));
  history.Commit(Channels(), Transponders());
  const ChannelTable channels_after = Channels();
  history.Begin(Channels(), Transponders());
  ASSERT_FALSE(MoveChannelRows(Channels(), {1, 1}, 1));  // changes nothing: no step
  history.Commit(Channels(), Transponders());

  // Only the deletion became a step, so one undo restores the original tables and leaves nothing
  // further to undo.
  ASSERT_TRUE(history.Undo(Channels(), Transponders()));
  EXPECT_EQ(RowText(Channels(), 1, 999), RowText(channels, 1, 999));
  EXPECT_EQ(RowText(Transponders(), 1, 99), RowText(transponders, 1, 99));
  EXPECT_FALSE(history.CanUndo());
  ASSERT_TRUE(history.Redo(Channels(), Transponders()));
  EXPECT_EQ(RowText(Channels(), 1, 999), RowText(channels_after, 1, 999));
  // Redo puts back row colours as well as cell text.
  EXPECT_EQ(Channels().Colour(999), channels_after.Colour(999));

  // A new edit forgets what could be redone; steps beyond the depth are forgotten.
  for (size_t i = 0; i < ListHistory::kDepth + 5; ++i) {
    history.Begin(Channels(), Transponders());
    SetEncryption(Channels(), {1, 1}, static_cast<int>(i % 5) + 1);
    history.Commit(Channels(), Transponders());
  }
  size_t undone = 0;
  while (history.Undo(Channels(), Transponders())) ++undone;
  EXPECT_EQ(undone, ListHistory::kDepth);
  EXPECT_TRUE(history.CanRedo());

  // Tables of another size: the steps no longer apply.
  Channels().Resize(500);
  // After the channel table shrinks to 500 rows, redo refuses and drops its remaining steps.
  EXPECT_FALSE(history.Redo(Channels(), Transponders()));
  EXPECT_FALSE(history.CanRedo());
}

}  // namespace
}  // namespace atalaya
