// atalaya-cli's parallel-port commands against the virtual decoder program: the announcement and
// the query over a real pseudo-terminal, the bytes over its parallel-port socket.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "support/cli_run.h"
#include "support/virtual_decoder_process.h"

namespace atalaya {
namespace {

// A deterministic pattern that does not repeat every 256 bytes. For example, i = 512 gives (6657 ^
// 1) = 0x1A00, stored as 0x00, where i = 0 gives 1.
QByteArray Firmware(int size) {
  QByteArray bytes(size, '\0');
  for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 13 + 1) ^ (i >> 9));
  return bytes;
}

class CliLptTest : public ::testing::Test {
 protected:
  // Only the delays are set; every other setting is left to the program's defaults.
  void SetUp() override {
    // Short pauses before the first byte and before the query: the steps are the same.
    WriteBytes(Path("Atalaya.ini"),
               "[TForm1]\r\nRetardoComienzo=200\r\nRetardoVerificacion=200\r\n"
               "RetardoApertura1=50\r\nRetardoApertura2=50\r\n");
  }
  QString Path(const QString& name) const { return dir_.path() + "/" + name; }
  // The decoder's own parallel port unless the options name another.
  CliRun Upload(const VirtualDecoderProcess& decoder, const QStringList& options) {
    // The caller's options, and then its file path, follow this fixed prefix.
    QStringList line{"firmware", "upload", "--data-dir", dir_.path(), "--port", decoder.device()};
    // Only an exact "--lpt" word in the options replaces the decoder's own socket.
    if (!options.contains("--lpt")) line << "--lpt" << decoder.lpt();
    return RunCli(line + options);
  }
  QTemporaryDir dir_;
};

TEST_F(CliLptTest, UploadsLandInTheDecoderAndItsAnswerIsTheExitStatus) {
  WriteBytes(Path("firmware.bin"), Firmware(20000));
  // --strict makes Stop fail on anything a healthy PC would not send. --export writes the
  // decoder's memory, boot.bin included, into the test folder.
  VirtualDecoderProcess decoder({"--strict", "--export", dir_.path()});
  ASSERT_TRUE(decoder.started());
  ASSERT_TRUE(decoder.lpt().startsWith("unix:")) << decoder.lpt().toStdString();

  // Two upload addresses, run one after another against the same running decoder.
  for (const char* address : {"7FE00000", "FFF82000"}) {
    const CliRun run = Upload(decoder, {"--address", address, Path("firmware.bin")});
    EXPECT_EQ(run.exit_code, 0) << address << run.err.toStdString();
    // All progress and result text goes to standard error; standard output must stay empty.
    EXPECT_TRUE(run.err.contains("¡ Actualización completada con éxito !")) << address;
    EXPECT_TRUE(run.err.contains("Puerto paralelo en uso : unix ")) << address;
    EXPECT_TRUE(run.err.contains("Estado tras apertura y negociación: DNA")) << address;
    EXPECT_TRUE(run.out.isEmpty());
  }
  // The check uses only the pseudo-terminal named by --port, with no --lpt.
  const CliRun check =
      RunCli({"lpt", "check", "--data-dir", dir_.path(), "--port", decoder.device()});
  EXPECT_EQ(check.exit_code, 0) << check.err.toStdString();
  EXPECT_TRUE(check.err.contains("El puerto paralelo del decodificador está en perfecto estado."));

  ASSERT_TRUE(decoder.Stop());  // strict: nothing a healthy PC would not send
  // The boot area the FFF82000 upload went to, as the decoder holds it.
  EXPECT_EQ(ReadBytes(Path("boot.bin")).mid(0x2000, 20000), Firmware(20000));
}

TEST_F(CliLptTest, FailuresEndWithTheirMessageAndExitStatus) {
  // 3000 bytes, which is the total quoted in the "error storm" message.
  WriteBytes(Path("firmware.bin"), Firmware(3000));
  struct Case {
    const char* name;
    QStringList decoder_options;
    QStringList cli_options;
    int exit_code;
    const char* message;
  };
  const Case cases[] = {
      {"refused",
       {"--refuse-upload"},
       {},
       1,
       "El decodificador no permite enviar ese archivo a esa dirección."},
      {"wrong answer",
       {"--wrong-final-answer"},
       {},
       1,
       "El decodificador informa que la actualización ha sido erronea."},
      {"error storm",
       {"--lpt-nack-byte", "0", "--lpt-nack-always"},
       {},
       1,
       "hasta la posición 0 de 3000."},
      {"socket closed",
       {"--lpt-close-after", "60"},
       {},
       1,
       "Se ha perdido la conexión con el puerto paralelo"},
      {"no such socket",
       {},
       {"--lpt", "unix:/nonexistent/lpt.sock"},
       1,
       "No hay ningún decodificador escuchando en :"},
      {"bad port text", {}, {"--lpt", "lpt1"}, 2, "puerto paralelo no válido: lpt1"},
      {"bad address", {}, {"--address", "12345678"}, 2, "dirección no válida: 12345678"},
  };
  for (const Case& c : cases) {
    // A fresh decoder for each case, so one case's refusal or closed socket cannot carry over.
    VirtualDecoderProcess decoder(c.decoder_options);
    ASSERT_TRUE(decoder.started()) << c.name;
    // A copy, because c is const and the firmware path is appended to it.
    const CliRun run = Upload(decoder, QStringList(c.cli_options) << Path("firmware.bin"));
    EXPECT_EQ(run.exit_code, c.exit_code) << c.name << ": " << run.err.toStdString();
    // Said once, though the engine logs it and shows it too.
    EXPECT_EQ(run.err.count(c.message), 1) << c.name << ": " << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("éxito")) << c.name;
  }
}

TEST_F(CliLptTest, AFileThatCannotBeReadIsNeverAnnounced) {
  VirtualDecoderProcess decoder({"--strict"});
  ASSERT_TRUE(decoder.started());
  // The file does not exist. The run must end with exit status 1 and never send the "%SL="
  // announcement, which the strict decoder's Stop also checks.
  const CliRun run = Upload(decoder, {Path("missing.bin")});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_TRUE(run.err.contains("No se ha podido leer el archivo")) << run.err.toStdString();
  EXPECT_FALSE(run.err.contains("%SL="));
  ASSERT_TRUE(decoder.Stop());
}

}  // namespace
}  // namespace atalaya
