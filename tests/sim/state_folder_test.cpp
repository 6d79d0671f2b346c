// The state folder: the decoder's EEPROM, flash chips and boot area kept as files, taken back at
// the next start, and never half taken.
#include "sim/state/state_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/jtag/trap_mark.h"
#include "sim/channel_image.h"
#include "sim/jtag/stand_in_trap.h"

namespace atalaya::sim {
namespace {

class StateFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/atalaya_state_folder_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  static std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
  }
  static std::string Pattern(size_t count, int seed) {
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(seed + i * 7 + i / 251);
    return bytes;
  }

  std::filesystem::path dir_;
};

TEST_F(StateFolderTest, WritesWhatIsMissingTakesWhatIsThereAndSavesOnePartAtATime) {
  const StatePaths paths = StatePathsIn(dir_.string());
  const std::string eeprom = Pattern(2048, 1);
  const std::string firmware = Pattern(2u << 20, 2);
  WriteBytes(paths[StoragePart::kEeprom], eeprom);
  WriteBytes(paths[StoragePart::kFirmwareChip], firmware);

  DecoderState state;
  PutStartingContents(state);
  const std::string list = Text(state.memory.list_chip().bytes());
  ASSERT_EQ(LoadOrCreateState(paths, state), std::nullopt);
  // Taken from the files that were there...
  EXPECT_EQ(std::string(state.eeprom.begin(), state.eeprom.end()), eeprom);
  EXPECT_EQ(Text(state.memory.firmware_chip().bytes()), firmware);
  // ...and the others written from the starting contents.
  EXPECT_EQ(FileBytes(paths[StoragePart::kListChip]), list);
  EXPECT_EQ(FileBytes(paths[StoragePart::kBootArea]), std::string(kBootAreaSize, '\xFF'));
  EXPECT_EQ(FileBytes(paths[StoragePart::kEeprom]), eeprom);

  state.eeprom[5] ^= 0xFF;
  const uint8_t cleared[] = {0x00};
  state.memory.list_chip().Program(0x10000, cleared, 1);
  ASSERT_EQ(SaveStatePart(paths, state, StoragePart::kListChip), std::nullopt);
  const std::string saved_list = FileBytes(paths[StoragePart::kListChip]);
  EXPECT_EQ(saved_list, Text(state.memory.list_chip().bytes()));
  EXPECT_NE(saved_list, list);
  EXPECT_EQ(FileBytes(paths[StoragePart::kEeprom]), eeprom) << "only the part asked for";
  ASSERT_EQ(SaveState(paths, state), std::nullopt);
  EXPECT_EQ(FileBytes(paths[StoragePart::kEeprom])[5], static_cast<char>(eeprom[5] ^ 0xFF));
  for (const std::string& path : paths.paths) {
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp")) << path;
  }

  // A part with no path is not kept.
  StatePaths only_eeprom;
  only_eeprom[StoragePart::kEeprom] = (dir_ / "other.bin").string();
  DecoderState fresh;
  ASSERT_EQ(LoadOrCreateState(only_eeprom, fresh), std::nullopt);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                          std::filesystem::directory_iterator()),
            5);
}

TEST_F(StateFolderTest, AFileOfTheWrongSizeIsRefusedBeforeAnythingIsTakenOrWritten) {
  const StatePaths paths = StatePathsIn(dir_.string());
  const std::string eeprom = Pattern(2048, 3);
  struct Case {
    StoragePart part;
    size_t size;
  };
  const Case cases[] = {
      {StoragePart::kFirmwareChip, 1000},
      {StoragePart::kListChip, (2u << 20) + 1},
      {StoragePart::kBootArea, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(paths[c.part]);
    for (const std::string& path : paths.paths) std::filesystem::remove(path);
    WriteBytes(paths[StoragePart::kEeprom], eeprom);
    const std::string wrong = Pattern(c.size, 4);
    WriteBytes(paths[c.part], wrong);

    DecoderState state;
    const Eeprom eeprom_before = state.eeprom;
    const std::optional<std::string> error = LoadOrCreateState(paths, state);
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find(paths[c.part]), std::string::npos) << *error;
    EXPECT_NE(error->find(std::to_string(c.size)), std::string::npos) << *error;
    EXPECT_EQ(state.eeprom, eeprom_before) << "the good file is not taken either";
    EXPECT_EQ(FileBytes(paths[c.part]), wrong);
    EXPECT_EQ(FileBytes(paths[StoragePart::kEeprom]), eeprom);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                            std::filesystem::directory_iterator()),
              2)
        << "no missing file written";
  }
}

TEST_F(StateFolderTest, TheStandInRoutineIsPutThereButAUsersRoutineIsLeftAlone) {
  const std::string stand_in = MakeStandInTrap();
  ASSERT_EQ(stand_in.size(), kTrapRoutineLength);
  EXPECT_TRUE(IsStandInTrap(stand_in));
  EXPECT_EQ(stand_in.substr(kStandInTrapMark.size()),
            std::string(kTrapRoutineLength - kStandInTrapMark.size(), '\0'));

  const std::string path = (dir_ / "trap.bin").string();
  struct Case {
    const char* name;
    std::optional<std::string> before;  // nothing: no file
    std::string after;
  };
  const std::string users = Pattern(kTrapRoutineLength, 9);
  const std::string old_stand_in = std::string(kStandInTrapMark) + "older";
  const Case cases[] = {
      {"none yet", std::nullopt, stand_in},
      {"an older stand-in", old_stand_in, stand_in},
      {"a user's routine", users, users},
      {"a user's short file", "ATALAYA", "ATALAYA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(path);
    if (c.before) WriteBytes(path, *c.before);
    EXPECT_EQ(PlaceStandInTrap(dir_.string()), std::nullopt);
    EXPECT_EQ(FileBytes(path), c.after);
  }
}

}  // namespace
}  // namespace atalaya::sim
