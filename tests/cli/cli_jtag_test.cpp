// atalaya-cli's JTAG commands against the virtual decoder program, over its parallel-port socket:
// the CPU identification, memory read into files and written from them, the picture capture and
// the channel tables, compared with what the decoder itself exports of its memory.
//
// The socket answers each run of reads in one round trip, some 10 to 20 KB a second on the build
// machines: the receives whose smallest length the page fixes (the picture, 98000 hex bytes; the
// flash tables, 50000) take tens of seconds each.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "core/channels/list_records.h"
#include "support/cli_run.h"
#include "support/virtual_decoder_process.h"

namespace atalaya {
namespace {

constexpr char kFrameBuffer[] = "C00D0000";

// A transfer of hundreds of KB over the socket outlasts RunCli's minute.
CliRun RunLongCli(const QStringList& arguments) {
  QProcess cli;
  cli.start(ATALAYA_CLI_PATH, arguments);
  if (!cli.waitForFinished(60 * 60 * 1000)) {
    cli.kill();
    return {-1, {}, "atalaya-cli did not finish"};
  }
  return {cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1,
          cli.readAllStandardOutput(), cli.readAllStandardError()};
}

// The channel table as "channels dump" writes it (CR LF rows, each cell followed by a tab),
// without its last column, SAT: a RAM table has no transponders to name the satellite from.
QByteArray WithoutSatellite(const QByteArray& table) {
  QByteArray rows;
  for (QByteArray row : table.split('\n')) {
    if (row.endsWith('\r')) row.chop(1);
    if (row.endsWith('\t')) row.chop(1);
    rows += row.left(row.lastIndexOf('\t')) + '\n';
  }
  return rows;
}

class CliJtagTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A data folder of its own: which addresses are flash follows from the flash type the
    // settings choose, here the 2 MiB chip the virtual decoder has, at the default addresses.
    WriteBytes(Path("Atalaya.ini"), "[TForm1]\r\nFlashIC0=AM29LV160DB\r\n");
    const QString shipped = QFileInfo(ATALAYA_CLI_PATH).absolutePath() + "/INIs/AM29LV160DB.ini";
    ASSERT_TRUE(QFile::copy(shipped, Path("AM29LV160DB.ini"))) << shipped.toStdString();
  }

  QString Path(const QString& name) const { return dir_.path() + "/" + name; }

  QStringList Line(const VirtualDecoderProcess& decoder, const QStringList& words) const {
    QStringList line = QStringList{"jtag"} + words + QStringList{"--data-dir", dir_.path()};
    if (!words.contains("--lpt")) line << "--lpt" << decoder.lpt();
    return line;
  }
  // The decoder's own parallel port unless the words name another.
  CliRun Jtag(const VirtualDecoderProcess& decoder, const QStringList& words) const {
    return RunCli(Line(decoder, words));
  }

  QTemporaryDir dir_;
};

