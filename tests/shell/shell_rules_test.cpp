/*
 * Table-driven checks of pure shell and configuration helpers: rate and time texts, file-dialog
 * filters and the extension a saved name gets, log file text, the window's minimum size, and the
 * rules that tidy typed field values. Each test feeds fixed inputs to one function and compares
 * what it returns; no test shares state with another.
 */
#include <gtest/gtest.h>

#include "core/config/field_rules.h"
#include "core/shell/file_filter.h"
#include "core/shell/log_text.h"
#include "core/shell/transfer_rate.h"
#include "core/shell/window_limits.h"

namespace atalaya {
namespace {

// The value is first cut to `significant` digits and only then padded to `decimals`: 1234.567 at 5
// digits is 1234.6, shown as "1234,60". 123456.7 needs more than 5 integer digits, so it falls to
// exponent form.
TEST(TransferRateTest, FormatsWithSignificantDigitsThenDecimals) {
  struct Case {
    double value;
    int significant;
    int decimals;
    char separator;
    const char* text;
  };
  const Case cases[] = {
      {0.0, 5, 2, '.', "0.00"},
      {123.456, 5, 2, '.', "123.46"},
      {1234.567, 5, 2, ',', "1234,60"},
      {12345.678, 5, 2, '.', "12346.00"},
      {123456.7, 5, 2, '.', "1.2346E+005"},
      {0.004, 5, 2, '.', "0.00"},
      {3.25, 6, 1, ',', "3,2"},  // exact half: to even
      {87.56789, 6, 2, '.', "87.57"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatFixed(c.value, c.significant, c.decimals, c.separator), c.text) << c.value;
  }
}

TEST(TransferRateTest, SpeedAndRemainingTexts) {
  // A zero time gives zero rather than a division by zero; 512 over 4000 giving 128 per second
  // shows the time is in milliseconds.
  EXPECT_EQ(PerSecond(512, 0), 0.0);
  const double speed = PerSecond(512, 4000);  // 128 bytes/s
  EXPECT_EQ(SpeedText(speed, 5, 2, "", "b/s", ','), "128,00b/s");
  EXPECT_EQ(RemainingText((2048 - 512 + 16) / speed, "", "seg"), "12seg");  // 12.125
  EXPECT_EQ(SpeedText(12.5, 6, 2, " ", "Kb/seg", '.'), "12.50 Kb/seg");
  // The remaining time rounds half to even: 2.5 gives 2 and 3.5 gives 4.
  EXPECT_EQ(RemainingText(2.5, " ", "seg"), "2 seg");
  EXPECT_EQ(RemainingText(3.5, "", "seg"), "4seg");
  EXPECT_EQ(RoundHalfEven(-0.5), 0);
}

TEST(FileFilterTest, SplitsDescriptionsAndPatterns) {
  // Text splits on '|' into description and pattern pairs, and patterns on ';'. A trailing
  // description with no pattern, as "Huérfano", is dropped.
  const auto filters = ParseFileFilter(
      "Archivo FLASH (BIN, RCU o RCS)|*.bin;*.rcu;*.rcs|Archivo RAM (BIN)|*.bin|Huérfano");
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0].description, "Archivo FLASH (BIN, RCU o RCS)");
  EXPECT_EQ(filters[0].patterns, (std::vector<std::string>{"*.bin", "*.rcu", "*.rcs"}));
  EXPECT_EQ(filters[1].patterns, (std::vector<std::string>{"*.bin"}));
  EXPECT_TRUE(ParseFileFilter("").empty());
}

TEST(FileFilterTest, ABareNameTakesTheChosenEntrysExtension) {
  constexpr std::string_view kEeprom =
      "Archivo de Texto Atalaya (TXT)|*.txt|Archivo de Texto ZNB4720 (TXT)|*.txt|"
      "Archivo Binario (BIN)|*.bin|Todos los archivos (*.*)|*.*";
  struct Case {
    const char* name;
    int entry;
    const char* saved_as;
  };
  // Entries count from zero, so entry 2 is "*.bin". A name ending in a bare dot gets the extension
  // after that dot, not a second dot.
  const Case cases[] = {
      {"/d/raw", 2, "/d/raw.bin"},
      {"/d/raw", 0, "/d/raw.txt"},
      {"/d/raw.", 2, "/d/raw.bin"},
      {"/d/raw.txt", 2, "/d/raw.txt"},        // a typed extension stays
      {"/d/v1.2/raw", 2, "/d/v1.2/raw.bin"},  // a dot in a folder is no extension
      {"/d/.eeprom", 2, "/d/.eeprom.bin"},    // nor is the dot of a hidden name
      {"/d/raw", 3, "/d/raw"},                // "*.*" names no extension
      {"/d/raw", 7, "/d/raw"},                // no such entry
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithFilterExtension(c.name, kEeprom, c.entry), c.saved_as)
        << c.name << " " << c.entry;
  }
  // A pattern with a wildcard in its extension names no extension.
  EXPECT_EQ(FilterExtension("Fotos|*.jp?", 0), "");
}

