/*
 * Checks the settings store against files in a scratch data folder. Load reads the INI into
 * Settings, LoadTexts fills a TextTable from the chosen language's file, and Save writes changed
 * values back while keeping the lines it does not know. Save returns an optional error text, which
 * is empty on success, and read_error reports whether Load failed. The last two tests cover the
 * free functions that pick where the settings file and the data folder live.
 */
#include "platform/files/settings_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>

#include "gui/test_support.h"
#include "platform/machine.h"

namespace atalaya {
namespace {

TEST(SettingsStoreTest, SavingKeepsTheOtherLinesAndLoadsBack) {
  DataFolder data;
  // The comment line, the unknown key and the second section must come through the save untouched;
  // Idioma0 and Velocidad are the keys that become languages and baud.
  data.Write("Atalaya.ini",
             "; mine\r\n[TForm1]\r\nIdioma0=English\r\nVelocidad=3\r\nUnknown=keep me\r\n"
             "\r\n[Tools]\r\nx=1\r\n");
  data.Write("English.ini", "[English]\r\ntraduc47=Eeprom EN\r\n");
  SettingsStore store(data.folder());
  Settings settings = store.Load({});
  EXPECT_FALSE(store.read_error());
  EXPECT_EQ(settings.languages, std::vector<std::string>{"English"});
  EXPECT_EQ(settings.baud, 3);

  TextTable texts;
  store.LoadTexts(settings, texts);
  EXPECT_EQ(texts.Text(47), "Eeprom EN");

  settings.baud = 8;
  ASSERT_FALSE(store.Save(settings));
  const QByteArray saved = data.Read("Atalaya.ini");
  // Only Velocidad changes, in its own place; the lines before it keep their order and their CR LF
  // endings.
  EXPECT_TRUE(saved.startsWith("; mine\r\n[TForm1]\r\nIdioma0=English\r\nVelocidad=8\r\n"))
      << saved.toStdString();
  EXPECT_TRUE(saved.contains("Unknown=keep me\r\n"));
  EXPECT_TRUE(saved.contains("\r\n[Tools]\r\nx=1\r\n"));
  EXPECT_EQ(store.Load({}).baud, 8);
}

TEST(SettingsStoreTest, AMissingDataFolderFailsTheSaveWithAReason) {
  DataFolder data;
  SettingsStore store(data.folder() + "nowhere/");
  const Settings settings = store.Load({});
  EXPECT_FALSE(store.read_error());  // a missing file is no error
  // Saving into a folder that does not exist gives back a non-empty reason rather than nothing.
  const auto error = store.Save(settings);
  ASSERT_TRUE(error);
  EXPECT_FALSE(error->empty());
}

TEST(SettingsStoreTest, AnUnreadableFileGivesEveryDefaultAndSaysWhy) {
  DataFolder data;
  // A folder where the file should be cannot be read, even by root.
  QDir(data.path()).mkdir("Atalaya.ini");
  SettingsStore store(data.folder());
  const Settings settings = store.Load({"ttyS0"});
  ASSERT_TRUE(store.read_error());
  // When Load cannot read the file, every field keeps its default, such as parallel base 0x378,
  // baud 6 and window width 736.
  EXPECT_EQ(settings.parallel_base, 0x378);
  EXPECT_EQ(settings.baud, 6);
  EXPECT_EQ(settings.window_width, 736);
}

TEST(SettingsStoreTest, AnInstalledProgramKeepsItsSettingsInTheUsersFolder) {
  EXPECT_EQ(ChooseSettingsPath("/opt/x/INIs/", true, "/home/u/.config"), "/opt/x/INIs/Atalaya.ini");
  // With false, the data folder is passed over and the file goes into an atalaya folder under the
  // given config folder.
  EXPECT_EQ(ChooseSettingsPath("/usr/share/atalaya/INIs", false, "/home/u/.config"),
            "/home/u/.config/atalaya/Atalaya.ini");

  DataFolder data;
  data.Write("Atalaya.ini", "[TForm1]\r\nIdioma0=English\r\nVelocidad=3\r\n");
  data.Write("English.ini", "[English]\r\n");
  QTemporaryDir home;
  const std::string user_file = home.path().toStdString() + "/atalaya/Atalaya.ini";
  SettingsStore store(data.folder(), user_file);
  // The first run starts from the supplied file and its lists.
  Settings settings = store.Load({});
  EXPECT_EQ(settings.languages, std::vector<std::string>{"English"});
  EXPECT_EQ(settings.baud, 3);
  settings.baud = 9;
  ASSERT_FALSE(store.Save(settings));
  EXPECT_FALSE(data.Read("Atalaya.ini").contains("Velocidad=9"));  // the supplied file stays
  SettingsStore next(data.folder(), user_file);
  const Settings again = next.Load({});
  EXPECT_EQ(again.baud, 9);
  EXPECT_EQ(again.languages, std::vector<std::string>{"English"});
}

TEST(DataFolderTest, BesideTheProgramElseUnderTheInstallPrefix) {
  const auto only = [](std::vector<std::string> present) {
    return [present](const std::string& path) {
      return std::find(present.begin(), present.end(), path) != present.end();
    };
  };
  EXPECT_EQ(ChooseDataFolder("/b", only({"/b/INIs/Atalaya.ini"})), "/b/INIs/");
  // The prefix is found as ../share/atalaya/INIs from the program's folder, and the result has the
  // dot-dot folded away: /usr/bin gives /usr/share/atalaya/INIs/.
  EXPECT_EQ(ChooseDataFolder("/usr/bin", only({"/usr/bin/../share/atalaya/INIs/Atalaya.ini"})),
            "/usr/share/atalaya/INIs/");
  // Neither: beside the program, where a build puts it and the messages will point.
  EXPECT_EQ(ChooseDataFolder("/x", only({})), "/x/INIs/");
}

}  // namespace
}  // namespace atalaya
