// atalaya-cli under the fault plans of the virtual decoder that the other command-line tests do
// not meet: the parallel-port faults of an upload, the JTAG faults of the CPU code and a read,
// and every fault of the trap routine under a flash write, an EEPROM write and a chip erase.
// Each run must end with its exit status and message, and the decoder's state folder must hold
// exactly what the run wrote.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "faults/decoder_files.h"
#include "support/case_name.h"
#include "support/cli_run.h"
#include "support/virtual_decoder_process.h"

namespace atalaya::faults {
namespace {

enum class Operation { kUpload, kId, kRead, kFlashWrite, kEepromWrite, kEraseByBlocks, kEraseOne };

struct CliFaultCase {
  const char* name;
  QStringList faults;
  Operation operation;
  QStringList options;  // added to the command line
  int exit_code;
  std::vector<QByteArray> said;  // on standard error, or standard output for the CPU code
  int taken = -1;                // upload: bytes the decoder took; −1: none announced
  FlashResult flash = FlashResult::kUntouched;
  bool eeprom_written = false;
};
// A failing case is shown by its name rather than as the bytes of its fields.
void PrintTo(const CliFaultCase& c, std::ostream* out) { *out << c.name; }

const QByteArray kComplete = "¡ Actualización completada con éxito !";
const QByteArray kReadDone = "¡ Firmware leído con éxito !";
const QByteArray kReadFailed = "Se ha producido un error en la dirección :";
const QByteArray kErrorAt = "Se ha producido un error en la dirección : ";
const QByteArray kTrapNotStarted = "Fallo en la inicialización de la rutina Trap";
const QByteArray kSti5512 = "Código de la CPU (IDCODE) : 5D406041\nTipo de CPU : STi5512\n";

QByteArray Stopped(int position) {
  return "hasta la posición " + QByteArray::number(position) + " de 3000.";
}

const QStringList kNoStart = {"--trap-no-start"};
const QStringList kHang = {"--trap-hang"};
const QStringList kEraseFails = {"--trap-erase-fails"};
const QStringList kBadBlock = {"--trap-bad-block", "60006004"};

// clang-format off
const CliFaultCase kCases[] = {
    // Negotiation failures are said; the bytes go in compatibility mode all the same.
    {"no negotiation", {"--lpt-no-negotiation"}, Operation::kUpload, {}, 0,
     {"Ha pasado el tiempo de espera en la fase 2 de negociación.", kComplete}, 3000},
    {"select high", {"--lpt-select-high"}, Operation::kUpload, {}, 0,
     {"Error en la fase 6 de negociación. Select High", kComplete}, 3000},
    {"ack stuck", {"--lpt-ack-stuck"}, Operation::kUpload, {}, 0,
     {"Error en la fase 6 de negociación. Ack Low", kComplete}, 3000},
    {"reverse data", {"--lpt-reverse-data"}, Operation::kUpload, {}, 0,
     {"Estado tras apertura y negociación: DA\n", kComplete}, 3000},
    {"busy from the start", {"--lpt-busy-after", "0"}, Operation::kUpload, {}, 1, {Stopped(0)}, 0},
    {"busy after 100", {"--lpt-busy-after", "100"}, Operation::kUpload, {}, 1, {Stopped(100)},
     100},
    {"byte 5 refused once", {"--lpt-nack-byte", "5"}, Operation::kUpload, {}, 0,
     {"Error en la posición 5.", kComplete}, 3000},
    {"PError stuck", {"--lpt-perror-stuck", "--lpt-nack-byte", "5"}, Operation::kUpload, {}, 1,
     {"Error en la recuperación de un error anterior.", Stopped(5)}, 5},
    // The refusals, here with what the decoder kept.
    {"upload refused", {"--refuse-upload"}, Operation::kUpload, {}, 1,
     {"El decodificador no permite enviar ese archivo a esa dirección."}, -1},
    {"wrong final answer", {"--wrong-final-answer"}, Operation::kUpload, {}, 1,
     {"El decodificador informa que la actualización ha sido erronea."}, 3000},

    // The CPU code (on standard output) and a read, under the JTAG faults.
    {"TDO stuck low, id", {"--jtag-tdo-stuck", "0"}, Operation::kId, {}, 1,
     {"Código de la CPU (IDCODE) : 00000000\n¡Código de CPU erroneo!"}},
    {"TDO stuck low, read", {"--jtag-tdo-stuck", "0"}, Operation::kRead, {}, 1, {kReadFailed}},
    {"TDO stuck high, read", {"--jtag-tdo-stuck", "1"}, Operation::kRead, {}, 1, {kReadFailed}},
    {"no acknowledge, id", {"--jtag-no-ack"}, Operation::kId, {}, 0, {kSti5512}},
    {"no acknowledge, read", {"--jtag-no-ack"}, Operation::kRead, {}, 1, {kReadFailed}},
    {"late acknowledge, id", {"--jtag-late-ack"}, Operation::kId, {}, 0, {kSti5512}},
    {"late acknowledge, read", {"--jtag-late-ack"}, Operation::kRead, {}, 0, {kReadDone}},
    {"blocks of 64, id", {"--jtag-blocks-of", "64"}, Operation::kId, {}, 0, {kSti5512}},
    {"blocks of 64, read", {"--jtag-blocks-of", "64"}, Operation::kRead, {}, 0, {kReadDone}},
    {"chatter, id", {"--jtag-chatter"}, Operation::kId, {}, 0, {kSti5512}},
    {"chatter, read", {"--jtag-chatter"}, Operation::kRead, {}, 1, {kReadFailed}},
    {"answers cut short, id", {"--jtag-stop-read-at", "100"}, Operation::kId, {}, 0, {kSti5512}},

    // The trap routine's faults. A routine that never starts does nothing, and says why.
    {"no start, flash write", kNoStart, Operation::kFlashWrite, {}, 1,
     {kTrapNotStarted, kErrorAt + "60005FF8"}},
    {"no start, EEPROM write", kNoStart, Operation::kEepromWrite, {}, 1, {kTrapNotStarted}},
    {"no start, erase by blocks", kNoStart, Operation::kEraseByBlocks, {}, 1, {kTrapNotStarted}},
    {"no start, erase in one command", kNoStart, Operation::kEraseOne, {}, 1, {kTrapNotStarted}},
    {"hang, flash write", kHang, Operation::kFlashWrite, {"--on-error", "abort"}, 1,
     {"Borrando bloque : 60004000", kErrorAt + "60005FF8"}},
    {"hang, EEPROM write", kHang, Operation::kEepromWrite, {}, 1,
     {"¡ Se produjo un error escribiendo en la eeprom !"}},
    {"hang, erase in one command", kHang, Operation::kEraseOne, {}, 1,
     {"Se produjo un error borrando el chip."}},
    {"erase fails, flash write", kEraseFails, Operation::kFlashWrite, {"--on-error", "abort"}, 1,
     {kErrorAt + "60005FF8"}, -1, FlashResult::kProgrammedOver},
    // The erase is not read back: nothing tells it changed nothing.
    {"erase fails, erase by blocks", kEraseFails, Operation::kEraseByBlocks, {}, 0,
     {"Borrando bloque : 601F0000"}},
    {"erase fails, erase in one command", kEraseFails, Operation::kEraseOne, {}, 0,
     {"Borrando chip : 60000000"}},
    {"erase fails, EEPROM write", kEraseFails, Operation::kEepromWrite, {}, 0,
     {"¡ Eeprom escrita con éxito !"}, -1, FlashResult::kUntouched, true},
    {"bad block, abort", kBadBlock, Operation::kFlashWrite, {"--on-error", "abort"}, 1,
     {kErrorAt + "60006000"}, -1, FlashResult::kSpoiled},
    {"bad block, ignore", kBadBlock, Operation::kFlashWrite, {"--on-error", "ignore"}, 1,
     {"estos bloques se omitieron tras un error y no tienen lo enviado : 60006000"}, -1,
     FlashResult::kSpoiled},
    {"bad block once, retry", {"--trap-bad-block-once", "60006004"}, Operation::kFlashWrite,
     {"--on-error", "retry:1"}, 0, {"¡ Datos enviados con éxito !"}, -1, FlashResult::kLanded},
};
// clang-format on

class CliFaultTest : public ::testing::TestWithParam<CliFaultCase> {
 protected:
  void SetUp() override {
    WriteBytes(Path("Atalaya.ini"), kFaultSettings);
    const QString shipped = QFileInfo(ATALAYA_CLI_PATH).absolutePath() + "/INIs/AM29LV160DB.ini";
    ASSERT_TRUE(QFile::copy(shipped, Path("AM29LV160DB.ini"))) << shipped.toStdString();
  }
  QString Path(const QString& name) const { return dir_.path() + "/" + name; }