TEST_F(CliJtagTest, IdentifiesTheCpuOnStandardOutputAndFailsForOneItDoesNotKnow) {
  struct Case {
    QStringList decoder_options;
    int exit_code;
    QByteArray answer;
  };
  const Case cases[] = {
      {{},
       0,
       "Código de la CPU (IDCODE) : 5D406041\n"
       "Tipo de CPU : STi5512\n"},
      {{"--jtag-cpu", "5510"},
       0,
       "Código de la CPU (IDCODE) : 2D4CD041\n"
       "Tipo de CPU : STi5510\n"},
      {{"--jtag-cpu", "unknown"},
       1,
       "Código de la CPU (IDCODE) : 1D45A041\n"
       "¡Código de CPU desconocido!  Comprueba que el decodificador esté encendido y que el "
       "jtag esté bien construido.\n"},
      {{"--jtag-tdo-stuck", "1"},
       1,
       "Código de la CPU (IDCODE) : FFFFFFFF\n"
       "¡Código de CPU erroneo!  Comprueba que el decodificador esté encendido y que el jtag "
       "esté bien construido.\n"},
  };
  for (const Case& c : cases) {
    const std::string name = c.decoder_options.join(' ').toStdString();
    VirtualDecoderProcess decoder(QStringList{"--strict"} + c.decoder_options);
    ASSERT_TRUE(decoder.started()) << name;
    const CliRun run = Jtag(decoder, {"id"});
    EXPECT_EQ(run.exit_code, c.exit_code) << name << "\n" << run.err.toStdString();
    EXPECT_EQ(run.out, c.answer) << name;
    // The rest of the log, the connection's steps, on standard error.
    EXPECT_TRUE(run.err.startsWith("Abriendo LPT1\nReset DCU activado\n")) << name;
    EXPECT_TRUE(run.err.endsWith("Reset DCU desactivado\nCerrando LPT1\n")) << name;
    EXPECT_FALSE(run.err.contains("IDCODE")) << name;
    // With --json the answer is one object and every log line goes to standard error.
    const CliRun json = Jtag(decoder, {"id", "--json"});
    EXPECT_EQ(json.exit_code, c.exit_code) << name;
    const QJsonObject answer = QJsonDocument::fromJson(json.out).object();
    EXPECT_EQ(answer.value("idcode").toString(), c.answer.mid(29, 8)) << json.out.toStdString();
    EXPECT_EQ(answer.value("known").toBool(), c.exit_code == 0) << name;
    EXPECT_EQ(answer.value("cpu").isNull(), c.exit_code != 0) << name;
    if (c.exit_code == 0)
      EXPECT_TRUE(c.answer.endsWith(answer.value("cpu").toString().toUtf8() + "\n"));
    EXPECT_TRUE(json.err.contains("IDCODE")) << name;
    EXPECT_TRUE(decoder.Stop()) << name << ": strict, nothing a healthy PC would not send";
  }
}

TEST_F(CliJtagTest, ReadsMemoryIntoFilesAndWritesFilesIntoRam) {
  VirtualDecoderProcess decoder({"--strict", "--export", dir_.path()});
  ASSERT_TRUE(decoder.started());
  const QByteArray frame = ReadBytes(Path("frame.bin"));  // exported as the decoder started
  ASSERT_GT(frame.size(), 0x2000);

  // Lower case taken and the address rounded down to a word, as the page does; N is not a whole
  // number of blocks, so more is received than the file gets.
  const CliRun read = Jtag(decoder, {"read", "c00d1002", "104", Path("frame-part.bin")});
  ASSERT_EQ(read.exit_code, 0) << read.err.toStdString();
  EXPECT_EQ(ReadBytes(Path("frame-part.bin")), frame.mid(0x1000, 0x104));
  EXPECT_TRUE(read.err.contains("dirección redondeada a múltiplo de 4: C00D1000"));
  EXPECT_TRUE(read.err.contains("Recibiendo datos...\n"));
  EXPECT_EQ(read.err.count("¡ Firmware leído con éxito !\n"), 1) << "logged once, not echoed";
  EXPECT_TRUE(read.out.isEmpty());

  // Twelve bytes, then six over them: the last word is patched, its other two bytes kept.
  WriteBytes(Path("twelve.bin"), QByteArray(12, '\xEE'));
  WriteBytes(Path("six.bin"), "ABCDEF");
  for (const char* file : {"twelve.bin", "six.bin"}) {
    const CliRun write = Jtag(decoder, {"write", "40001000", Path(file)});
    EXPECT_EQ(write.exit_code, 0) << file << "\n" << write.err.toStdString();
    EXPECT_TRUE(write.err.contains("Enviando archivo...\n")) << file;
    EXPECT_EQ(write.err.count("¡ Datos enviados con éxito !\n"), 1) << file;
  }
  const CliRun back = Jtag(decoder, {"read", "40001000", "10", Path("ram.bin")});
  ASSERT_EQ(back.exit_code, 0) << back.err.toStdString();
  EXPECT_EQ(ReadBytes(Path("ram.bin")), "ABCDEF" + QByteArray(6, '\xEE') + QByteArray(4, '\0'));

  EXPECT_TRUE(decoder.Stop()) << "strict: nothing a healthy PC would not send";
}

