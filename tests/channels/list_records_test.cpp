// The record layout of the two tables: finding them, and the texts each field becomes and
// comes back from.
#include "core/channels/list_records.h"

#include <gtest/gtest.h>

#include <cmath>

#include "channels/list_image_builder.h"
#include "core/channels/list_tables.h"
#include "core/config/text_table.h"

namespace atalaya {
namespace {

// FindTable returns the table start, 32 bytes before the first marker, and needs the same marker
// again 16 bytes later: 0x132 − 0x20 = 0x112.
TEST(FindTableTest, NeedsTheMarkerTwiceAndWhollyInsideTheImage) {
  struct Case {
    const char* what;
    size_t size;
    std::vector<std::pair<size_t, std::string>> writes;
    size_t start;
    std::optional<size_t> found;
  };
  // Only the two markers must fit, not the whole 68-byte head: with 0x145 bytes the second TCS
  // ends the image exactly. Searching begins at start as a table position, so 0x112 still finds
  // the table and 0x113 does not. In the last case the TCS at 0x40 is followed by TCX and is
  // passed over, while the pair at 0x60 and 0x70 puts a table at 0x40.
  const Case cases[] = {
      {"both markers", 0x400, {{0x132, "TCS"}, {0x142, "TCS"}}, 0, 0x112},
      {"first marker only", 0x400, {{0x132, "TCS"}}, 0, std::nullopt},
      {"second marker only", 0x400, {{0x142, "TCS"}}, 0, std::nullopt},
      {"the other marker", 0x400, {{0x132, "TPT"}, {0x142, "TPT"}}, 0, std::nullopt},
      {"markers 16 apart elsewhere", 0x400, {{0x132, "TCS"}, {0x152, "TCS"}}, 0, std::nullopt},
      {"at position 0", 0x400, {{32, "TCS"}, {48, "TCS"}}, 0, 0},
      {"start on the table", 0x400, {{0x132, "TCS"}, {0x142, "TCS"}}, 0x112, 0x112},
      {"start past the table", 0x400, {{0x132, "TCS"}, {0x142, "TCS"}}, 0x113, std::nullopt},
      {"second marker ends the image", 0x145, {{0x132, "TCS"}, {0x142, "TCS"}}, 0, 0x112},
      {"second marker cut short", 0x144, {{0x132, "TCS"}, {0x142, "TC"}}, 0, std::nullopt},
      {"image shorter than a head", 20, {}, 0, std::nullopt},
      {"start beyond the image",
       0x400,
       {{0x132, "TCS"}, {0x142, "TCS"}},
       SIZE_MAX - 4,
       std::nullopt},
      {"a near miss before the match",
       0x400,
       {{0x40, "TCS"}, {0x50, "TCX"}, {0x60, "TCS"}, {0x70, "TCS"}},
       0,
       0x40},
  };
  for (const Case& c : cases) {
    // ListImage's filler bytes are all 0x80 or above, so only the written texts can form a marker.
    ListImage image(c.size);
    for (const auto& [at, text] : c.writes) image.Put(at, text);
    EXPECT_EQ(FindTable("TCS", c.start, image.bytes), c.found) << c.what;
  }
}

TEST(FindTableTest, ListsOneCopyPerSection) {
  ListImage image(0x40000);
  // With capacity 0 only heads are written. The head at 0x10060 shares a section with 0x10020, so
  // only the first of the two is listed.
  for (const size_t at : {0x10020, 0x10060, 0x30000}) image.AddTable(at, "TCS", 30, 0);
  EXPECT_EQ(FindTableCopies("TCS", image.bytes), (std::vector<size_t>{0x10020, 0x30000}));
  EXPECT_TRUE(FindTableCopies("TPT", image.bytes).empty());
}

TEST(FieldTextTest, FrequencyShowsKilohertzWithTheUsersSeparator) {
  struct Case {
    uint32_t stored;
    char separator;
    const char* text;
  };
  // Stored values read as thousandths: the whole part, the separator, then the remainder with
  // trailing zeros cut. 1420000500 gives 1420000,5, 1420000050 gives 1420000.05, and 999 gives
  // 0,999.
  const Case cases[] = {
      {0x54B1F1C0, ',', "1420947,904"},
      {0x54B1F1C0, '.', "1420947.904"},
      {1420000000, ',', "1420000"},
      {1420000500, ',', "1420000,5"},
      {1420000050, '.', "1420000.05"},
      {0, ',', "0"},
      {999, ',', "0,999"},
      {0xFFFFFFFF, ',', "4294967,295"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FrequencyText(c.stored, c.separator), c.text);
    const std::optional<double> back = ParseDecimalNumber(c.text, c.separator);
    ASSERT_TRUE(back) << c.text;
    // Parsing the text back and scaling by 1000 recovers the stored value; llround absorbs the
    // rounding of the double product.
    EXPECT_EQ(static_cast<uint32_t>(std::llround(*back * 1000)), c.stored) << c.text;
  }
}

TEST(FieldTextTest, NumbersAreReadOnlyInTheirOwnForm) {
  EXPECT_EQ(ParseDecimalInteger("65535"), 65535);
  EXPECT_EQ(ParseDecimalInteger("-1"), -1);
  EXPECT_EQ(ParseDecimalInteger("+7"), 7);
  // Spaces, hex, separators and a value beyond 64 bits all fail.
  for (const char* bad : {"", "-", "12a", " 1", "1 ", "0x10", "1,5", "99999999999999999999"}) {
    EXPECT_FALSE(ParseDecimalInteger(bad)) << bad;
  }
  EXPECT_EQ(ParseDecimalNumber("1420947,904", ','), 1420947.904);
  // Exponents and a leading separator are accepted.
  EXPECT_EQ(ParseDecimalNumber("-2,5e3", ','), -2500.0);
  EXPECT_EQ(ParseDecimalNumber(",5", ','), 0.5);
  // With a decimal comma a point is an ordinary wrong character, and the other way round.
  for (const char* bad : {"1420947.904", "", ",", "1,2,3", "1e", "inf", "nan", "1,5x", "12 "}) {
    // Infinity, NaN, a lone separator, a dangling exponent and a trailing space are refused as
    // well.
    EXPECT_FALSE(ParseDecimalNumber(bad, ',')) << bad;
  }
  EXPECT_FALSE(ParseDecimalNumber("1420947,904", '.'));
}

TEST(FieldTextTest, SymbolRateFecAndTheirCodes) {
  SymbolRateTable rates{};
  rates[0] = 22000;
  rates[5] = 27500;
  // A nonzero entry gives its rate. A zero entry names no rate, so the code shows as two hex
  // digits: 5 gives "05", and codes 16 and 0xAB show the same way.
  EXPECT_EQ(SymbolRateText(5, rates), "27500");
  rates[5] = 0;
  EXPECT_EQ(SymbolRateText(5, rates), "05");
  EXPECT_EQ(SymbolRateText(16, rates), "10");
  EXPECT_EQ(SymbolRateText(0xAB, rates), "AB");

  // Codes 0 to 5 map to FEC names in both directions. Other codes show as hex, and FecCode reads
  // two-character text as hex.
  const char* names[] = {"1/2", "2/3", "3/4", "5/6", "7/8", "8/9"};
  for (uint8_t code = 0; code < 6; ++code) {
    EXPECT_EQ(FecText(code), names[code]);
    EXPECT_EQ(FecCode(names[code]), code);
  }
  EXPECT_EQ(FecText(6), "06");
  EXPECT_EQ(FecCode("06"), 6);
  EXPECT_EQ(FecCode("FF"), 0xFF);
  EXPECT_EQ(FecCode("zz"), 0xFF);  // two characters are always a code; bad digits give all ones
  EXPECT_EQ(FecCode("ñ1"), 0xFF);  // two characters in three bytes
  // These texts all give 5, the code of 8/9; "é" is one character in two bytes, so it is not read
  // as hex.
  for (const char* other : {"9/10", "", "1/3", "3", "é"}) EXPECT_EQ(FecCode(other), 5) << other;
}

class RecordsTest : public ::testing::Test {
 protected:
  // Row counts of 100 and 1000 match the transponder_row_count and channel_row_count from
  // ListSettings.
  Settings settings_ = ListSettings();
  TransponderTable transponders_{100};
  ChannelTable channels_{1000};
};

TEST_F(RecordsTest, TransponderFieldsAndFlags) {
  // The flags' low four bits read as bit 0 tone On, bit 1 polarisation H, bit 2 band C and bit 3
  // Hispasat. So 0x0B gives On, H, Ku and Hispasat, and 0xF4 gives Off, V, C and Astra.
  std::string image = TransponderBytes(0x54B1F1C0, 1017, 49, 12, 1, 6, 0x0B) +
                      TransponderBytes(1178000000, 5, 1, 3, 16, 2, 0xF4) +
                      TransponderBytes(950000000, 0xFFFF, 0, 0, 2, 4, 0x00);
  // Rate codes index settings.symbol_rates: 1 is 27500 and 2 is 30000, while 16 lies past them and
  // shows as "10". FEC 6 shows as "06".
  DecodeTransponders(image, 0, false, settings_, ',', transponders_);
  using C = TransponderColumn;
  const std::vector<std::vector<std::string>> expected = {
      {"1420947,904", "1017", "49", "12", "27500", "06", "On", "H", "Ku", "Hispasat"},
      {"1178000", "5", "1", "3", "10", "3/4", "Off", "V", "C", "Astra"},
      {"950000", "65535", "0", "0", "30000", "7/8", "Off", "V", "Ku", "Astra"},
  };
  for (int row = 1; row <= 3; ++row) {
    const auto& e = expected[static_cast<size_t>(row - 1)];
    // Rows start at 1, and the number column holds the row's own number.
    EXPECT_EQ(transponders_.Cell(row, C::kNumber), std::to_string(row));
    const C columns[] = {C::kFrec, C::kTrsp,  C::kNet, C::kCan,   C::kSr,
                         C::kFec,  C::k22KHz, C::kPol, C::kBanda, C::kSat};
    for (size_t i = 0; i < e.size(); ++i) {
      EXPECT_EQ(transponders_.Cell(row, columns[i]), e[i]) << "row " << row << " field " << i;
    }
  }
  // The bytes behind the three records are missing: those rows read as zero records.
  EXPECT_EQ(transponders_.Cell(4, C::kFrec), "0");
  // A zero record's rate code 0 reads as 22000, the first settings rate.
  EXPECT_EQ(transponders_.Cell(99, C::kSr), "22000");

  // Written back, every field but the unused flag bits comes out as it went in. The rate "10"
  // names no entry, so that record keeps the code its place already holds.
  std::string written(image.size(), '\0');
  // Offset 21 is the rate byte of the second record, preset to 16 so the kept code matches the
  // image.
  written[12 + 9] = 16;
  // A false result means no ConversionError.
  ASSERT_FALSE(EncodeTransponders(transponders_, 0, settings_, ',', written));
  std::string expected_bytes = image;
  expected_bytes[23] = 0x04;  // bits 4 to 7 of the flags are written as 0
  EXPECT_EQ(written, expected_bytes);
}

TEST_F(RecordsTest, SymbolRateTextFindsTheFirstCodeOrKeepsTheStoredOne) {
  // 27500 now sits at both index 1 and index 2.
  settings_.symbol_rates = {22000, 27500, 27500};
  struct Case {
    const char* text;
    uint8_t stored;
    uint8_t written;
  };
  const Case cases[] = {
      {"27500", 9, 1},   // the first entry that holds it
      {"12345", 9, 9},   // in no entry: the stored code stays
      {"05", 9, 9},      // a decimal integer, and no entry is 5
      {"1A", 9, 0x1A},   // not decimal: hexadecimal
      {"xyz", 9, 0xFF},  // not hexadecimal either
      {"", 9, 0},        // the empty text is hexadecimal 0
  };
  for (const Case& c : cases) {
    std::string image = TransponderBytes(1, 1, 1, 1, c.stored, 0, 0);
    DecodeTransponders(image, 0, false, settings_, ',', transponders_);
    transponders_.SetCell(1, TransponderColumn::kSr, c.text);
    ASSERT_FALSE(EncodeTransponders(transponders_, 0, settings_, ',', image));
    // Byte 9 of the record is the rate code.
    EXPECT_EQ(static_cast<uint8_t>(image[9]), c.written) << c.text;
  }
}

TEST_F(RecordsTest, FlagTextsAreComparedExactly) {
  // Resize(2) leaves row 1 as the single record written to the 12-byte image.
  transponders_.Resize(2);
  struct Case {
    const char* on;
    const char* pol;
    const char* band;
    const char* sat;
    uint8_t flags;
  };
  // Each text is compared exactly, so "on", "hispasat", a trailing space or an empty band set no
  // bit. In the last case only "H" matches, giving 0x02.
  const Case cases[] = {
      {"On", "H", "C", "Hispasat", 0x0F}, {"on", "h", "c", "hispasat", 0x00},
      {"Off", "V", "Ku", "Astra", 0x00},  {"On", "V", "Ku", "Astra", 0x01},
      {"X", "H", "", "Hispasat ", 0x02},
  };
  for (const Case& c : cases) {
    std::string image(12, '\0');
    ListRow& row = transponders_.Row(1);
    row = {"1", "1", "1", "1", "1/2", c.pol, "22000", c.on, "0", c.band, c.sat};
    ASSERT_FALSE(EncodeTransponders(transponders_, 0, settings_, ',', image));
    EXPECT_EQ(static_cast<uint8_t>(image[11]), c.flags) << c.on << c.pol << c.band << c.sat;
  }
}

TEST_F(RecordsTest, ChannelFieldsNamesAndColours) {
  // "Eurosport Italia" fills all 16 name bytes, so no zero ends it.
  std::string image =
      ChannelBytes({"Eurosport Italia", 0x2C, 3, 7, 0x200, 0x201, 0x20A, 0x20B, 0x200}) +
      ChannelBytes({"RNE", 0x04, 0, 8, 0xFFFF, 100, 0, 0, 100}) +
      ChannelBytes({"Catalu\xF1"
                    "a R.",
                    0x47, 2, 9, 0xFFFF, 0xFFFF, 0, 0, 0x1FFF});
  transponders_.SetCell(2, TransponderColumn::kSat, "Hispasat");
  transponders_.SetCell(3, TransponderColumn::kSat, "Astra");
  DecodeChannels(image, 0, false, {}, settings_, transponders_, channels_);
  // The name byte 0xF1 reads as ñ. SAT comes from the record's transponder row: 3 gives Astra and
  // 2 gives Hispasat. PIDs print in decimal and the status as two hex digits. Row 4 lies past the
  // image and reads as zeros.
  const std::vector<ListRow> expected = {
      {"1", "Eurosport Italia", "3", "7", "512", "513", "522", "523", "512", "2C", "Astra"},
      {"2", "RNE", "0", "8", "65535", "100", "0", "0", "100", "04", "Astra"},
      {"3", "Cataluña R.", "2", "9", "65535", "65535", "0", "0", "8191", "47", "Hispasat"},
      {"4", "", "0", "0", "0", "0", "0", "0", "0", "00", "Astra"},
  };
  for (int row = 1; row <= 4; ++row) {
    EXPECT_EQ(channels_.Row(row), expected[static_cast<size_t>(row - 1)]) << "row " << row;
  }
  // VPID 65535 with a real APID gives the radio colour, and with APID 65535 too it gives data. Row
  // 4's zeros give the empty colour.
  EXPECT_EQ(channels_.Colour(1), kServiceColour);
  EXPECT_EQ(channels_.Colour(2), kRadioColour);
  EXPECT_EQ(channels_.Colour(3), kDataColour);
  EXPECT_EQ(channels_.Colour(4), kEmptyColour);

  // Every byte starts as 0x77, so the equality shows that the encoder writes each name's zero
  // padding too.
  std::string written(image.size(), '\x77');
  ASSERT_FALSE(EncodeChannels(channels_, 0, written));
  EXPECT_EQ(written, image);  // 16 characters without a zero; 3 followed by 13 zeros
}

TEST_F(RecordsTest, ChannelSatelliteIsThatOfItsTransponderRow) {
  // Rows 1 to 99 get distinct SAT names.
  for (int row = 1; row < transponders_.RowCount(); ++row) {
    transponders_.SetCell(row, TransponderColumn::kSat, "Sat " + std::to_string(row));
  }
  struct Case {
    uint8_t transponder;
    const char* sat;
  };
  // Transponder 0 and numbers from 100 up have no row, and SAT falls back to Astra.
  const Case cases[] = {{0, "Astra"}, {1, "Sat 1"}, {99, "Sat 99"}, {100, "Astra"}, {255, "Astra"}};
  for (const Case& c : cases) {
    const std::string image = ChannelBytes({"X", 0x04, c.transponder});
    DecodeChannels(image, 0, false, {}, settings_, transponders_, channels_);
    EXPECT_EQ(channels_.Cell(1, ChannelColumn::kSat), c.sat) << int{c.transponder};
    DecodeChannels(image, 0, false, {true, 0}, settings_, transponders_, channels_);
    EXPECT_EQ(channels_.Cell(1, ChannelColumn::kSat), "") << "a RAM list has no satellites";
  }
}

TEST_F(RecordsTest, ChannelFieldsKeepTheirLowBits) {
  channels_.Resize(2);
  // Each number is cut to its field's width: 258 leaves 2 in the byte, 65536 gives 0, -1 gives
  // 0xFFFF, and 70000 gives 70000 − 65536 = 4464. The status "zz" is not hex and becomes 0xFF, and
  // the name keeps its first 16 bytes.
  channels_.Row(1) = {
      "1", "A name longer than sixteen", "258", "65536", "-1", "70000", "0", "0", "0", "zz", ""};
  std::string image(30, '\0');
  ASSERT_FALSE(EncodeChannels(channels_, 0, image));
  EXPECT_EQ(image, ChannelBytes({"A name longer th", 0xFF, 2, 0, 0xFFFF, 4464, 0, 0, 0}));
}

TEST(ChannelColourTest, FollowsVideoAndAudioPids) {
  struct Case {
    int64_t vpid;
    int64_t apid;
    Rgb colour;
  };
  // VPID 65535 gives one colour, or another when APID is also 65535. Any other VPID with a nonzero
  // PID gives a third colour, and two zeros give white.
  const Case cases[] = {
      {65535, 100, {191, 208, 245}}, {65535, 0, {191, 208, 245}}, {65535, 65535, {191, 245, 192}},
      {100, 65535, {245, 226, 175}}, {0, 1, {245, 226, 175}},     {1, 0, {245, 226, 175}},
      {0, 0, {255, 255, 255}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChannelColour(c.vpid, c.apid), c.colour) << c.vpid << " " << c.apid;
  }
}

TEST_F(RecordsTest, ConversionErrorsNameTheCell) {
  transponders_.Resize(3);
  channels_.Resize(3);
  // Rows 1 and 2 start blank, so each case breaks one cell and the error carries that cell's text;
  // the image holds two 12-byte records.
  for (int row = 1; row <= 2; ++row) {
    SetBlankTransponderRow(transponders_, row, settings_);
    SetBlankChannelRow(channels_, row, settings_);
  }
  struct Case {
    int row;
    TransponderColumn column;
    const char* text;
    ConversionError::Kind kind;
  };
  const Case transponder_cases[] = {
      {2, TransponderColumn::kFrec, "", ConversionError::Kind::kFloat},
      {1, TransponderColumn::kFrec, "11778 MHz", ConversionError::Kind::kFloat},
      {1, TransponderColumn::kFrec, "1e30", ConversionError::Kind::kFloat},  // no 64-bit value
      {2, TransponderColumn::kTrsp, "1.5", ConversionError::Kind::kInteger},
      {1, TransponderColumn::kNet, "net", ConversionError::Kind::kInteger},
      {2, TransponderColumn::kCan, "", ConversionError::Kind::kInteger},
  };
  for (const Case& c : transponder_cases) {
    // A copy per case keeps the earlier cases' broken cells out of later ones.
    TransponderTable table = transponders_;
    table.SetCell(c.row, c.column, c.text);
    std::string image(24, '\0');
    EXPECT_EQ(EncodeTransponders(table, 0, settings_, ',', image),
              (ConversionError{c.kind, c.text}))
        << c.text;
  }
  for (const ChannelColumn column :
       {ChannelColumn::kTrsp, ChannelColumn::kSid, ChannelColumn::kPcr}) {
    ChannelTable table = channels_;
    // "12a" in any of these integer columns gives an integer error.
    table.SetCell(2, column, "12a");
    std::string image(60, '\0');
    EXPECT_EQ(EncodeChannels(table, 0, image),
              (ConversionError{ConversionError::Kind::kInteger, "12a"}));
  }
  // A default TextTable supplies the Spanish messages, which quote the bad text.
  const TextTable texts;
  EXPECT_EQ(ConversionErrorText({ConversionError::Kind::kInteger, "12a"}, texts),
            "'12a' no es un valor entero válido");
  EXPECT_EQ(ConversionErrorText({ConversionError::Kind::kFloat, ""}, texts),
            "'' no es un valor numérico válido");
}

TEST_F(RecordsTest, RecordsAreBoundedToTheImage) {
  // A table whose records run past the end: what is there is read, the rest reads as 0, and
  // writing touches only bytes that exist.
  const std::string whole = TransponderBytes(0x54B1F1C0, 7, 8, 9, 1, 2, 3);
  // For each cut from 0 to 12 bytes, the truncated record decodes as if it were padded with zeros
  // to 12 bytes.
  for (size_t cut = 0; cut <= whole.size(); ++cut) {
    const std::string image = whole.substr(0, cut);
    DecodeTransponders(image, 0, false, settings_, ',', transponders_);
    std::string padded = image + std::string(12 - cut, '\0');
    TransponderTable expected{100};
    DecodeTransponders(padded, 0, false, settings_, ',', expected);
    EXPECT_EQ(transponders_.Row(1), expected.Row(1)) << cut;

    // Filling with 0x55 would show any byte left unwritten. The result must equal the padded
    // record cut to the same length, with nothing added.
    std::string written(cut, '\x55');
    ASSERT_FALSE(EncodeTransponders(expected, 0, settings_, ',', written));
    EXPECT_EQ(written, padded.substr(0, cut)) << cut;
  }
  std::string empty;
  // A start near SIZE_MAX with an empty image decodes every row as zero and writes nothing.
  DecodeChannels(empty, SIZE_MAX - 10, false, {}, settings_, transponders_, channels_);
  EXPECT_EQ(channels_.Cell(999, ChannelColumn::kSid), "0");
  ASSERT_FALSE(EncodeChannels(channels_, SIZE_MAX - 10, empty));
  EXPECT_TRUE(empty.empty());
}

TEST_F(RecordsTest, EmptyRowsAndTheFirstOfThem) {
  EXPECT_EQ(FirstEmptyChannelRow(channels_), 1);  // a new table holds empty texts
  EXPECT_EQ(FirstEmptyTransponderRow(transponders_), 1);
  struct Case {
    const char* trsp;
    const char* sid;
    const char* vpid;
    bool empty;
  };
  // A channel row is empty only when TRSP, SID and VPID are all "" or all "0". Mixing "" with "0",
  // or writing "00", does not count.
  const Case cases[] = {{"", "", "", true},     {"0", "0", "0", true},  {"0", "", "0", false},
                        {"1", "0", "0", false}, {"0", "0", "5", false}, {"", "", "00", false}};
  for (const Case& c : cases) {
    channels_.SetCell(3, ChannelColumn::kTrsp, c.trsp);
    channels_.SetCell(3, ChannelColumn::kSid, c.sid);
    channels_.SetCell(3, ChannelColumn::kVpid, c.vpid);
    EXPECT_EQ(IsEmptyChannelRow(channels_, 3), c.empty) << c.trsp << "|" << c.sid << "|" << c.vpid;
  }
  for (int row = 1; row < channels_.RowCount(); ++row) {
    channels_.SetCell(row, ChannelColumn::kSid, std::to_string(row));
  }
  EXPECT_EQ(FirstEmptyChannelRow(channels_), 1000);  // none empty: one past the last row
  // Row 640 becomes empty only once all three cells hold "0".
  channels_.SetCell(640, ChannelColumn::kSid, "0");
  channels_.SetCell(640, ChannelColumn::kTrsp, "0");
  channels_.SetCell(640, ChannelColumn::kVpid, "0");
  EXPECT_EQ(FirstEmptyChannelRow(channels_), 640);

  // The second record counts as empty even though its channel count, rate, FEC and flags are not
  // zero.
  std::string image = TransponderBytes(1, 1, 1, 1, 0, 0, 0) + TransponderBytes(0, 0, 0, 4, 1, 2, 3);
  DecodeTransponders(image, 0, false, settings_, ',', transponders_);
  EXPECT_EQ(FirstEmptyTransponderRow(transponders_), 2);  // FREC, TRSP and NET all "0"
}

TEST_F(RecordsTest, BlankRows) {
  SetBlankChannelRow(channels_, 5, settings_);
  // A blank channel row holds its number, an empty name, zeros, status "0" and SAT Astra.
  EXPECT_EQ(channels_.Row(5), (ListRow{"5", "", "0", "0", "0", "0", "0", "0", "0", "0", "Astra"}));
  SetBlankTransponderRow(transponders_, 7, settings_);
  // The blank transponder takes 22000, the first settings rate, with 1/2, V, Off, Ku and Astra.
  // Both blank rows count as empty.
  EXPECT_EQ(transponders_.Row(7),
            (ListRow{"7", "0", "0", "0", "1/2", "V", "22000", "Off", "0", "Ku", "Astra"}));
  EXPECT_TRUE(IsEmptyChannelRow(channels_, 5));
  EXPECT_TRUE(IsEmptyTransponderRow(transponders_, 7));
}

}  // namespace
}  // namespace atalaya