  // The command line of `operation`, on the decoder's ports.
  QStringList Line(Operation operation, const VirtualDecoderProcess& decoder) const {
    const QStringList trap = {"--trap", decoder.trap().mid(5)};
    switch (operation) {
      case Operation::kUpload:
        return {"firmware", "upload", "--port", decoder.device(), Path("firmware.bin")};
      case Operation::kId:
        return {"jtag", "id"};
      case Operation::kRead:
        return {"jtag", "read", "C00D0000", "200", Path("received.bin")};
      case Operation::kFlashWrite:
        return QStringList{"jtag", "write", "60005FF8", Path("small.bin")} + trap;
      case Operation::kEepromWrite:
        return QStringList{"jtag",     "eeprom-write", Path("eeprom.bin"),
                           "--offset", "100",          "--length",
                           "10"} +
               trap;
      case Operation::kEraseByBlocks:
        return QStringList{"jtag", "erase-chip", "60000000", "--by-blocks", "--yes"} + trap;
      case Operation::kEraseOne:
        return QStringList{"jtag", "erase-chip", "60000000", "--one-command", "--yes"} + trap;
    }
    return {};
  }

  QTemporaryDir dir_;
};

TEST_P(CliFaultTest, EndsWithItsStatusAndMessageAndWritesOnlyWhatLanded) {
  const CliFaultCase& c = GetParam();
  const QByteArray firmware = UploadFile(3000);
  WriteBytes(Path("firmware.bin"), firmware);
  WriteBytes(Path("small.bin"), kFlashSendFile);
  QByteArray eeprom(2048, '\xFF');
  eeprom.replace(kEepromWriteOffset, 16, EepromRow());
  WriteBytes(Path("eeprom.bin"), eeprom);

  VirtualDecoderProcess decoder(c.faults + QStringList{"--state", Path("state")});
  ASSERT_TRUE(decoder.started());
  const DecoderFiles before = DecoderFiles::Read(Path("state"));
  ASSERT_TRUE(before.complete());

  // A routine that never finishes an EEPROM write is polled 7500 times over the socket, which
  // takes a minute on a busy machine.
  const CliRun run =
      RunCli(Line(c.operation, decoder) +
                 QStringList{"--lpt", decoder.lpt(), "--data-dir", dir_.path()} + c.options,
             300000);
  const QByteArray& said = c.operation == Operation::kId ? run.out : run.err;
  EXPECT_EQ(run.exit_code, c.exit_code) << run.err.toStdString();
  for (const QByteArray& text : c.said) {
    EXPECT_TRUE(said.contains(text)) << text.toStdString() << "\n" << said.toStdString();
  }
  if (c.exit_code != 0) {
    EXPECT_FALSE(run.err.contains("éxito")) << run.err.toStdString();
  }
  if (c.operation == Operation::kRead) {
    EXPECT_EQ(QFile::exists(Path("received.bin")), c.exit_code == 0);
  }

  ASSERT_TRUE(decoder.Stop());
  const DecoderFiles after = DecoderFiles::Read(Path("state"));
  // An upload changes the firmware chip only; a trap operation the EEPROM or the list chip.
  DecoderFiles uploaded = before;
  uploaded.firmware_chip = ChipAfterUpload(before.firmware_chip, firmware, c.taken);
  EXPECT_EQ(TrapOperationDifferences(uploaded, after, c.eeprom_written, c.flash), "");
}

INSTANTIATE_TEST_SUITE_P(EveryPlan, CliFaultTest, ::testing::ValuesIn(kCases),
                         CaseName<CliFaultCase>);

}  // namespace
}  // namespace atalaya::faults