TEST_F(CliJtagTest, AFailedReadLeavesNoFileAndKeepsAnOlderOneWhole) {
  struct Case {
    const char* name;
    QStringList decoder_options;
    QStringList words;
    const char* first_missing;  // the address the message names
  };
  const Case cases[] = {
      // The first block comes, the second lies past the end of RAM.
      {"past the end of RAM", {}, {"read", "401FFF00", "200"}, "40200000"},
      {"every answer cut short",
       {"--jtag-stop-read-at", "100"},
       {"read", "C00D0000", "200"},
       "C00D0000"},
  };
  for (const Case& c : cases) {
    VirtualDecoderProcess decoder(c.decoder_options);
    ASSERT_TRUE(decoder.started()) << c.name;
    WriteBytes(Path("older.bin"), "an older file");
    for (const char* out : {"new.bin", "older.bin"}) {
      const CliRun run = Jtag(decoder, c.words + QStringList{Path(out)});
      EXPECT_EQ(run.exit_code, 1) << c.name << " " << out;
      EXPECT_TRUE(run.err.contains("Se ha producido un error en la dirección :")) << c.name;
      EXPECT_TRUE(run.err.contains(c.first_missing)) << c.name << "\n" << run.err.toStdString();
      EXPECT_FALSE(run.err.contains("éxito")) << c.name;
    }
    EXPECT_FALSE(QFile::exists(Path("new.bin"))) << c.name;
    EXPECT_EQ(ReadBytes(Path("older.bin")), "an older file") << c.name;
  }
  // Only the files above, no temporary file left behind.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files),
            QStringList({"AM29LV160DB.ini", "Atalaya.ini", "older.bin"}));
}

TEST_F(CliJtagTest, AFileThatCannotBeWrittenIsNamedWithTheReason) {
  VirtualDecoderProcess decoder({"--strict"});
  ASSERT_TRUE(decoder.started());
  const QString out = Path("no/such/folder/out.bin");
  const CliRun run = Jtag(decoder, {"read", "40000000", "4", out});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_TRUE(run.err.contains("No se ha podido guardar el archivo : " + out.toUtf8() + "\n"))
      << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("No such file or directory")) << run.err.toStdString();
  EXPECT_TRUE(decoder.Stop());
}

TEST_F(CliJtagTest, RefusalsAndFailuresEndWithTheirMessageAndExitStatus) {
  WriteBytes(Path("six.bin"), "ABCDEF");
  struct Case {
    const char* name;
    QStringList words;
    int exit_code;
    const char* message;
    bool port_opened;  // whether "Abriendo LPT1" is logged
  };
  const Case cases[] = {
      {"picture outside video memory",
       {"capture", Path("out.bmp"), "--address", "40000000"},
       1,
       "¡ Dirección o longitud incorrecta !",
       true},
      {"picture shorter than a frame",
       {"capture", Path("out.bmp"), "--length", "97FFC"},
       1,
       "¡ Dirección o longitud incorrecta !",
       true},
      {"RAM table outside RAM",
       {"channels", "--ram", Path("out.bin"), "--address", "7FE00000"},
       1,
       "¡ Dirección o longitud incorrecta !",
       true},
      {"flash tables outside their chip",
       {"channels", "--flash", Path("out.bin"), "--address", "40000000"},
       1,
       "¡ Dirección o longitud incorrecta !",
       true},
      {"chip erase at no chip's start",
       {"erase-chip", "60001000", "--yes"},
       1,
       "La dirección no es el inicio de ningún integrado de flash",
       false},
      {"an answer to failed blocks that is none",
       {"write", "7FE10000", Path("six.bin"), "--on-error", "maybe"},
       2,
       "--on-error necesita abort, ignore o retry:N: maybe",
       false},
      {"file below RAM",
       {"write", "00001000", Path("six.bin")},
       1,
       "¡ Dirección incorrecta !",
       true},
      {"file that is not there",
       {"write", "40000000", Path("missing.bin")},
       1,
       "No se ha podido leer el archivo",
       false},
      {"no decoder on the socket",
       {"id", "--lpt", "unix:/nonexistent/lpt.sock"},
       1,
       "No hay ningún decodificador escuchando en :",
       true},
      {"port text", {"id", "--lpt", "lpt1"}, 2, "puerto paralelo no válido: lpt1", false},
      {"address of nine digits",
       {"read", "400000000", "4", Path("out.bin")},
       2,
       "dirección no válida",
       false},
      {"address not hexadecimal",
       {"read", "4000000G", "4", Path("out.bin")},
       2,
       "dirección no válida",
       false},
      {"length of nothing",
       {"read", "40000000", "3", Path("out.bin")},
       2,
       "longitud no válida",
       false},
      {"length of seven digits",
       {"read", "40000000", "1000000", Path("out.bin")},
       2,
       "longitud no válida",
       false},
      {"read without its file", {"read", "40000000", "4"}, 2, "read necesita", false},
      {"both tables",
       {"channels", "--ram", "--flash", Path("out.bin")},
       2,
       "--ram o --flash",
       false},
      {"no table", {"channels", Path("out.bin")}, 2, "--ram o --flash", false},
      {"picture of another type", {"capture", Path("out.png")}, 2, ".bmp o .jpg", false},
      {"picture size", {"capture", Path("out.bmp"), "--size", "640x480"}, 2, "tamaño", false},
      {"unknown command", {"erase"}, 2, "orden desconocida: erase", false},
      {"unknown option", {"id", "--force"}, 2, "opción desconocida: --force", false},
  };
  for (const Case& c : cases) {
    VirtualDecoderProcess decoder({"--strict"});
    ASSERT_TRUE(decoder.started()) << c.name;
    const CliRun run = Jtag(decoder, c.words);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.name << "\n" << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(c.message)) << c.name << "\n" << run.err.toStdString();
    EXPECT_EQ(run.err.contains("Abriendo LPT1"), c.port_opened) << c.name;
    EXPECT_FALSE(run.err.contains("Recibiendo datos") || run.err.contains("Enviando archivo"))
        << c.name;
    if (c.exit_code == 2) {
      EXPECT_TRUE(run.err.contains("atalaya-cli jtag id")) << c.name << ": the usage follows";
    }
    EXPECT_FALSE(QFile::exists(Path("out.bin")) || QFile::exists(Path("out.bmp"))) << c.name;
    EXPECT_TRUE(decoder.Stop()) << c.name << ": strict, nothing a healthy PC would not send";
  }
}

