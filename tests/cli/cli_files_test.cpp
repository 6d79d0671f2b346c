// atalaya-cli on EEPROM files alone: converting between the formats and listing the fields.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "support/cli_run.h"

namespace atalaya {
namespace {

// Each test gets a fresh temporary folder that is removed with the fixture, and Path joins a file
// name onto it, so the files of one test never meet another's.
class CliFilesTest : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return dir_.path() + "/" + name; }
  QTemporaryDir dir_;
};

// A full 2048-byte image of 0xFF bytes with three text fields and one row of varied bytes: each
// byte from 0x100 to 0x1FF is i * 3 cut to 8 bits (0x101 gives 0x303, stored as 0x03), so a
// conversion that drops, shifts or alters a byte changes the result.
QByteArray Image() {
  QByteArray bytes(2048, static_cast<char>(0xFF));
  bytes.replace(0x002, 3, "ITA");
  bytes.replace(0x030, 8, QByteArray("HISPASA\0", 8));
  for (int i = 0x100; i < 0x200; ++i) bytes[i] = static_cast<char>(i * 3);
  return bytes;
}

TEST_F(CliFilesTest, ConvertsThroughEveryFormatWithoutLosingAByte) {
  WriteBytes(Path("a.bin"), Image());
  struct Step {
    QStringList arguments;
    qsizetype size;
  };
  // Each step converts the file the previous step wrote, and its size is the size of the file it
  // produces: own text 5758 bytes, znb 4352 and raw 2048.
  const Step steps[] = {
      {{"eeprom", "convert", Path("a.bin"), Path("b.txt")}, 5758},                  // own text
      {{"eeprom", "convert", Path("b.txt"), Path("c.znb"), "--to", "znb"}, 4352},
      {{"eeprom", "convert", "--from", "znb", Path("c.znb"), Path("d.dat")}, 2048},  // raw
  };
  for (const Step& step : steps) {
    const CliRun run = RunCli(step.arguments);
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    // The output path is normally argument 3, but "--from FORMAT" placed before the input moves it
    // two places: in the third step, index 5 is d.dat.
    EXPECT_EQ(ReadBytes(step.arguments[3 + (step.arguments[2] == "--from" ? 2 : 0)]).size(),
              step.size);
  }
  // Only the round trip back to raw proves no byte was lost through the text and znb forms.
  EXPECT_EQ(ReadBytes(Path("d.dat")), Image());
  // The two 0xFF bytes at offsets 0 and 1 are followed by 495441, the hexadecimal of "ITA" placed
  // at offset 2.
  EXPECT_TRUE(ReadBytes(Path("b.txt")).startsWith("%EE=00010FFFF495441"));
}

TEST_F(CliFilesTest, RefusesFilesItCannotRead) {
  // One byte short of the 2048 an image needs.
  WriteBytes(Path("short.bin"), QByteArray(2047, 'x'));
  WriteBytes(Path("notes.md"), "hello\n");
  // The first line has 32 F characters and the second only 31, so the second line is the one
  // reported with the wrong length.
  QByteArray bad_line = "%EE=00010" + QByteArray(32, 'F') + "00\r\n";
  bad_line += "%EE=01010" + QByteArray(31, 'F') + "00\r\n";
  WriteBytes(Path("bad.txt"), bad_line);
  struct Case {
    QStringList arguments;
    const char* message;
  };
  const Case cases[] = {
      {{"eeprom", "convert", Path("short.bin"), Path("x.txt")},
       "La longitud del fichero es incorrecto."},
      {{"eeprom", "convert", Path("notes.md"), Path("x.txt")}, "¡ Fichero de eeprom erróneo !"},
      {{"eeprom", "show", Path("bad.txt")}, "La longitud de la línea 2 es incorrecta."},
      {{"eeprom", "show", Path("missing.bin")}, "No se ha podido leer el archivo :"},
      {{"eeprom", "convert", Path("short.bin"), Path("x.txt"), "--from", "zip"},
       "formato desconocido"},
      // Refused by their size, before they are read: a device without an end, a huge file.
      {{"eeprom", "show", "/dev/zero"},
       "El archivo es demasiado grande : /dev/zero\nEl máximo para este uso, en bytes, es : "},
      {{"eeprom", "convert", Path("huge.bin"), Path("x.txt")}, "huge.bin (314572800 bytes)"},
      {{"frame", "convert", Path("huge.bin"), Path("x.jpg")}, "huge.bin (314572800 bytes)"},
  };
  // The huge file is made after the cases are listed but before any of them runs; 300 MiB is the
  // 314572800 bytes the messages name.
  QFile huge(Path("huge.bin"));
  ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
  ASSERT_TRUE(huge.resize(300LL * 1024 * 1024));  // sparse: nothing is written
  huge.close();
  for (const Case& c : cases) {
    const CliRun run = RunCli(c.arguments);
    EXPECT_NE(run.exit_code, 0) << c.message;
    EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
  }
  // No refused conversion may leave an output file behind.
  EXPECT_FALSE(QFile::exists(Path("x.txt")));
  EXPECT_FALSE(QFile::exists(Path("x.jpg")));
}

// Show is checked in both forms, and the JSON form must carry exactly two more newlines than the
// text form, the first being its opening brace line.
TEST_F(CliFilesTest, ShowListsEveryFieldWithItsLabel) {
  WriteBytes(Path("img.bin"), Image());
  const CliRun text = RunCli({"eeprom", "show", Path("img.bin")});
  ASSERT_EQ(text.exit_code, 0) << text.err.toStdString();
  EXPECT_TRUE(text.out.contains("Pais: ITA [495441]\n"));
  EXPECT_TRUE(text.out.contains("Satélite 2: Nombre del satélite: HISPASA\n"));
  EXPECT_TRUE(text.out.contains("Número de serie del decodificador: 000000000000"));

  const CliRun json = RunCli({"eeprom", "show", "--json", Path("img.bin")});
  ASSERT_EQ(json.exit_code, 0);
  EXPECT_TRUE(json.out.startsWith("{\n"));
  EXPECT_TRUE(json.out.contains(
      "\"pais\": {\"label\": \"Pais\", \"value\": \"ITA\", \"hex\": \"495441\"},"));
  EXPECT_TRUE(json.out.contains("\"satelite_2.nombre\": {"));
  EXPECT_EQ(json.out.count('\n'), text.out.count('\n') + 2);
}

}  // namespace
}  // namespace atalaya
