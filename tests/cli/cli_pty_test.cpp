// atalaya-cli against the virtual decoder program over a real pseudo-terminal: the whole path a
// technician's script takes, serial port included.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "support/cli_run.h"
#include "support/virtual_decoder_process.h"

namespace atalaya {
namespace {

// Builds a 2048-byte image where byte i is (7·i + seed) mod 256, so each seed gives different
// contents and a misplaced byte shows. For example, seed 3 starts 03 0A 11.
QByteArray Pattern(int seed) {
  QByteArray bytes(2048, '\0');
  for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7 + seed) & 0xFF);
  return bytes;
}

// Each test gets its own temporary folder, which is removed with the fixture; Path joins a name
// onto it.
class CliPtyTest : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return dir_.path() + "/" + name; }
  QTemporaryDir dir_;
};

TEST_F(CliPtyTest, ReadsWritesAndVerifiesTheDecodersEeprom) {
  // The decoder program loads its EEPROM from this file, and after Stop the file holds the
  // decoder's contents, which the last check reads.
  WriteBytes(Path("decoder.bin"), Pattern(3));
  // Strict: the decoder fails its stop if it saw anything a healthy PC never sends.
  VirtualDecoderProcess decoder({"--strict", "--eeprom", Path("decoder.bin")});
  ASSERT_TRUE(decoder.started());

  // Each RunCli runs the command line with these arguments and returns its exit code, standard
  // output and standard error.
  CliRun read = RunCli({"eeprom", "read", "--port", decoder.device(), Path("read.bin")});
  EXPECT_EQ(read.exit_code, 0) << read.err.toStdString();
  EXPECT_EQ(ReadBytes(Path("read.bin")), Pattern(3));
  // A successful read prints nothing on standard output; its success message goes to standard
  // error.
  EXPECT_TRUE(read.out.isEmpty());
  EXPECT_TRUE(read.err.contains("¡ Eeprom leída con éxito !"));

  WriteBytes(Path("new.bin"), Pattern(100));
  CliRun write = RunCli({"eeprom", "write", "--port", decoder.device(), Path("new.bin")});
  EXPECT_EQ(write.exit_code, 0) << write.err.toStdString();

  CliRun verify = RunCli({"eeprom", "verify", "--port", decoder.device(), Path("new.bin")});
  EXPECT_EQ(verify.exit_code, 0) << verify.err.toStdString();
  EXPECT_TRUE(verify.out.isEmpty());

  // Two bytes change, 0x35 in row 0x030 and 0x7F0 in the last row. The verify must therefore
  // report exactly those two 16-byte rows, by their start addresses.
  QByteArray changed = Pattern(100);
  changed[0x35] = 0;
  changed[0x7F0] = 1;
  WriteBytes(Path("changed.bin"), changed);
  CliRun differs = RunCli({"eeprom", "verify", "--port", decoder.device(), Path("changed.bin")});
  // A mismatch gives exit code 1, with one line on standard output for each differing row.
  EXPECT_EQ(differs.exit_code, 1);
  EXPECT_EQ(differs.out,
            "030: ¡ Esta línea no es igual que la original !\n"
            "7F0: ¡ Esta línea no es igual que la original !\n");
  // The same for a script: one JSON object, the rows by their addresses.
  CliRun json =
      RunCli({"eeprom", "verify", "--json", "--port", decoder.device(), Path("changed.bin")});
  EXPECT_EQ(json.exit_code, 1);
  // With --json the output is one object. 2048 bytes at 16 per row make the 128 rows compared.
  const QJsonObject answer = QJsonDocument::fromJson(json.out).object();
  EXPECT_EQ(answer.value("equal"), QJsonValue(false)) << json.out.toStdString();
  EXPECT_EQ(answer.value("rows_compared").toInt(), 128);
  EXPECT_EQ(answer.value("differing_rows").toArray(), (QJsonArray{"030", "7F0"}));
  CliRun same = RunCli({"eeprom", "verify", "--json", "--port", decoder.device(), Path("new.bin")});
  EXPECT_EQ(same.exit_code, 0);
  EXPECT_EQ(QJsonDocument::fromJson(same.out).object().value("equal"), QJsonValue(true));

  // Stop must succeed for the strict run to count, since the strict decoder fails its stop after
  // unexpected traffic.
  ASSERT_TRUE(decoder.Stop());
  EXPECT_EQ(ReadBytes(Path("decoder.bin")), Pattern(100));  // nothing lost on the decoder's side
}

