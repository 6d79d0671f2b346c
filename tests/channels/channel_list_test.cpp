// Loading a channel list from flash and RAM images and writing it back: the section chooser,
// appending, moving a table, wiping the other copies, and images that end too soon.
#include "core/channels/channel_list.h"

#include <gtest/gtest.h>

#include "channels/list_image_builder.h"
#include "core/config/text_table.h"
#include "sim/channel_image.h"

namespace atalaya {
namespace {

// A 68-byte head and 999 records of 30 bytes, 30038 bytes in all.
constexpr size_t kChannelTableBytes = 68 + 999 * 30;
// A 68-byte head and 99 records of 12 bytes, 1256 bytes in all.
constexpr size_t kTransponderTableBytes = 68 + 99 * 12;

// Records a save instead of writing a file.
struct SavedFile {
  // The path and bytes of the last write, the number of writes, and the reason each write returns,
  // none meaning it succeeded.
  std::string path;
  std::string bytes;
  std::optional<std::string> failure;
  int writes = 0;
  // The writer keeps a pointer to this SavedFile, so the SavedFile must outlive every call made
  // through the writer.
  ListFileWriter Writer() {
    return [this](const std::string& p, const std::string& b) {
      ++writes;
      path = p;
      bytes = b;
      return failure;
    };
  }
};

// Members are initialised in the order declared, so list_ comes last to find the settings, texts
// and user it refers to.
class ChannelListTest : public ::testing::Test {
 protected:
  // A transponder table at `tpt` with `transponders` records and a channel table at `tcs`
  // whose channels name `first_name` and point at transponder 1, 2, ….
  static void AddList(ListImage& image, size_t tpt, size_t tcs, int transponders, int channels,
                      const std::string& first_name = "Canal") {
    // Records of 12 bytes, 99 of them; the channel table below has 999 records of 30 bytes.
    image.AddTable(tpt, "TPT", 12, 99);
    for (int t = 0; t < transponders; ++t) {
      // Transponder t gets frequency 1100000000 + 1000000·t and number 1000 + t, with the other
      // fields cycling through t % 2, t % 6 and t % 16.
      image.PutTransponder(
          tpt, static_cast<size_t>(t),
          TransponderBytes(1100000000u + 1000000u * static_cast<uint32_t>(t),
                           static_cast<uint16_t>(1000 + t), 1, 1, t % 2,
                           static_cast<uint8_t>(t % 6), static_cast<uint8_t>(t % 16)));
    }
    image.AddTable(tcs, "TCS", 30, 999);
    for (int c = 0; c < channels; ++c) {
      ChannelFields fields;
      fields.name = first_name + " " + std::to_string(c + 1);
      // Channel c points at transponder c % transponders + 1, so the channels cycle through them;
      // with no transponders they point at 0.
      fields.transponder = static_cast<uint8_t>(transponders == 0 ? 0 : c % transponders + 1);
      fields.sid = static_cast<uint16_t>(10 + c);
      image.PutChannel(tcs, static_cast<size_t>(c), fields);
    }
  }

