// The English language file shipped in data/INIs, read as the program reads it: every text of
// the table, numbered or named, has an English text of its own.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/spanish_words.h"
#include "core/config/ini_file.h"
#include "core/config/text_table.h"

namespace atalaya {
namespace {

// The numbered texts that read the same in English: names of parts and commands, the grids'
// column abbreviations, units. Every other text must differ from its Spanish.
const std::set<int> kSameInBothLanguages = {
    18, 47, 51, 75, 222,  // "Firmware (JTag)", "Eeprom", "Terminal", " Terminal ", " JTag "
    107,                  // the decoder command "SL (K2002)"
    157,                  // "Ok"
    // Column titles of the channel grid (TRSP, SID, VPID, APID, VECM, AECM, PCR, STA), of the
    // transponder grid (TRSP, NET, FEC, POL, SR, 22KHz) and the satellite column (SAT).
    174, 175, 176, 177, 178, 179, 180, 181, 185, 186, 187, 188, 189, 190, 209, 225,
    236,  // the units "ms" and "b/s"
    247,  // the range "0x000 -> 0x0AF"
    312,  // "Stand-By"
};

// Spanish letters no English text needs.
constexpr std::string_view kSpanishLetters[] = {"¡", "¿", "ñ", "á", "é", "í", "ó", "ú"};

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The patterns of a file filter "Description|pattern|Description|pattern…".
std::vector<std::string> Patterns(const std::string& filter) {
  std::vector<std::string> patterns;
  size_t start = 0;
  for (int field = 0;; ++field) {
    const size_t bar = filter.find('|', start);
    if (field % 2 == 1) patterns.push_back(filter.substr(start, bar - start));
    if (bar == std::string::npos) return patterns;
    start = bar + 1;
  }
}

struct Translation {
  std::string key;
  std::string spanish;
  std::string english;
  bool same_in_both = false;
};

class EnglishLanguageTest : public ::testing::Test {
 protected:
  EnglishLanguageTest() {
    std::ifstream in(ATALAYA_SOURCE_DIR "/data/INIs/English.ini", std::ios::binary);
    EXPECT_TRUE(in) << "data/INIs/English.ini";
    std::stringstream bytes;
    bytes << in.rdbuf();
    bytes_ = bytes.str();
    file_ = IniFile::FromBytes(bytes_);
    // The program reads the language "English" from the section of that name.
    english_.LoadTexts(file_, "English");
  }

  // Every text of the table, numbered then named.
  std::vector<Translation> Translations() const {
    std::vector<Translation> all;
    for (const TextDefault& entry : kTextDefaults) {
      all.push_back({TextKeyName(entry.key), spanish_.Text(entry.key), english_.Text(entry.key),
                     kSameInBothLanguages.contains(entry.key)});
    }
    for (int i = 0; i < kExtraTextCount; ++i) {
      const auto text = static_cast<ExtraText>(i);
      all.push_back(
          {std::string(ExtraTextKeyName(text)), spanish_.Text(text), english_.Text(text)});
    }
    return all;
  }

  std::string bytes_;
  IniFile file_;
  const TextTable spanish_;
  TextTable english_;
};

TEST_F(EnglishLanguageTest, EveryTextHasItsOwnEnglish) {
  for (const Translation& t : Translations()) {
    SCOPED_TRACE(t.key + "=" + t.english);
    EXPECT_TRUE(file_.Read("English", t.key)) << "missing";
    if (t.same_in_both) {
      // An entry of the list above that was translated after all leaves the list.
      EXPECT_EQ(Trimmed(t.english), Trimmed(t.spanish)) << "no longer the same in both languages";
    } else {
      EXPECT_NE(Trimmed(t.english), Trimmed(t.spanish)) << "still the Spanish text";
    }
    EXPECT_EQ(SpanishWordsIn(t.english), std::vector<std::string>{});
    for (std::string_view letter : kSpanishLetters) {
      EXPECT_EQ(t.english.find(letter), std::string::npos) << letter;
    }
    // A file dialog offers the same files in every language.
    if (t.spanish.find('|') != std::string::npos) {
      EXPECT_EQ(Patterns(t.english), Patterns(t.spanish));
    }
  }
}

TEST_F(EnglishLanguageTest, TheFileHoldsEachTextOnceUnderItsExactKey) {
  std::set<std::string> known;
  for (const Translation& t : Translations()) known.insert(t.key);
  // A misspelt key, a second entry for a key or a second section would be ignored without a
  // word, so the lines are read here one by one.
  std::vector<std::string> headers;
  std::set<std::string> seen;
  std::istringstream lines(bytes_);
  for (std::string line; std::getline(lines, line);) {
    if (line.ends_with('\r')) line.pop_back();
    if (line.starts_with('[')) headers.push_back(line);
    const size_t equals = line.find('=');
    if (line.starts_with(';') || equals == std::string::npos) continue;
    const std::string key = Trimmed(line.substr(0, equals));
    EXPECT_TRUE(known.contains(key)) << "unknown key " << key;
    EXPECT_TRUE(seen.insert(key).second) << "second entry for " << key;
  }
  EXPECT_EQ(headers, std::vector<std::string>{"[English]"});

  // Windows-1252 with CR LF line ends, as every data file of the program: no UTF-8 sequence
  // (a lead byte followed by a continuation byte), no bare LF.
  for (size_t i = 0; i < bytes_.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes_[i]);
    if (byte == '\n') {
      EXPECT_TRUE(i > 0 && bytes_[i - 1] == '\r') << "bare LF at byte " << i;
    }
    if (byte >= 0xC2 && byte <= 0xF4 && i + 1 < bytes_.size()) {
      const auto next = static_cast<unsigned char>(bytes_[i + 1]);
      EXPECT_FALSE(next >= 0x80 && next <= 0xBF) << "UTF-8 at byte " << i;
    }
  }
}

}  // namespace
}  // namespace atalaya