TEST_F(CliJtagTest, ReceivesTheRamChannelTableAsAnImageForChannelsDump) {
  VirtualDecoderProcess decoder({"--strict", "--export", dir_.path()});
  ASSERT_TRUE(decoder.started());
  const CliRun run = Jtag(decoder, {"channels", "--ram", Path("ram-table.bin")});
  ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
  EXPECT_TRUE(decoder.Stop());

  // The 7600 bytes of 1000 channels and the byte past them, as the page hands them over: the
  // firmware keeps the records that follow the channel table's head in flash.
  const QByteArray image = ReadBytes(Path("ram-table.bin"));
  const QByteArray flash = ReadBytes(Path("flash.bin"));
  const qsizetype marker = flash.indexOf(QByteArray(kChannelMarker.data(), 3));
  ASSERT_GE(marker, static_cast<qsizetype>(kMarkerOffset1));
  const qsizetype table = marker - static_cast<qsizetype>(kMarkerOffset1);
  ASSERT_EQ(image.size(), 0x7601);
  EXPECT_EQ(image.left(0x7600), flash.mid(table + kTableHeadSize, 0x7600));
  EXPECT_EQ(image.back(), '\0');

  const CliRun from_ram = RunCli({"channels", "dump", "--ram", Path("ram-table.bin")});
  const CliRun from_flash = RunCli({"channels", "dump", Path("flash.bin")});
  ASSERT_EQ(from_ram.exit_code, 0) << from_ram.err.toStdString();
  ASSERT_EQ(from_flash.exit_code, 0) << from_flash.err.toStdString();
  EXPECT_TRUE(from_ram.out.contains("\tTVE 1\t"));
  EXPECT_EQ(WithoutSatellite(from_ram.out), WithoutSatellite(from_flash.out));
}

