// atalaya-cli speaks the language of the settings: with English chosen, the help of every command
// and the messages it builds itself are English and hold no Spanish word; with Spanish chosen they
// stay as they always were. And "channels dump --json" is "--format json" for scripts.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "support/spanish_words.h"
#include "support/cli_run.h"
#include "support/virtual_decoder_process.h"

namespace atalaya {
namespace {

// Each test gets a fresh temporary folder holding two data folders, "english" and "spanish", and
// Run points the command line at one of them with --data-dir.
class CliLanguageTest : public ::testing::Test {
 protected:
  // Two copies of the shipped data folder, one whose settings choose English ("Idioma1=English"
  // in the shipped file) and one Spanish. The source's own copy: the one beside the programs
  // keeps the choices of whoever ran the window from the build folder.
  void SetUp() override {
    const QDir shipped(ATALAYA_SOURCE_DIR "/data/INIs");
    // This stops SetUp early if the source-tree path compiled into ATALAYA_SOURCE_DIR does not
    // lead to the shipped INI folder, so no test runs against an empty copy.
    ASSERT_TRUE(shipped.exists("English.ini")) << shipped.path().toStdString();
    for (const QString& language : {QString("english"), QString("spanish")}) {
      // mkdir fails if the folder already exists, so each language folder must be new in the fresh
      // temporary directory.
      ASSERT_TRUE(QDir(dir_.path()).mkdir(language));
      for (const QString& name : shipped.entryList(QDir::Files)) {
        ASSERT_TRUE(QFile::copy(shipped.filePath(name), Path(language + "/" + name)));
      }
    }
    // The loop already copied Atalaya.ini to this path. This writes the shipped contents plus one
    // line, with the shipped file's CRLF endings: index 1 for the English folder and 0 for the
    // Spanish one.
    WriteBytes(Path("english/Atalaya.ini"),
               ReadBytes(shipped.filePath("Atalaya.ini")) + "Idioma=1\r\n");
    WriteBytes(Path("spanish/Atalaya.ini"),
               ReadBytes(shipped.filePath("Atalaya.ini")) + "Idioma=0\r\n");
  }

  QString Path(const QString& name) const { return dir_.path() + "/" + name; }

  // The --data-dir pair comes after the command's own words, so "channels dump IMAGE" keeps its
  // order.
  CliRun Run(const QString& language, const QStringList& arguments) const {
    return RunCli(arguments + QStringList{"--data-dir", Path(language)});
  }

  // What a run wrote, the test's own folder left out: its random name is no word of any language.
  QString Output(const CliRun& run) const {
    // Standard output comes first, then standard error. The folder path becomes "DIR", so an
    // expected message can say "DIR/short.bin" whatever the random folder is called.
    return QString::fromUtf8(run.out + run.err).replace(dir_.path(), "DIR");
  }

  // The virtual decoder's flash image, with its channel list.
  QString ExportedFlash() const {
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions that
    // return void.
    EXPECT_TRUE(QDir().mkpath(Path("decoder")));
    // The decoder exports into the "decoder" folder. Stop must succeed before the flash.bin path
    // is handed to a test.
    VirtualDecoderProcess decoder({"--export", Path("decoder")});
    EXPECT_TRUE(decoder.started());
    EXPECT_TRUE(decoder.Stop());
    return Path("decoder/flash.bin");
  }