  Settings settings_ = ListSettings();
  TextTable texts_;
  RecordingUser user_;
  // ',' is this list's decimal separator, which decides how frequency cells are read and written.
  ChannelList list_{settings_, texts_, user_, ','};
};

TEST_F(ChannelListTest, ChooserListsOneRowPerSectionAndLoadsTheChosenCopy) {
  // Three channel tables and two transponder tables, each starting its own section, so the user is
  // asked about both kinds.
  ListImage image(0x80000);
  AddList(image, 0x000020, 0x10000, 3, 5, "Uno");
  AddList(image, 0x070000, 0x30000, 3, 5, "Tres");
  image.AddTable(0x60000, "TCS", 30, 999);
  image.PutChannel(0x60000, 0, {"Seis"});
  image.Put(0x30000 + 68 + 30 * 2 + 32, "TCS");  // a second head inside section 3's table…
  image.Put(0x30000 + 68 + 30 * 2 + 48, "TCS");  // …which the chooser never lists
  // Answer 1 takes the second row of each question: 030000 for the channels and 70000 for the
  // transponders.
  user_.section_answer = 1;

  ASSERT_EQ(list_.LoadFlashList(image.bytes, false), LoadResult::kLoaded);

  // One question per kind that has copies, the channel tables asked first.
  ASSERT_EQ(user_.asked.size(), 2u);
  const std::vector<std::pair<std::string, std::string>> tcs_rows = {
      {"010000", "TCS"}, {"030000", "TCS"}, {"060000", "TCS"}};
  // The transponder rows are expected without leading zeros, unlike the channel rows above.
  const std::vector<std::pair<std::string, std::string>> tpt_rows = {{"20", "TPT"},
                                                                     {"70000", "TPT"}};
  for (size_t i = 0; i < 2; ++i) {
    const auto& expected = i == 0 ? tcs_rows : tpt_rows;
    ASSERT_EQ(user_.asked[i].size(), expected.size());
    for (size_t r = 0; r < expected.size(); ++r) {
      EXPECT_EQ(user_.asked[i][r].position, expected[r].first);
      EXPECT_EQ(user_.asked[i][r].marker, expected[r].second);
    }
  }
  EXPECT_EQ(list_.channels().Cell(1, ChannelColumn::kNombre), "Tres 1");
  // A position is the section's start and the table's offset inside it.
  EXPECT_EQ(list_.tcs_position(), (TablePosition{0x30000, 0}));
  EXPECT_EQ(list_.tpt_position(), (TablePosition{0x70000, 0}));
  EXPECT_EQ(list_.tcs_section_text(), "03 (030000)");
  EXPECT_EQ(list_.tpt_section_text(), "07 (070000)");
  // Loading writes the chosen section numbers back into the settings: the section's address
  // divided by 0x10000.
  EXPECT_EQ(settings_.tcs, 3);
  EXPECT_EQ(settings_.tpt, 7);
  EXPECT_TRUE(list_.list_loaded());
}

TEST_F(ChannelListTest, SecondTableInsideASectionIsNeverListed) {
  // Channel tables at 0x10020 and 0x10060 share section 1; only the first is offered, beside the
  // one at 0x30000.
  ListImage image(0x40000);
  AddList(image, 0x20000, 0x10020, 2, 3, "Primera");
  image.AddTable(0x10060, "TCS", 30, 0);
  image.AddTable(0x30000, "TCS", 30, 0);
  user_.section_answer = 0;
  ASSERT_EQ(list_.LoadFlashList(image.bytes, false), LoadResult::kLoaded);
  ASSERT_EQ(user_.asked.size(), 1u);  // one transponder table: no question about it
  ASSERT_EQ(user_.asked[0].size(), 2u);
  EXPECT_EQ(user_.asked[0][0].position, "010020");
  EXPECT_EQ(user_.asked[0][1].position, "030000");
  // Answer 0 took the copy at 0x10020, which lies 0x20 into section 1.
  EXPECT_EQ(list_.tcs_position(), (TablePosition{0x10000, 0x20}));
  // The group shows where the first marker is when a table does not start its section.
  EXPECT_EQ(list_.tcs_section_text(), "01 (010040)");
  EXPECT_EQ(list_.tpt_section_text(), "02 (020000)");
}

// Each failed load, fresh or appending, must leave the rows and section text loaded from the first
// image.
TEST_F(ChannelListTest, FailedLoadsLeaveTheLoadedListAlone) {
  ListImage loaded(0x20000);
  AddList(loaded, 0x00000, 0x10000, 2, 4, "Vieja");
  ASSERT_EQ(list_.LoadFlashList(loaded.bytes, false), LoadResult::kLoaded);
  const ChannelTable channels = list_.channels();
  const TransponderTable transponders = list_.transponders();
  const std::string tcs_text = list_.tcs_section_text();

  ListImage channels_only(0x20000);
  channels_only.AddTable(0x10000, "TCS", 30, 999);
  ListImage transponders_only(0x20000);
  transponders_only.AddTable(0x10000, "TPT", 12, 99);
  ListImage several(0x40000);
  AddList(several, 0x00000, 0x10000, 1, 1);
  // Two channel copies and no section_answer set, so the load stops for lack of a choice.
  several.AddTable(0x30000, "TCS", 30, 0);
  // An image of zeros has no table of either kind and is reported as missing the channel table, as
  // the image with transponders only is.
  const std::string nothing(0x20000, '\0');
  struct Case {
    const char* what;
    const std::string& bytes;
    LoadResult result;
    // The text key shown for the result; there is none for the case without a chosen section.
    std::optional<int> message;
  };
  const Case cases[] = {
      {"channels, no transponders", channels_only.bytes, LoadResult::kNoTransponderTable, 196},
      {"transponders, no channels", transponders_only.bytes, LoadResult::kNoChannelTable, 197},
      {"nothing", nothing, LoadResult::kNoChannelTable, 197},
      {"copies and no answer", several.bytes, LoadResult::kNoSectionChosen, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(list_.LoadFlashList(c.bytes, false), c.result) << c.what;
    EXPECT_EQ(LoadFailureTextKey(c.result), c.message) << c.what;
    // The same image, appended, must fail in the same way.
    EXPECT_EQ(list_.LoadFlashList(c.bytes, true), c.result) << c.what;
    EXPECT_EQ(list_.channels().Row(1), channels.Row(1)) << c.what;
    EXPECT_EQ(list_.transponders().Row(2), transponders.Row(2)) << c.what;
    EXPECT_EQ(list_.tcs_section_text(), tcs_text) << c.what;
  }
  EXPECT_EQ(texts_.Text(196), "¡ No se ha encontrado ninguna tabla de transpondedores !");
  EXPECT_EQ(texts_.Text(197), "¡ No se ha encontrado ninguna tabla de canales !");
}

// Transponders appended after the 40 loaded take rows 41 to 43, and the appended channels'
// transponder numbers move with them.
TEST_F(ChannelListTest, AppendedChannelsFollowTheirTransponders) {
  ListImage first(0x20000);
  AddList(first, 0x00000, 0x10000, 40, 50, "Uno");
  ASSERT_EQ(list_.LoadFlashList(first.bytes, false), LoadResult::kLoaded);
  ASSERT_EQ(FirstEmptyTransponderRow(list_.transponders()), 41);
  ASSERT_EQ(FirstEmptyChannelRow(list_.channels()), 51);

  ListImage second(0x30000);
  second.AddTable(0x20000, "TPT", 12, 99);
  // The last argument is the flag byte; 0x08 on the third transponder makes row 43 read Hispasat.
  second.PutTransponder(0x20000, 0, TransponderBytes(1000000000, 901, 2, 1, 0, 0, 0x00));
  second.PutTransponder(0x20000, 1, TransponderBytes(1001000000, 902, 2, 1, 0, 0, 0x00));
  second.PutTransponder(0x20000, 2, TransponderBytes(1002000000, 903, 2, 1, 0, 0, 0x08));
  second.AddTable(0x10020, "TCS", 30, 999);
  // Name, status, transponder and SID; transponders 3, 0 and 1 of the second image become 43, 0
  // and 41.
  second.PutChannel(0x10020, 0, {"Dos 1", 0x04, 3, 501});
  second.PutChannel(0x10020, 1, {"Dos 2", 0x04, 0, 502});
  second.PutChannel(0x10020, 2, {"Dos 3", 0x04, 1, 503});
  ASSERT_EQ(list_.LoadFlashList(second.bytes, true), LoadResult::kLoaded);

  const auto& t = list_.transponders();
  EXPECT_EQ(t.Cell(40, TransponderColumn::kTrsp), "1039");  // the first list stays
  EXPECT_EQ(t.Cell(41, TransponderColumn::kTrsp), "901");
  EXPECT_EQ(t.Cell(43, TransponderColumn::kTrsp), "903");
  // Row 44 stays empty, its frequency zero.
  EXPECT_EQ(t.Cell(44, TransponderColumn::kFrec), "0");
  const auto& c = list_.channels();
  EXPECT_EQ(c.Cell(50, ChannelColumn::kNombre), "Uno 50");
  // A channel whose transponder is 0 is expected to read Astra.
  const std::vector<std::vector<std::string>> added = {{"Dos 1", "43", "501", "Hispasat"},
                                                       {"Dos 2", "0", "502", "Astra"},
                                                       {"Dos 3", "41", "503", "Astra"}};
  for (int row = 51; row <= 53; ++row) {
    const auto& e = added[static_cast<size_t>(row - 51)];
    EXPECT_EQ(c.Cell(row, ChannelColumn::kNombre), e[0]);
    EXPECT_EQ(c.Cell(row, ChannelColumn::kTrsp), e[1]);
    EXPECT_EQ(c.Cell(row, ChannelColumn::kSid), e[2]);
    EXPECT_EQ(c.Cell(row, ChannelColumn::kSat), e[3]);
  }
  EXPECT_TRUE(IsEmptyChannelRow(c, 54));
}

TEST_F(ChannelListTest, MovingTheChannelTableCopiesItsHeadAndWipesTheOldCopy) {
  ListImage image(0x60000);
  AddList(image, 0x20000, 0x10020, 4, 20);
  const std::string original = image.bytes;
  ASSERT_EQ(list_.LoadFlashList(image.bytes, false), LoadResult::kLoaded);
  // Changing the section in the settings after loading is what makes the next build move the
  // table.
  settings_.tcs = 5;

  ASSERT_TRUE(list_.BuildImage(image.bytes)) << ::testing::PrintToString(user_.errors);

  std::string expected = original;
  // The old table did not start its section, so its 32 bytes before the first marker stay behind;
  // the new copy starts with a space and 31 zeros.
  expected.replace(0x50000, 32, std::string(" ") + std::string(31, '\0'));
  expected.replace(0x50020, 36, original.substr(0x10040, 36));              // the rest of the head
  expected.replace(0x50044, 999 * 30, original.substr(0x10064, 999 * 30));  // the records
  expected.replace(0x10040, 60075, std::string(60075, '\0'));  // the old copy, from its marker
  EXPECT_TRUE(image.bytes == expected);
  EXPECT_EQ(list_.tcs_position(), (TablePosition{0x50000, 0}));
  EXPECT_EQ(list_.tcs_section_text(), "05 (050000)");
  EXPECT_EQ(list_.tpt_position(), (TablePosition{0x20000, 0}));

  // Loaded again, the moved list reads the same.
  RecordingUser other_user;
  // A fresh list, settings and user, so nothing carries over from the first load.
  Settings other_settings = ListSettings();
  ChannelList reloaded(other_settings, texts_, other_user, ',');
  ASSERT_EQ(reloaded.LoadFlashList(image.bytes, false), LoadResult::kLoaded);
  // Only one channel copy is left after the move, so no section is asked.
  EXPECT_TRUE(other_user.asked.empty());
  // Every seventh row, up to the last.
  for (int row = 1; row < 1000; row += 7) {
    EXPECT_EQ(reloaded.channels().Row(row), list_.channels().Row(row));
  }
}

TEST_F(ChannelListTest, BuildingWipesEveryOtherCopyOfBothTables) {
  ListImage image(0x80000);
  // The active copies will be the channel table at 0x30020 and the transponder table at 0x40020,
  // chosen by answer 1.
  AddList(image, 0x20000, 0x30020, 3, 6);
  image.AddTable(0x10000, "TCS", 30, 999);
  image.AddTable(0x60000, "TCS", 30, 999);
  image.AddTable(0x40020, "TPT", 12, 99);
  image.AddTable(0x30800, "TCS", 30, 0);  // behind the active table in its own section
  const std::string original = image.bytes;
  user_.section_answer = 1;  // TCS: 010000, 030020, 060000; TPT: 020000, 040020
  ASSERT_EQ(list_.LoadFlashList(image.bytes, false), LoadResult::kLoaded);
  ASSERT_EQ(list_.tcs_position(), (TablePosition{0x30000, 0x20}));
  ASSERT_EQ(list_.tpt_position(), (TablePosition{0x40000, 0x20}));

  ASSERT_TRUE(list_.BuildImage(image.bytes));
  std::string expected = original;
  // Copies that start their section are zeroed from their start, the others from their first
  // marker; the copy behind the active table in section 3 is never reached.
  expected.replace(0x20000, 1551, std::string(1551, '\0'));
  expected.replace(0x10000, 60075, std::string(60075, '\0'));
  expected.replace(0x60000, 60075, std::string(60075, '\0'));
  EXPECT_TRUE(image.bytes == expected);
  // After the build each kind has one copy left where the copy finder looks.
  EXPECT_EQ(FindTableCopies("TCS", image.bytes), (std::vector<size_t>{0x30020}));
  EXPECT_EQ(FindTableCopies("TPT", image.bytes), (std::vector<size_t>{0x40020}));
}

TEST_F(ChannelListTest, UnchangedListIsSavedByteForByte) {
  ListImage quirky(0x30000);
  // The channel table starts the image and the transponder table sits 0x20 into section 2.
  AddList(quirky, 0x20020, 0x00000, 5, 30);
  // Out-of-range and all-ones fields, a full 16-character name, a name with ñ and one with bytes
  // outside ASCII: each must come back as it was read.
  quirky.PutTransponder(0x20020, 5, TransponderBytes(0x54B1F1C0, 6, 7, 8, 16, 6, 0x0F));
  quirky.PutTransponder(0x20020, 6,
                        TransponderBytes(0xFFFFFFFF, 0xFFFF, 0xFFFF, 0xFF, 0xEE, 0xDD, 0x00));
  quirky.PutChannel(0, 30, {"Eurosport Italia", 0xFF, 7, 0xFFFF, 0xFFFF, 0xFFFF, 1, 2, 3});
  quirky.PutChannel(0, 31, {"Cataluña R.", 0x00, 0, 0, 0, 0, 0, 0, 0});
  quirky.PutChannel(0, 32,
                    {"\xC7"
                     "anal \x80\x81",
                     0x2C, 200, 1, 2, 3, 4, 5, 6});
  const std::string simulated = sim::MakeFlashImageWithChannels();
  for (const char separator : {',', '.'}) {
    // std::as_const makes both pointers const std::string*, so the braced list has one element
    // type.
    for (const std::string* original : {&std::as_const(quirky.bytes), &simulated}) {
      Settings settings = ListSettings();
      RecordingUser user;
      ChannelList list(settings, texts_, user, separator);
      ASSERT_EQ(list.LoadFlashList(*original, false), LoadResult::kLoaded);
      // A copy, so that what SaveListFile does to the image can be compared with the original.
      std::string image = *original;
      SavedFile saved;
      ASSERT_TRUE(list.SaveListFile("lista.bin", image, saved.Writer()));
      EXPECT_EQ(saved.path, "lista.bin");
      // The same bytes under either separator, so the numbers' text is read back into the values
      // it was made from.
      EXPECT_TRUE(saved.bytes == *original) << separator;
      EXPECT_TRUE(image == *original);
      EXPECT_TRUE(user.errors.empty());
    }
  }
}

TEST_F(ChannelListTest, ACellThatIsNotANumberChangesNothing) {
  ListImage image(0x60000);
  AddList(image, 0x20000, 0x10020, 4, 20);
  ASSERT_EQ(list_.LoadFlashList(image.bytes, false), LoadResult::kLoaded);
  // Moves are requested for both tables, and a refused save must make neither.
  settings_.tcs = 5;  // a move that must not happen either
  settings_.tpt = 4;
  const std::string original = image.bytes;
  struct Case {
    bool channel;
    int row;
    int column;
    const char* text;
    const char* message;
  };
  // "11.778" is refused because this list's separator is ','; row 999 is the last channel row.
  const Case cases[] = {
      {true, 999, static_cast<int>(ChannelColumn::kSid), "12a",
       "'12a' no es un valor entero válido"},
      {true, 3, static_cast<int>(ChannelColumn::kTrsp), "", "'' no es un valor entero válido"},
      {false, 99, static_cast<int>(TransponderColumn::kFrec), "11.778",
       "'11.778' no es un valor numérico válido"},
  };
  for (const Case& c : cases) {
    ChannelTable channels = list_.channels();
    TransponderTable transponders = list_.transponders();
    if (c.channel) {
      // Row gives a writable row, so the text goes into the cell as it stands.
      list_.channels().Row(c.row)[static_cast<size_t>(c.column)] = c.text;
    } else {
      list_.transponders().Row(c.row)[static_cast<size_t>(c.column)] = c.text;
    }
    // Cleared so that each case expects exactly its own message.
    user_.errors.clear();
    SavedFile saved;
    EXPECT_FALSE(list_.SaveListFile("x.bin", image.bytes, saved.Writer()));
    EXPECT_EQ(saved.writes, 0);
    EXPECT_EQ(user_.errors, std::vector<std::string>{c.message});
    EXPECT_TRUE(image.bytes == original);
    EXPECT_EQ(list_.tcs_position(), (TablePosition{0x10000, 0x20}));
    EXPECT_EQ(list_.tpt_position(), (TablePosition{0x20000, 0}));
    EXPECT_EQ(list_.tcs_section_text(), "01 (010040)");
    EXPECT_EQ(list_.tpt_section_text(), "02 (020000)");
    // The tables are restored so the next case starts from a list that saves.
    list_.channels() = channels;
    list_.transponders() = transponders;
  }
}

TEST_F(ChannelListTest, OnlyALoadedFlashListIsBuilt) {
  std::string image(0x100, '\0');
  // With nothing loaded the error is text 195; after a RAM load it is text 194, in that order.
  EXPECT_FALSE(list_.BuildImage(image));
  list_.LoadRamList(image);
  EXPECT_FALSE(list_.BuildImage(image));
  EXPECT_EQ(user_.errors, (std::vector<std::string>{texts_.Text(195), texts_.Text(194)}));
}

TEST_F(ChannelListTest, RamListIsBareRecordsFromTheStart) {
  // A transponder cell set beforehand shows that loading RAM leaves the transponder table alone.
  list_.transponders().SetCell(1, TransponderColumn::kFrec, "kept");
  // The five bytes after the two records load as a third channel, the bytes it lacks read as zero.
  std::string ram = ChannelBytes({"Uno", 0x24, 1, 1, 0x100, 0x101, 0, 0, 0x100}) +
                    ChannelBytes({"Dos", 0x04, 2, 2, 0xFFFF, 0x102, 0, 0, 0x102}) +
                    std::string("ABCDE");
  list_.LoadRamList(ram);
  EXPECT_TRUE(list_.ram_list());
  EXPECT_TRUE(list_.list_loaded());
  // Number, name, transponder, SID, video, audio, the two ECM PIDs and PCR, the status in hex, and
  // an empty satellite.
  EXPECT_EQ(list_.channels().Row(1),
            (ListRow{"1", "Uno", "1", "1", "256", "257", "0", "0", "256", "24", ""}));
  EXPECT_EQ(list_.channels().Row(3),
            (ListRow{"3", "ABCDE", "0", "0", "0", "0", "0", "0", "0", "00", ""}));
  EXPECT_EQ(list_.channels().Colour(2), kRadioColour);
  EXPECT_EQ(list_.tcs_section_text(), "RAM");
  EXPECT_EQ(list_.tpt_section_text(), "");
  EXPECT_EQ(list_.transponders().Cell(1, TransponderColumn::kFrec), "kept");

  // Saved, the RAM image keeps its length; what lies beyond the records becomes zero.
  std::string image = ram + std::string(999 * 30, '\xEE');
  // 65 bytes of records and 29970 of 0xEE make 30035; the 999 records cover 29970 bytes, so the
  // last 65 are saved as zero.
  list_.LoadRamList(image);
  list_.channels().SetCell(2, ChannelColumn::kNombre, "Otro");
  SavedFile saved;
  ASSERT_TRUE(list_.SaveListFile("ram.bin", image, saved.Writer()));
  std::string expected = ram + std::string(999 * 30, '\0');
  // Row 2 starts at byte 30; its 16-byte name field is padded with zeros.
  expected.replace(30, 16, std::string("Otro") + std::string(12, '\0'));
  // Row 3 now runs over the 0xEE that followed "ABCDE", making a full 30-byte record.
  expected.replace(2 * 30, 30,
                   ChannelBytes({"ABCDE\xEE\xEE\xEE\xEE\xEE\xEE\xEE\xEE\xEE\xEE\xEE", 0xEE, 0xEE,
                                 0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE}));
  // Rows 4 to 999 keep the 0xEE they were loaded with.
  for (size_t at = 3 * 30; at < 999 * 30; ++at) expected[at] = '\xEE';
  EXPECT_EQ(saved.bytes.size(), image.size());
  EXPECT_TRUE(saved.bytes == expected);
}

TEST_F(ChannelListTest, AFileThatCannotBeWrittenIsReported) {
  const std::string original = sim::MakeFlashImageWithChannels();
  std::string image = original;
  ASSERT_EQ(list_.LoadFlashList(image, false), LoadResult::kLoaded);
  SavedFile saved;
  saved.failure = "Permiso denegado";
  EXPECT_FALSE(list_.SaveListFile("/solo/lectura.bin", image, saved.Writer()));
  // The not-saved text, the path after a space, and the writer's reason on a new line.
  EXPECT_EQ(user_.errors, std::vector<std::string>{texts_.Text(ExtraText::kFileNotSaved) +
                                                   " /solo/lectura.bin\nPermiso denegado"});
}

TEST_F(ChannelListTest, ImagesThatEndTooSoonAreReadAndWrittenWithinTheirBytes) {
  // Cuts of two images through every part of both tables: whatever is found loads, and an
  // unchanged list goes back byte for byte without the image growing.
  struct Source {
    std::string bytes;
    size_t first_table;  // the table that comes first in the image, then the second
    size_t second_table;
    size_t second_table_bytes;
    size_t step;  // between cuts; odd, so that cuts fall on every offset inside a record
  };
  ListImage channels_first(0x30000);
  AddList(channels_first, 0x20020, 0x00000, 5, 30);
  const Source sources[] = {
      {sim::MakeFlashImageWithChannels(300, 40), sim::kSimChannelTable, sim::kSimTransponderTable,
       kTransponderTableBytes, 37},
      {channels_first.bytes, 0, 0x20020, kTransponderTableBytes, 37},
  };
  for (const Source& source : sources) {
    // Cuts before the second table's 51st byte are expected to load nothing.
    std::vector<size_t> cuts = {0, 50, source.first_table + 51, source.second_table + 50};
    for (size_t cut = source.second_table + 51;
         cut < source.second_table + source.second_table_bytes + 64; cut += source.step) {
      cuts.push_back(cut);
    }
    for (const size_t cut : cuts) {
      const std::string original = source.bytes.substr(0, cut);
      Settings settings = ListSettings();
      RecordingUser user;
      ChannelList list(settings, texts_, user, ',');
      const LoadResult result = list.LoadFlashList(original, false);
      // A list loads only once the second table keeps its first 51 bytes, the end of its second
      // marker.
      ASSERT_EQ(result == LoadResult::kLoaded, cut >= source.second_table + 51) << cut;
      if (result != LoadResult::kLoaded) continue;
      std::string image = original;
      ASSERT_TRUE(list.BuildImage(image)) << cut;
      // The build must neither change nor grow a cut image.
      EXPECT_TRUE(image == original) << cut;
    }
  }
}

TEST_F(ChannelListTest, ATableAtTheVeryEndMovesWithWhatItHas) {
  ListImage image(0x20000 + 51);  // the channel table's second marker ends the image
  // Two transponders in section 1 and an empty channel table whose head is cut after 51 bytes.
  AddList(image, 0x10000, 0x20000, 2, 0);
  const std::string original = image.bytes;
  ASSERT_EQ(list_.LoadFlashList(image.bytes, false), LoadResult::kLoaded);
  // The cut table has no records, so even its last row is empty.
  EXPECT_TRUE(IsEmptyChannelRow(list_.channels(), 999));
  // Moves the channel table to section 0, at the image's start.
  settings_.tcs = 0;
  ASSERT_TRUE(list_.BuildImage(image.bytes));
  // The move keeps the image at its cut length.
  ASSERT_EQ(image.bytes.size(), original.size());
  std::string expected = original;
  // The head at section 0: the table started its section, so its prefix comes along; then the
  // image's 19 bytes after the prefix and 17 that it did not have, read as zero.
  std::string head = original.substr(0x20000, 51) + std::string(17, '\0');
  expected.replace(0, 68, head);
  expected.replace(68, 999 * 30, std::string(999 * 30, '\0'));
  expected.replace(0x20000, 51, std::string(51, '\0'));  // the old copy, up to the end
  EXPECT_TRUE(image.bytes == expected);
}

}  // namespace
}  // namespace atalaya