TEST_F(CliJtagTest, CapturesThePictureAsFrameConvertWritesIt) {
  VirtualDecoderProcess decoder({"--strict", "--export", dir_.path()});
  ASSERT_TRUE(decoder.started());
  const CliRun run = RunLongCli(Line(decoder, {"capture", Path("captured.jpg"), "--size", "704x576",
                                               "--format", "16:9", "--quality", "80"}));
  ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
  EXPECT_TRUE(decoder.Stop());
  const CliRun convert = RunCli({"frame", "convert", Path("frame.bin"), Path("converted.jpg"),
                                 "--size", "704x576", "--format", "16:9", "--quality", "80"});
  ASSERT_EQ(convert.exit_code, 0) << convert.err.toStdString();
  // Whatever the conversion says of the capture's length, both say it.
  EXPECT_EQ(run.err.contains("La captura tiene"), convert.err.contains("La captura tiene"));
  const QByteArray picture = ReadBytes(Path("captured.jpg"));
  EXPECT_GT(picture.size(), 1000);
  EXPECT_EQ(picture, ReadBytes(Path("converted.jpg")));
}

TEST_F(CliJtagTest, ReceivesTheFlashTablesAsAnImageForChannelsDump) {
  VirtualDecoderProcess decoder({"--strict", "--export", dir_.path()});
  ASSERT_TRUE(decoder.started());
  // The page's preset: the start of the chip with the channel list.
  const CliRun run = RunLongCli(Line(decoder, {"channels", "--flash", Path("list.bin")}));
  ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
  EXPECT_TRUE(decoder.Stop());
  const QByteArray flash = ReadBytes(Path("flash.bin"));
  EXPECT_EQ(ReadBytes(Path("list.bin")), flash.left(0x50000));
  for (const char* table : {"channels", "transponders"}) {
    const CliRun received = RunCli({"channels", "dump", Path("list.bin"), "--table", table});
    const CliRun exported = RunCli({"channels", "dump", Path("flash.bin"), "--table", table});
    ASSERT_EQ(received.exit_code, 0) << table << received.err.toStdString();
    EXPECT_FALSE(received.out.isEmpty()) << table;
    EXPECT_EQ(received.out, exported.out) << table;
  }
}

TEST_F(CliJtagTest, TheAreaAndEachCommandExplainThemselves) {
  struct Case {
    QStringList arguments;
    const char* usage;
    QStringList lists;
  };
  const Case cases[] = {
      {{"jtag", "--help"},
       "Uso: atalaya-cli jtag [OPCIONES] [ORDEN]",
       {"id", "read", "write", "capture", "channels"}},
      {{"jtag", "id", "--help"}, "Uso: atalaya-cli jtag id [OPCIONES]", {"--lpt PUERTO"}},
      {{"jtag", "read", "--help"},
       "Uso: atalaya-cli jtag read [OPCIONES] [DIRECCIÓN] [LONGITUD] [SALIDA]",
       {"--lpt PUERTO"}},
      {{"jtag", "write", "--help"},
       "Uso: atalaya-cli jtag write [OPCIONES] [DIRECCIÓN] [ARCHIVO]",
       {"--lpt PUERTO"}},
      {{"jtag", "capture", "--help"},
       "Uso: atalaya-cli jtag capture [OPCIONES] [SALIDA]",
       {"--address DIRECCIÓN", "--length LONGITUD", "--size ANCHOxALTO",
        "--format 4:3|16:9|original", "--quality N", "--lpt PUERTO"}},
      {{"jtag", "channels", "--help"},
       "Uso: atalaya-cli jtag channels [OPCIONES] [SALIDA]",
       {"--ram", "--flash", "--address DIRECCIÓN", "--length LONGITUD", "--lpt PUERTO"}},
  };
  for (const Case& c : cases) {
    const std::string name = c.arguments.join(' ').toStdString();
    const CliRun run = RunCli(c.arguments);
    EXPECT_EQ(run.exit_code, 0) << name;
    EXPECT_EQ(run.err, "") << name;
    const QString out = QString::fromUtf8(run.out);
    EXPECT_TRUE(out.contains(c.usage)) << name << "\n" << out.toStdString();
    for (const QString& listed : c.lists) {
      EXPECT_TRUE(out.contains(listed)) << name << ": " << listed.toStdString();
    }
  }
  const CliRun all = RunCli({"--help"});
  for (const char* line : {"atalaya-cli jtag id", "atalaya-cli jtag read", "atalaya-cli jtag write",
                           "atalaya-cli jtag capture", "atalaya-cli jtag channels --ram|--flash"}) {
    EXPECT_TRUE(all.out.contains(line)) << line;
  }
}

}  // namespace
}  // namespace atalaya