TEST(LogTextTest, EveryLineEndsWithCrLf) {
  // Each line, empty ones and the last included, is followed by CR LF; no lines give empty text.
  EXPECT_EQ(LogFileText({}), "");
  EXPECT_EQ(LogFileText({"%EE?00", "", "¡ Eeprom leída con éxito !"}),
            "%EE?00\r\n\r\n¡ Eeprom leída con éxito !\r\n");
}

TEST(WindowLimitsTest, TheMinimumFollowsTheWindowUpToTheLimit) {
  struct Case {
    WindowSize enforced;
    WindowSize current;
    WindowSize next;
  };
  // In every case here, the next minimum is the current size capped on each axis at 756 by 570:
  // 736 by 657 keeps its width and has its height cut to 570.
  const Case cases[] = {
      {{0, 0}, {736, 657}, {736, 570}},      // opened at the saved default size
      {{736, 570}, {800, 700}, {756, 570}},  // grown past the limit
      {{756, 570}, {756, 570}, {756, 570}}, {{0, 0}, {1200, 900}, {756, 570}},
      {{0, 0}, {500, 400}, {500, 400}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextMinimumSize(c.enforced, c.current), c.next);
  }
}

// A field holding no digit at all is as empty as an emptied one: left empty, it would be
// saved as an empty value, which the next start reads as missing.
TEST(FieldRulesTest, AFieldWithoutAnyDigitTakesItsEmptyValue) {
  struct Case {
    const char* text;
    const char* digits;
    const char* hex;
  };
  // The hex rule keeps hex letters and writes them in upper case, so "abc" has hex digits but no
  // decimal ones. Bytes above 0x7F count as no digit.
  const Case cases[] = {
      {"", "9750", "40010000"},
      {"abc", "9750", "ABC"},
      {"xyz", "9750", "40010000"},
      {" -.,", "9750", "40010000"},
      {"\xBD\xC8\xCA\xCF", "9750", "40010000"},
      {"x7", "7", "7"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ApplyDigitRule(c.text, "9750"), c.digits) << c.text;
    EXPECT_EQ(ApplyHexRule(c.text, "40010000"), c.hex) << c.text;
  }
}

TEST(FieldRulesTest, TheTrapAddressIsAlignedAndTheSectionsKeptApart) {
  struct Case {
    const char* typed;
    const char* aligned;
  };
  // The last eight hex digits are kept, left-padded with zeros, and the low two bits cleared:
  // C0302906 ends in 6, which becomes 4. 123456789 keeps 23456789, and its final 9 becomes 8.
  const Case cases[] = {{"40010003", "40010000"},
                        {"1234", "00001234"},
                        {"C0302906", "C0302904"},
                        {"123456789", "23456788"},
                        {"", "00000000"}};
  for (const Case& c : cases) EXPECT_EQ(AlignTrapAddress(c.typed), c.aligned) << c.typed;
  EXPECT_EQ(SeparateSection(1, 1), 0);  // TCS chose TPT's 10000: back to 00000
  EXPECT_EQ(SeparateSection(0, 0), 1);  // TPT chose TCS's 00000: on to 10000
  // When the two values differ, the first comes back unchanged.
  EXPECT_EQ(SeparateSection(5, 1), 5);
}

TEST(FieldRulesTest, DigitHexAndNameRules) {
  EXPECT_EQ(ApplyDigitRule("", "9750"), "9750");
  EXPECT_EQ(ApplyDigitRule("1a0b6", "9750"), "106");
  EXPECT_EQ(ApplyHexRule("1g2h", "40010000"), "12");
  EXPECT_EQ(ApplyHexRule("7fe0zz00", "60000000"), "7FE000");
  EXPECT_EQ(ApplyHexRule("", "60000000"), "60000000");
  struct Case {
    const char* a;
    const char* b;
    const char* out_a;
    const char* out_b;
  };
  // Names are compared with case: "astra" and "Astra" stay as typed. Equal names become "A" and
  // "B", and an emptied name takes its own letter.
  const Case cases[] = {
      {"Hotbird", "Hotbird", "A", "B"},
      {"", "Astra", "A", "Astra"},
      {"astra", "Astra", "astra", "Astra"},
      {"B", "", "A", "B"},  // B emptied becomes "B", equal to A's text
  };
  for (const Case& c : cases) {
    std::string a = c.a, b = c.b;
    ApplySatelliteNameRule(a, b);
    EXPECT_EQ(a, c.out_a);
    EXPECT_EQ(b, c.out_b);
  }
}

}  // namespace
}  // namespace atalaya