  // Removed with everything in it when the fixture is destroyed, at the end of each test.
  QTemporaryDir dir_;
};

// 27 command lines in each of two languages, so 54 help runs, plus the tool's own usage checked
// both with no arguments and with --help.
TEST_F(CliLanguageTest, EveryHelpFollowsTheLanguageAndTellsTheExitStatuses) {
  // Every command and subcommand, and the whole tool's help without any word.
  const std::pair<QString, QStringList> areas[] = {
      {"eeprom", {"", "read", "write", "verify", "convert", "show"}},
      {"send", {""}},
      {"firmware", {"", "upload"}},
      {"lpt", {"", "check"}},
      {"jtag",
       {"", "id", "read", "write", "capture", "channels", "flash-list", "erase-chip", "eeprom-read",
        "eeprom-write"}},
      {"frame", {"", "convert"}},
      {"channels", {"", "dump", "rebuild"}},
      {"checksum", {""}},
  };
  // One language's folder and the fragments its help must contain.
  struct Language {
    QString folder;
    QString usage;  // how each CLI11 help starts, before the command
    QStringList words;
  };
  const Language languages[] = {
      {"english",
       "Usage: atalaya-cli ",
       {"Options:\n  -h,--help", "shows this help and exits",
        "Exit status: 0 done, 1 the operation failed, 2 a command line it does not take"}},
      {"spanish",
       "Uso: atalaya-cli ",
       {"Opciones:\n  -h,--help", "muestra esta ayuda y termina",
        "Estado de salida: 0 hecho, 1 la operación falló, 2 orden mal escrita"}},
  };
  for (const Language& language : languages) {
    for (const auto& [area, commands] : areas) {
      for (const QString& command : commands) {
        QStringList line = {area};
        // An empty subcommand asks for the area's own help, e.g. "jtag --help", whose usage must
        // then start "Usage: atalaya-cli jtag".
        if (!command.isEmpty()) line << command;
        // A label such as "english: jtag flash-list" that names the failing run in each message.
        const std::string name = (language.folder + ": " + line.join(' ')).toStdString();
        const CliRun run = Run(language.folder, line + QStringList{"--help"});
        EXPECT_EQ(run.exit_code, 0) << name;
        // Help is written to standard output only; anything on standard error fails.
        EXPECT_EQ(run.err, "") << name;
        const QString out = QString::fromUtf8(run.out);
        EXPECT_TRUE(out.contains(language.usage + line.join(' '))) << name << "\n"
                                                                   << out.toStdString();
        for (const QString& word : language.words) {
          EXPECT_TRUE(out.contains(word)) << name << ": " << word.toStdString();
        }
        // Only English output is checked for Spanish words; the Spanish help still carries English
        // option names such as --help.
        if (language.folder == "english") {
          EXPECT_EQ(SpanishWordsIn(out.toStdString()), std::vector<std::string>()) << name;
        }
      }
    }
  }

  // The whole tool's usage, asked for or given no words.
  for (const QStringList& line : {QStringList{}, QStringList{"--help"}}) {
    // Both an empty command line and --help must show the whole tool's usage and exit 0.
    const CliRun english = Run("english", line);
    EXPECT_EQ(english.exit_code, 0);
    const QString out = QString::fromUtf8(english.out);
    // This usage starts with a lowercase "usage:", unlike the per-command help, and the spacing
    // after "eeprom read" must match exactly.
    for (const char* part : {"usage:\n  atalaya-cli eeprom read   --port DEVICE",
                             "atalaya-cli firmware upload --port DEVICE",
                             "atalaya-cli jtag read ADDRESS LENGTH OUTPUT",
                             "atalaya-cli frame convert CAPTURE", "atalaya-cli channels dump IMAGE",
                             "atalaya-cli checksum FIRMWARE", "\nExit status: 0 done"}) {
      EXPECT_TRUE(out.contains(part)) << part << "\n" << out.toStdString();
    }
    EXPECT_EQ(SpanishWordsIn(out.toStdString()), std::vector<std::string>());
    const CliRun spanish = Run("spanish", line);
    // A run with no --data-dir must print exactly what the Spanish folder prints, which ties the
    // default settings to Spanish.
    EXPECT_EQ(spanish.out, RunCli(line).out) << "the shipped settings are Spanish";
    for (const char* part :
         {"uso:\n  atalaya-cli eeprom read   --port DISPOSITIVO",
          "atalaya-cli jtag read DIRECCIÓN LONGITUD SALIDA", "\nEstado de salida: 0 hecho"}) {
      EXPECT_TRUE(spanish.out.contains(part)) << part;
    }
  }
}

// Each case fails before any device is touched: a bad file, a bad option or a bad command. Its
// message must appear in each language, and the English one must hold no Spanish word.
TEST_F(CliLanguageTest, MessagesOfItsOwnFollowTheLanguage) {
  const QString flash = ExportedFlash();
  // 4096 zero bytes, fed to checksum as a too-short firmware and to frame convert as a capture.
  WriteBytes(Path("short.bin"), QByteArray(0x1000, '\0'));
  // The channel table's marker, twice in its head, in two sections: a copy to choose.
  QByteArray two_copies(0x30000, static_cast<char>(0xFF));
  for (const int section : {0x10000, 0x20000}) {
    two_copies.replace(section + 32, 3, "TCS");
    two_copies.replace(section + 48, 3, "TCS");
  }
  WriteBytes(Path("two-copies.bin"), two_copies);
  struct Case {
    QStringList arguments;
    int exit_code;
    QString english;
    QString spanish;
  };
  // Exit status 1 marks an operation that failed on its input; 2 marks a command line the tool
  // does not take.
  const Case cases[] = {
      {{"checksum", Path("short.bin")},
       1,
       "The firmware DIR/short.bin has fewer than",
       "El firmware DIR/short.bin tiene menos de"},
      {{"channels", "dump", Path("two-copies.bin")},
       1,
       "The TCS table is in 2 sections; choose one with --tcs-section N.",
       "La tabla TCS está en 2 secciones; elija una con --tcs-section N."},
      {{"channels", "dump", Path("two-copies.bin"), "--tcs-section", "5"},
       1,
       "There is no TCS table in section 05.",
       "No hay ninguna tabla TCS en la sección 05."},
      {{"channels", "rebuild", flash, Path("out.bin"), "--tcs-section", "1C", "--tpt-section",
        "1C"},
       2,
       "The TCS and TPT tables cannot be in the same section (1C).",
       "Las tablas TCS y TPT no pueden estar en la misma sección (1C)."},
      {{"channels", "dump", flash, "--json", "--format", "tsv"},
       2,
       "atalaya-cli channels: --json is --format json: it does not go with --format tsv\n",
       "atalaya-cli channels: --json es --format json: no admite --format tsv\n"},
      {{"channels", "rebuild", flash, Path("out.bin"), "--json"},
       2,
       "rebuild only takes --tcs-section",
       "rebuild solo admite --tcs-section"},
      {{"eeprom", "read", "--port", "p", "--range", "row:200", Path("x.bin")},
       2,
       "atalaya-cli: unknown range: row:200 (all, low or row:0 … row:127)\n",
       "atalaya-cli: rango desconocido: row:200 (all, low o row:0 … row:127)\n"},
      {{"eeprom", "show", "--colour", Path("x.bin")},
       2,
       "atalaya-cli: unknown option: --colour\n",
       "atalaya-cli: opción desconocida: --colour\n"},
      {{"jtag", "read", "ZZ", "10", Path("x.bin")},
       2,
       "atalaya-cli jtag: invalid address (hexadecimal, up to 8 digits): ZZ\n",
       "atalaya-cli jtag: dirección no válida (hexadecimal, hasta 8 cifras): ZZ\n"},
      {{"frame", "convert", Path("short.bin"), Path("x.png")},
       2,
       "OUTPUT must end in .bmp or .jpg",
       "la SALIDA debe acabar en .bmp o .jpg"},
      {{"firmware", "upload", Path("short.bin")}, 2, "missing --port", "falta --port"},
      {{"frame"}, 2, "missing command (convert)", "falta la orden (convert)"},
      {{"bogus"},
       2,
       "atalaya-cli: incomplete or unknown command\n",
       "atalaya-cli: orden incompleta o desconocida\n"},
  };
  for (const Case& c : cases) {
    const std::string name = c.arguments.join(' ').toStdString();
    const CliRun english = Run("english", c.arguments);
    EXPECT_EQ(english.exit_code, c.exit_code) << name;
    // Read after the "DIR" replacement, so file paths in the expected text match.
    const QString english_output = Output(english);
    EXPECT_TRUE(english_output.contains(c.english)) << name << "\n" << english_output.toStdString();
    EXPECT_EQ(SpanishWordsIn(english_output.toStdString()), std::vector<std::string>()) << name;
    const CliRun spanish = Run("spanish", c.arguments);
    EXPECT_EQ(spanish.exit_code, c.exit_code) << name;
    // Output is called twice, once for the check and once for the failure text.
    EXPECT_TRUE(Output(spanish).contains(c.spanish)) << name << "\n"
                                                     << Output(spanish).toStdString();
  }
  // Both rebuild cases were refused before writing, so no output image may exist.
  EXPECT_FALSE(QFile::exists(Path("out.bin")));
}

// --json must print byte for byte what --format json prints, for both tables.
TEST_F(CliLanguageTest, JsonIsTheJsonFormat) {
  const QString flash = ExportedFlash();
  for (const char* table : {"channels", "transponders"}) {
    const QStringList dump = {"channels", "dump", flash, "--table", table};
    const CliRun format = Run("english", dump + QStringList{"--format", "json"});
    // ASSERT, because every later comparison needs this output as the reference.
    ASSERT_EQ(format.exit_code, 0) << table << format.err.toStdString();
    QJsonParseError error;
    const QJsonDocument expected = QJsonDocument::fromJson(format.out, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << table;
    // Any valid JSON top level other than an array or object, such as a lone number, is refused
    // here.
    ASSERT_TRUE(expected.isArray() || expected.isObject()) << table;
    // --json alone and --json with a matching --format json are both accepted; only a different
    // format, such as tsv, is refused.
    for (const QStringList& options :
         {QStringList{"--json"}, QStringList{"--json", "--format", "json"}}) {
      const CliRun json = Run("english", dump + options);
      EXPECT_EQ(json.exit_code, 0) << table << json.err.toStdString();
      // Both a structural JSON comparison and a raw byte comparison, so formatting differences
      // also fail.
      EXPECT_EQ(QJsonDocument::fromJson(json.out), expected) << table;
      EXPECT_EQ(json.out, format.out) << table;
    }
  }
}

}  // namespace
}  // namespace atalaya