namespace atalaya {
namespace {

// EEPROM bytes written through the trap routine are the ones the service mode reads on the
// serial line, and the routine reads them back the same.
TEST_F(CliJtagTest, TheEepromWrittenThroughTheTrapReadsBackOverTheServiceMode) {
  VirtualDecoderProcess decoder({"--strict"});
  ASSERT_TRUE(decoder.started());
  ASSERT_TRUE(decoder.trap().startsWith("trap:")) << decoder.trap().toStdString();
  const QString trap = decoder.trap().mid(5);
  QByteArray eeprom(2048, '\0');
  for (int i = 0; i < eeprom.size(); ++i) eeprom[i] = static_cast<char>(i * 5 + 1);
  WriteBytes(Path("in.bin"), eeprom);
  const CliRun wrote = Jtag(decoder, {"eeprom-write", Path("in.bin"), "--offset", "100", "--length",
                                      "20", "--trap", trap});
  ASSERT_EQ(wrote.exit_code, 0) << wrote.err.toStdString();
  EXPECT_TRUE(wrote.err.contains("¡ Eeprom escrita con éxito !")) << wrote.err.toStdString();

  const CliRun read = RunCli({"eeprom", "read", "--port", decoder.device(), Path("serial.bin")});
  ASSERT_EQ(read.exit_code, 0) << read.err.toStdString();
  EXPECT_EQ(ReadBytes(Path("serial.bin")).mid(0x100, 0x20), eeprom.mid(0x100, 0x20));

  const CliRun back = Jtag(decoder, {"eeprom-read", Path("jtag.bin"), "--offset", "100", "--length",
                                     "20", "--trap", trap});
  ASSERT_EQ(back.exit_code, 0) << back.err.toStdString();
  EXPECT_EQ(ReadBytes(Path("jtag.bin")), eeprom.mid(0x100, 0x20));
  EXPECT_TRUE(decoder.Stop());
}

}  // namespace
}  // namespace atalaya

namespace atalaya {
namespace {

// The list chip's image sent back unchanged costs reads only; with one byte changed, only the
// block holding it is erased and programmed, and the decoder's chip then holds the change.
TEST_F(CliJtagTest, FlashListProgramsOnlyTheBlocksThatChanged) {
  // A short wait for the decoder's bytes: an idle line is polled that long before every request.
  WriteBytes(Path("Atalaya.ini"), "[TForm1]\r\nFlashIC0=AM29LV160DB\r\nWStartBits=64\r\n");
  VirtualDecoderProcess decoder({"--strict", "--export", dir_.path()});
  ASSERT_TRUE(decoder.started());
  const QString trap = decoder.trap().mid(5);
  // The chip's first two sections, where both tables are.
  QByteArray list = ReadBytes(Path("flash.bin")).left(0x20000);
  WriteBytes(Path("list.bin"), list);

  const CliRun unchanged =
      RunLongCli(Line(decoder, {"flash-list", Path("list.bin"), "--trap", trap}));
  ASSERT_EQ(unchanged.exit_code, 0) << unchanged.err.toStdString();
  EXPECT_FALSE(unchanged.err.contains("Borrando bloque")) << unchanged.err.toStdString();
  EXPECT_TRUE(unchanged.err.contains("¡ Datos enviados con éxito !"));

  // A letter of the first channel's name, in the table of section 0.
  const int name = list.indexOf("TVE 1");
  ASSERT_GT(name, 0);
  list[name + 4] = '2';
  WriteBytes(Path("list.bin"), list);
  const CliRun changed =
      RunLongCli(Line(decoder, {"flash-list", Path("list.bin"), "--trap", trap}));
  ASSERT_EQ(changed.exit_code, 0) << changed.err.toStdString();
  EXPECT_EQ(changed.err.count("Borrando bloque : "), 1) << changed.err.toStdString();
  EXPECT_TRUE(changed.err.contains("Verificación correcta !")) << changed.err.toStdString();
  ASSERT_TRUE(decoder.Stop());
  EXPECT_EQ(ReadBytes(Path("flash.bin")).left(list.size()), list);
}

}  // namespace
}  // namespace atalaya