// A partial read leaves the rows it did not fetch as 0xFF. "low" covers bytes 0 to 0xAF, eleven
// rows, and "row:5" covers only bytes 0x50 to 0x5F.
TEST_F(CliPtyTest, PartialRangesLeaveTheOtherRowsFF) {
  WriteBytes(Path("decoder.bin"), Pattern(9));
  VirtualDecoderProcess decoder({"--eeprom", Path("decoder.bin")});
  ASSERT_TRUE(decoder.started());
  struct Case {
    const char* range;
    int first;
    int end;  // bytes first … end − 1 come from the decoder
  };
  for (const Case& c : {Case{"low", 0, 0xB0}, Case{"row:5", 0x50, 0x60}}) {
    CliRun read = RunCli(
        {"eeprom", "read", "--range", c.range, "--port", decoder.device(), Path("part.bin")});
    ASSERT_EQ(read.exit_code, 0) << read.err.toStdString();
    // The expected file starts as all 0xFF and gets the pattern's bytes only in [first, end).
    QByteArray expected(2048, static_cast<char>(0xFF));
    expected.replace(c.first, c.end - c.first, Pattern(9).mid(c.first, c.end - c.first));
    EXPECT_EQ(ReadBytes(Path("part.bin")), expected) << c.range;
  }
}

// A file that does not give every row it is asked to send must not put "FF" where the user
// gave nothing: it is refused before anything reaches the decoder, unless the missing rows are
// filled on purpose. Converting and verifying follow the same rule.
TEST_F(CliPtyTest, FilesThatLackRowsAreRefusedBeforeAnythingIsSent) {
  WriteBytes(Path("decoder.bin"), Pattern(5));
  VirtualDecoderProcess decoder({"--strict", "--eeprom", Path("decoder.bin")});
  ASSERT_TRUE(decoder.started());

  // A text file that the cases below treat as giving only row 5. After the write, its 32 'A'
  // digits are found as sixteen 0xAA bytes at 0x50.
  const QByteArray row5 = "%EE=05010" + QByteArray(32, 'A') + "00";
  QByteArray lower_znb;
  // A .znb file of 128 rows of 32 hex digits each, where row 7 is in lower case and so is refused.
  for (int row = 0; row < 128; ++row) lower_znb += QByteArray(32, row == 7 ? 'a' : '1') + "\r\n";
  WriteBytes(Path("empty.txt"), "");
  WriteBytes(Path("row5.txt"), row5);
  WriteBytes(Path("lower.znb"), lower_znb);
  struct Case {
    QStringList arguments;
    const char* message;  // on standard error
  };
  // Each refusal must give exit code 1, name its reason on standard error, show no success text
  // and print nothing on standard output. row5.txt's missing rows are named as the ranges 000-040
  // and 060-7F0. Filling does not help when the file gives no row inside row:6.
  const Case refused[] = {
      {{"eeprom", "write", Path("empty.txt")}, "no tiene ninguna fila válida"},
      {{"eeprom", "write", Path("row5.txt")}, "000-040, 060-7F0"},
      {{"eeprom", "write", "--format", "znb", Path("lower.znb")},
       "no son hexadecimales en mayúsculas"},
      {{"eeprom", "write", "--range", "row:6", "--fill-missing", "FF", Path("row5.txt")},
       "no tiene ninguna fila válida"},
      {{"eeprom", "verify", Path("empty.txt")}, "no tiene ninguna fila válida"},
      {{"eeprom", "verify", Path("row5.txt")}, "faltan"},
  };
  for (const Case& c : refused) {
    // The port is appended to each case's own arguments.
    const CliRun run = RunCli(QStringList(c.arguments) << "--port" << decoder.device());
    EXPECT_EQ(run.exit_code, 1) << c.arguments.join(' ').toStdString();
    EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("éxito")) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
  }
  // Converting a file that lacks rows fails too, and no output file is created.
  for (const QString& file : {QString("empty.txt"), QString("row5.txt")}) {
    const CliRun convert = RunCli({"eeprom", "convert", Path(file), Path("out.bin")});
    EXPECT_EQ(convert.exit_code, 1) << convert.err.toStdString();
  }
  EXPECT_FALSE(QFile::exists(Path("out.bin")));

  // The row the file gives goes alone when only that row is asked for.
  const CliRun one =
      RunCli({"eeprom", "write", "--range", "row:5", "--port", decoder.device(), Path("row5.txt")});
  EXPECT_EQ(one.exit_code, 0) << one.err.toStdString();
  // Verifying only row 5 compares just that row, so the file's gaps do not count.
  const CliRun verified = RunCli(
      {"eeprom", "verify", "--range", "row:5", "--port", decoder.device(), Path("row5.txt")});
  EXPECT_EQ(verified.exit_code, 0) << verified.err.toStdString();
  ASSERT_TRUE(decoder.Stop());
  // The decoder's image is the original pattern with only bytes 0x50…0x5F replaced by 0xAA.
  QByteArray expected = Pattern(5);
  expected.replace(0x50, 16, QByteArray(16, static_cast<char>(0xAA)));
  EXPECT_EQ(ReadBytes(Path("decoder.bin")), expected);

  // Filling on purpose writes the filler where the file is silent.
  VirtualDecoderProcess again({"--eeprom", Path("decoder.bin")});
  ASSERT_TRUE(again.started());
  // --fill-missing 00 writes zeros in every row of the low range that the file does not give,
  // while row 5 still gets the file's 0xAA.
  const CliRun filled = RunCli({"eeprom", "write", "--range", "low", "--fill-missing", "00",
                                "--port", again.device(), Path("row5.txt")});
  EXPECT_EQ(filled.exit_code, 0) << filled.err.toStdString();
  ASSERT_TRUE(again.Stop());
  // Expected: bytes 0 to 0xAF become zero, then row 5 is set back to 0xAA; the rest of the pattern
  // stays.
  expected.replace(0, 0xB0, QByteArray(0xB0, '\0'));
  expected.replace(0x50, 16, QByteArray(16, static_cast<char>(0xAA)));
  EXPECT_EQ(ReadBytes(Path("decoder.bin")), expected);
}

