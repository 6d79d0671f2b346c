// Rows edited in a spreadsheet brought back into the tables: what is read, what is refused and
// that a refused text changes nothing.
#include "core/channels/table_import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channels/list_image_builder.h"
#include "channels/table_fixture.h"
#include "core/channels/channel_list.h"
#include "core/channels/table_edits.h"
#include "core/channels/table_export.h"
#include "sim/channel_image.h"

namespace atalaya {
namespace {

using Cells = std::vector<std::string>;

// How a text's lines are written: as the export writes them, or as a spreadsheet may save them
// (LF only; also without the TAB after the last cell and without the last line end).
enum class Form { kExport, kLf, kBare };

// Joins cells with TAB and ends lines according to the form. {{"a","b"},{"c"}} gives
// a\tb\t\r\nc\t\r\n for kExport, a\tb\t\nc\t\n for kLf and a\tb\nc for kBare.
std::string Tsv(const std::vector<Cells>& lines, Form form) {
  std::string text;
  for (size_t line = 0; line < lines.size(); ++line) {
    for (size_t cell = 0; cell < lines[line].size(); ++cell) {
      text += lines[line][cell];
      if (form != Form::kBare || cell + 1 < lines[line].size()) text += '\t';
    }
    if (form == Form::kExport) {
      text += "\r\n";
    } else if (form == Form::kLf || line + 1 < lines.size()) {
      text += '\n';
    }
  }
  return text;
}

Cells Titles(const ListRow& row) { return Cells(row.begin(), row.end()); }

// Copies every row, the title row 0 included, so a comparison covers the whole table.
std::vector<ListRow> RowsOf(const ListTable<ChannelColumn>& table) {
  std::vector<ListRow> rows;
  for (int row = 0; row < table.RowCount(); ++row) rows.push_back(table.Row(row));
  return rows;
}
std::vector<ListRow> RowsOf(const ListTable<TransponderColumn>& table) {
  std::vector<ListRow> rows;
  for (int row = 0; row < table.RowCount(); ++row) rows.push_back(table.Row(row));
  return rows;
}
// Collects each channel row's colour, the title row 0 included.
std::vector<Rgb> ColoursOf(const ChannelTable& table) {
  std::vector<Rgb> colours;
  for (int row = 0; row < table.RowCount(); ++row) colours.push_back(table.Colour(row));
  return colours;
}

// One list is loaded from a simulated flash image. A second list, loaded from the same image, has
// its tables cleared and refilled from the first list's exported text. Rows and colours must then
// match, and building an image over a copy of the original must reproduce its bytes, for both
// decimal separators.
TEST(TableImportTest, TheExportOfALoadedListReadsBackToTheSameTablesAndImage) {
  const std::string image = sim::MakeFlashImage(sim::MakeSimChannelList(64, 12));
  for (const char separator : {',', '.'}) {
    Settings loaded_settings = ListSettings();
    RecordingUser user;
    TextTable texts;
    ChannelList loaded(loaded_settings, texts, user, separator);
    ASSERT_EQ(loaded.LoadFlashList(image, false), LoadResult::kLoaded);

    Settings settings = ListSettings();
    ChannelList list(settings, texts, user, separator);
    ASSERT_EQ(list.LoadFlashList(image, false), LoadResult::kLoaded);
    // Clearing first shows that the import, not the load, wrote every row.
    ClearTables(list.channels(), list.transponders());
    ASSERT_EQ(ImportChannelRows(TableText(loaded.channels()), settings, list.channels()),
              std::nullopt);
    ASSERT_EQ(ImportTransponderRows(TableText(loaded.transponders()), settings, separator,
                                    list.transponders()),
              std::nullopt);
    EXPECT_EQ(RowsOf(list.channels()), RowsOf(loaded.channels())) << separator;
    EXPECT_EQ(ColoursOf(list.channels()), ColoursOf(loaded.channels())) << separator;
    EXPECT_EQ(RowsOf(list.transponders()), RowsOf(loaded.transponders())) << separator;

    std::string built = image;
    // On failure the errors the user would have seen are printed.
    ASSERT_TRUE(list.BuildImage(built)) << ::testing::PrintToString(user.errors);
    EXPECT_TRUE(built == image) << separator;
  }
}

// TableFixture(4, 4) leaves three usable rows in each table, so a text can hold fewer rows than
// the table or too many.
class TableImportFixtureTest : public ::testing::Test, public TableFixture {
 protected:
  // Three channel rows and three transponder rows, all in use.
  TableImportFixtureTest() : TableFixture(4, 4) { Fill(3, 3); }
};

TEST_F(TableImportFixtureTest, FewerRowsLeaveBlankRowsInEveryLineForm) {
  // Names count characters, not UTF-8 bytes: "Ñandú" is 5 of them. The numbers reach the top
  // of their fields and the row numbers of the file are not kept.
  const std::vector<Cells> channels = {
      Titles(Channels().Row(0)),
      {"77", "Canal Ñandú 1234", "255", "65535", "65535", "101", "0", "0", "65535", "A4", "Astra"},
      {"", "Dos", "1", "2", "100", "101", "7", "8", "+100", "4", "Hotbird"},
  };
  // FREC uses the ',' separator passed to the import. 4294967,295 is accepted, while the refusal
  // cases below reject one thousandth more.
  const std::vector<Cells> transponders = {
      Titles(Transponders().Row(0)),
      {"9", "4294967,295", "65535", "0", "3/4", "H", "algo", "On", "255", "C", "Hotbird"},
  };
  // Refilling before each form restores the rows the previous form's import replaced.
  for (const Form form : {Form::kExport, Form::kLf, Form::kBare}) {
    Fill(3, 3);
    ASSERT_EQ(ImportChannelRows(Tsv(channels, form), settings, Channels()), std::nullopt);
    ASSERT_EQ(ImportTransponderRows(Tsv(transponders, form), settings, ',', Transponders()),
              std::nullopt);

    // Reference blank rows, built with the same settings, for comparison with the rows the text
    // does not reach.
    ChannelTable blank_channels(4);
    TransponderTable blank_transponders(4);
    SetBlankChannelRow(blank_channels, 3, settings);
    SetBlankTransponderRow(blank_transponders, 2, settings);
    SetBlankTransponderRow(blank_transponders, 3, settings);

    // Builds the row the import should store: the cells exactly as written, such as +100 and algo,
    // with only the number cell replaced by the row position.
    const auto row_of = [](const Cells& cells, const std::string& number) {
      ListRow row;
      std::copy(cells.begin(), cells.end(), row.begin());
      row[0] = number;
      return row;
    };
    EXPECT_EQ(RowsOf(Channels()),
              (std::vector<ListRow>{Channels().Row(0), row_of(channels[1], "1"),
                                    row_of(channels[2], "2"), blank_channels.Row(3)}));
    // Row 1, with VPID 65535, must be coloured as radio and row 2 as service, so the import
    // colours the rows it writes.
    EXPECT_EQ(ColoursOf(Channels()),
              (std::vector<Rgb>{Channels().Colour(0), kRadioColour, kServiceColour, kEmptyColour}));
    EXPECT_EQ(RowsOf(Transponders()),
              (std::vector<ListRow>{Transponders().Row(0), row_of(transponders[1], "1"),
                                    blank_transponders.Row(2), blank_transponders.Row(3)}));
  }
}

TEST_F(TableImportFixtureTest, ARefusedTextNamesLineAndColumnAndChangesNothing) {
  const Cells channel_titles = Titles(Channels().Row(0));
  const Cells transponder_titles = Titles(Transponders().Row(0));
  const Cells channel = {"1", "Uno", "1", "10", "100", "101", "0", "0", "100", "04", "Astra"};
  const Cells transponder = {"1", "11720,5", "1", "2", "3/4", "H", "27500", "On", "3", "Ku", "A"};
  // Copies a valid line with one cell replaced, so each case breaks exactly one thing.
  const auto with = [](Cells cells, size_t column, std::string text) {
    cells[column] = std::move(text);
    return cells;
  };
  Cells short_titles = channel_titles;
  short_titles.pop_back();
  Cells long_row = channel;
  long_row.push_back("x");

  struct Case {
    const char* what;
    bool transponders;
    std::string text;
    int line;
    std::string column;
  };
  const Case cases[] = {
      {"empty text", false, "", 1, ""},
      {"the other table's titles", false, Tsv({transponder_titles, channel}, Form::kExport), 1,
       "NOMBRE"},
      {"a title changed", true,
       Tsv({with(transponder_titles, 6, "SR2"), transponder}, Form::kExport), 1, "SR"},
      {"title row of 10 cells", false, Tsv({short_titles, channel}, Form::kExport), 1, ""},
      {"no title row", false, Tsv({channel, channel}, Form::kExport), 1, "NOMBRE"},
      // Without the TAB after it, an empty last cell is no cell at all.
      {"row of 10 cells", false, Tsv({channel_titles, channel, with(channel, 10, "")}, Form::kBare),
       3, ""},
      {"row of 12 cells", false, Tsv({channel_titles, long_row}, Form::kExport), 2, ""},
      {"more rows than the table", false,
       Tsv({channel_titles, channel, channel, channel, channel}, Form::kExport), 5, ""},
      {"letters in SID", false,
       Tsv({channel_titles, channel, with(channel, 3, "7000x")}, Form::kExport), 3, "SID"},
      {"letters in SID, LF lines", false,
       Tsv({channel_titles, channel, with(channel, 3, "7000x")}, Form::kBare), 3, "SID"},
      {"VPID beyond 16 bits", false, Tsv({channel_titles, with(channel, 4, "65536")}, Form::kLf), 2,
       "VPID"},
      {"negative PCR", false, Tsv({channel_titles, with(channel, 8, "-1")}, Form::kLf), 2, "PCR"},
      {"empty AECM", false, Tsv({channel_titles, with(channel, 7, "")}, Form::kLf), 2, "AECM"},
      {"TRSP beyond 8 bits", false, Tsv({channel_titles, with(channel, 2, "256")}, Form::kLf), 2,
       "TRSP"},
      {"STA not hexadecimal", false, Tsv({channel_titles, with(channel, 9, "G1")}, Form::kLf), 2,
       "STA"},
      {"STA in lower case", false, Tsv({channel_titles, with(channel, 9, "0a")}, Form::kLf), 2,
       "STA"},
      {"STA of three digits", false, Tsv({channel_titles, with(channel, 9, "104")}, Form::kLf), 2,
       "STA"},
      {"NOMBRE of 17 characters", false,
       Tsv({channel_titles, with(channel, 1, "Canal Ñandú 12345")}, Form::kLf), 2, "NOMBRE"},
      {"FREC with the other separator", true,
       Tsv({transponder_titles, with(transponder, 1, "12.5")}, Form::kExport), 2, "FREC"},
      {"FREC beyond 32 bits", true,
       Tsv({transponder_titles, with(transponder, 1, "4294967,296")}, Form::kExport), 2, "FREC"},
      {"FREC rounding beyond 32 bits", true,
       Tsv({transponder_titles, with(transponder, 1, "4294967,2956")}, Form::kExport), 2, "FREC"},
      {"negative FREC", true, Tsv({transponder_titles, with(transponder, 1, "-1")}, Form::kLf), 2,
       "FREC"},
      {"NET beyond 16 bits", true,
       Tsv({transponder_titles, transponder, with(transponder, 3, "65536")}, Form::kLf), 3, "NET"},
      {"CAN beyond 8 bits", true, Tsv({transponder_titles, with(transponder, 8, "256")}, Form::kLf),
       2, "CAN"},
      {"TRSP as an exponent", true,
       Tsv({transponder_titles, with(transponder, 2, "1e3")}, Form::kLf), 2, "TRSP"},
  };
  // Taken once for all cases: every refused text must leave tables and colours exactly as they
  // were, even when its earlier lines are valid.
  const std::vector<ListRow> channels_before = RowsOf(Channels());
  const std::vector<Rgb> colours_before = ColoursOf(Channels());
  const std::vector<ListRow> transponders_before = RowsOf(Transponders());
  for (const Case& c : cases) {
    const std::optional<TableImportError> error =
        c.transponders ? ImportTransponderRows(c.text, settings, ',', Transponders())
                       : ImportChannelRows(c.text, settings, Channels());
    // Every case must be refused; the reason is printed if its line or column differs from the
    // expected one.
    ASSERT_TRUE(error) << c.what;
    EXPECT_EQ(error->line, c.line) << c.what << ": " << error->reason;
    EXPECT_EQ(error->column, c.column) << c.what << ": " << error->reason;
    EXPECT_EQ(RowsOf(Channels()), channels_before) << c.what;
    EXPECT_EQ(ColoursOf(Channels()), colours_before) << c.what;
    EXPECT_EQ(RowsOf(Transponders()), transponders_before) << c.what;
  }

  // Returns the message for a refused import, or an empty string when the import succeeds.
  const auto text_of = [&](const std::string& tsv) {
    const std::optional<TableImportError> error = ImportChannelRows(tsv, settings, Channels());
    return error ? TableImportErrorText(*error, "tabla.tsv") : "";
  };
  EXPECT_EQ(text_of(Tsv({channel_titles, channel, with(channel, 3, "7000x")}, Form::kExport)),
            "tabla.tsv, línea 3, columna SID: \"7000x\" no es un número entero entre 0 y 65535");
  // A wrong cell count gives a message naming the line but no column.
  EXPECT_EQ(text_of(Tsv({channel_titles, long_row}, Form::kExport)),
            "tabla.tsv, línea 2: la fila tiene 12 celdas y debe tener 11");
}

}  // namespace
}  // namespace atalaya