TEST_F(CliPtyTest, SendPrintsTheReplyAndFailuresSayWhy) {
  // Started with --refuse-row 2, the decoder makes the full read below fail at the retry limit.
  VirtualDecoderProcess decoder({"--refuse-row", "2"});
  ASSERT_TRUE(decoder.started());
  CliRun send = RunCli({"send", "--port", decoder.device(), "%PR?"});
  EXPECT_EQ(send.exit_code, 0) << send.err.toStdString();
  // The reply is printed on standard output with a trailing newline.
  EXPECT_EQ(send.out, "$.PR\n");

  // Without its checksum the decoder waits for the rest of the command: no reply.
  CliRun silent =
      RunCli({"send", "--timeout", "300", "--no-checksum", "--port", decoder.device(), "%PR?"});
  // The 300 ms timeout keeps this case short; getting no reply means exit code 1.
  EXPECT_EQ(silent.exit_code, 1);
  EXPECT_TRUE(silent.err.contains("¡ No hay respuesta del decodificador en ese puerto serie !"));

  // A failed read must not leave an output file behind.
  CliRun refused = RunCli({"eeprom", "read", "--port", decoder.device(), Path("never.bin")});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_TRUE(refused.err.contains("Se ha llegado al limite de reintentos."));
  EXPECT_FALSE(QFile::exists(Path("never.bin")));  // nothing written from a failed read

  // One byte short of the 2048 a binary image needs.
  WriteBytes(Path("short.bin"), QByteArray(2047, 'x'));
  CliRun short_file = RunCli({"eeprom", "write", "--port", decoder.device(), Path("short.bin")});
  EXPECT_EQ(short_file.exit_code, 1);
  EXPECT_TRUE(short_file.err.contains("La longitud del fichero es incorrecto."));

  // A device path that does not exist fails with exit code 1 and some message on standard error.
  CliRun no_port = RunCli({"eeprom", "read", "--port", Path("no-such-device"), Path("x.bin")});
  EXPECT_EQ(no_port.exit_code, 1);
  EXPECT_FALSE(no_port.err.isEmpty());

  // A missing --port is a usage error: exit code 2, and the message names the option.
  CliRun usage = RunCli({"eeprom", "read", Path("x.bin")});
  EXPECT_EQ(usage.exit_code, 2);
  EXPECT_TRUE(usage.err.contains("--port"));
}

}  // namespace
}  // namespace atalaya

// The QCoreApplication is created before the tests and lives until RUN_ALL_TESTS returns, for the
// Qt objects the tests use.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
