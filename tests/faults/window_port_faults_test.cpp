// Every fault plan of the virtual decoder's parallel-port side, through the real window: the
// firmware upload under each parallel-port fault and each refusal of the serial side, the CPU
// code and a receive under each JTAG fault, and the trap routine's operations (a flash send to
// the list chip, an EEPROM write, a chip erase) under each of its faults. Each operation must
// end with its messages, give the pages back, and leave in the decoder's state folder exactly
// what it wrote: nothing where nothing was to be written, the damage of a bad block confined to
// that block.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cctype>
#include <deque>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "decoder_files.h"
#include "gui/jtag/jtag_page.h"
#include "gui/lpt/firmware_page.h"
#include "gui/main/main_window.h"
#include "gui/shell/page_lock.h"
#include "gui/test_support.h"
#include "support/case_name.h"
#include "support/cli_run.h"
#include "support/virtual_decoder_process.h"

namespace atalaya::faults {
namespace {

// The longest operation here, an EEPROM write whose routine never answers, reads the command
// word 7500 times; on a loaded machine that takes well under this.
constexpr int kOperationWaitMs = 180000;

const std::string kUploadComplete = "¡ Actualización completada con éxito !";
const std::string kReadDone = "¡ Firmware leído con éxito !";
const std::string kDataSent = "¡ Datos enviados con éxito !";
const std::string kErrorAt = "Se ha producido un error en la dirección : ";
const std::string kTrapNotStarted = "Fallo en la inicialización de la rutina Trap";

std::string Stopped(int position) {
  return "El envío se ha detenido sin completarse; el decodificador ha recibido los bytes hasta "
         "la posición " +
         std::to_string(position) + " de 3000.";
}

// Each message as it should start: some end with a socket's path or an address.
void ExpectMessages(const std::vector<std::string>& actual,
                    const std::vector<std::string>& beginnings, const char* kind) {
  ASSERT_EQ(actual.size(), beginnings.size()) << kind << ": " << ::testing::PrintToString(actual);
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_TRUE(actual[i].starts_with(beginnings[i])) << kind << ": " << actual[i];
  }
}

// The window on the serial line, the parallel port and the trap routine of a virtual decoder
// program that keeps its state in a folder.
class PortFaultWindow {
 public:
  explicit PortFaultWindow(const QStringList& faults) {
    data_.Write("Atalaya.ini", kFaultSettings);
    const QString shipped = QCoreApplication::applicationDirPath() + "/INIs/AM29LV160DB.ini";
    if (!QFile::copy(shipped, Path("AM29LV160DB.ini"))) return;
    QDir().mkpath(Path("export"));
    decoder_ = std::make_unique<VirtualDecoderProcess>(
        faults + QStringList{"--state", Path("state"), "--export", Path("export")});
    if (!decoder_->started()) return;
    before_ = DecoderFiles::Read(Path("state"));
    window_ = std::make_unique<MainWindow>(MainWindowOptions{data_.folder(),
                                                             {},
                                                             decoder_->device().toStdString(),
                                                             decoder_->lpt().toStdString(),
                                                             decoder_->trap().mid(5).toStdString()},
                                           &user_);
    window_->show();
    if (!QTest::qWaitForWindowExposed(window_.get())) window_.reset();
  }

  bool ready() const { return window_ && before_.complete(); }
  MainWindow& window() { return *window_; }
  JtagPage& jtag() { return *window_->jtag_page(); }
  RecordingOperator& user() { return user_; }
  VirtualDecoderProcess& decoder() { return *decoder_; }
  QString Path(const QString& name) const { return data_.path() + "/" + name; }
  const DecoderFiles& before() const { return before_; }

  bool AnyPageLocked() const {
    for (const char* sheet : {"TabSheet1", "TabSheet2", "TabSheet3"}) {
      if (IsPageLocked(window_->findChild<QWidget*>(sheet))) return true;
    }
    return false;
  }

  // Presses `button`, which must lock the pages, and waits until they are given back.
  void Run(QPushButton* button) {
    button->click();
    ASSERT_TRUE(AnyPageLocked()) << "the operation did not start";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !AnyPageLocked(); }, kOperationWaitMs))
        << "the pages are still locked";
  }

  // What the decoder holds once it has stopped, which saves everything.
  DecoderFiles FilesAfterStop() {
    EXPECT_TRUE(decoder_->Stop());
    return DecoderFiles::Read(Path("state"));
  }

 private:
  DataFolder data_;
  RecordingOperator user_;
  std::unique_ptr<VirtualDecoderProcess> decoder_;
  std::unique_ptr<MainWindow> window_;
  DecoderFiles before_;
};

// --- The firmware upload ------------------------------------------------------------------

// The bytes taken before the port went away depend on how many register accesses the steps
// before them made: some, not all.
constexpr int kSomeBytes = -2;

struct UploadCase {
  const char* name;
  QStringList faults;
  int taken;  // bytes the decoder took; −1: the announcement was refused; kSomeBytes: some
  std::vector<std::string> errors;
  std::vector<std::string> information;
};
// A failing case is shown by its name rather than as the bytes of its fields.
void PrintTo(const UploadCase& c, std::ostream* out) { *out << c.name; }

const std::string kPhase2 = "Ha pasado el tiempo de espera en la fase 2 de negociación.";
const std::string kAckLow = "Error en la fase 6 de negociación. Ack Low";
const std::string kSelectHigh = "Error en la fase 6 de negociación. Select High";

// clang-format off
const UploadCase kUploadCases[] = {
    // A negotiation that fails is said, at the opening and at the closing, and the bytes go
    // in compatibility mode all the same.
    {"no negotiation", {"--lpt-no-negotiation"}, 3000, {kPhase2, kPhase2}, {kUploadComplete}},
    {"select high", {"--lpt-select-high"}, 3000, {kSelectHigh, kSelectHigh}, {kUploadComplete}},
    {"ack stuck", {"--lpt-ack-stuck"}, 3000, {kAckLow, kAckLow}, {kUploadComplete}},
    // Reverse data is a link state, not a failure.
    {"reverse data", {"--lpt-reverse-data"}, 3000, {}, {kUploadComplete}},
    // Busy for good: 100 errors at the same byte, then no query.
    {"busy from the start", {"--lpt-busy-after", "0"}, 0, {Stopped(0)}, {}},
    {"busy after 100", {"--lpt-busy-after", "100"}, 100, {Stopped(100)}, {}},
    // One byte refused is sent again.
    {"byte 5 refused once", {"--lpt-nack-byte", "5"}, 3000, {}, {kUploadComplete}},
    {"byte 0 refused always", {"--lpt-nack-byte", "0", "--lpt-nack-always"}, 0, {Stopped(0)}, {}},
    // The recovery after a refused byte never ends: the transfer stops there.
    {"PError stuck", {"--lpt-perror-stuck", "--lpt-nack-byte", "5"}, 5, {Stopped(5)}, {}},
    // PError stuck alone needs no recovery.
    {"PError stuck alone", {"--lpt-perror-stuck"}, 3000, {}, {kUploadComplete}},
    {"socket closed", {"--lpt-close-after", "300"}, kSomeBytes,
     {"Se ha perdido la conexión con el puerto paralelo (¿se ha desconectado el cable o se ha "
      "detenido el decodificador?). Puerto : unix:"}, {}},
    {"upload refused", {"--refuse-upload"}, -1,
     {"El decodificador no permite enviar ese archivo a esa dirección."}, {}},
    {"wrong final answer", {"--wrong-final-answer"}, 3000,
     {"El decodificador informa que la actualización ha sido erronea."}, {}},
};
// clang-format on

class WindowUploadFaultTest : public ::testing::TestWithParam<UploadCase> {};

TEST_P(WindowUploadFaultTest, EndsWithItsMessagesAndTheChipHoldsWhatArrived) {
  const UploadCase& c = GetParam();
  PortFaultWindow f(c.faults);
  ASSERT_TRUE(f.ready());
  const QByteArray file = UploadFile(3000);
  WriteBytes(f.Path("firmware.bin"), file);
  FirmwarePage* page = f.window().firmware_page();
  QTest::keyClick(page->address_list(), Qt::Key_Home);  // 7FE00000: SL, phases 1 and 2
  DialogAnswer dialog;
  AnswerNextDialog(dialog, f.Path("firmware.bin"));
  f.Run(page->send_button());

  ExpectMessages(f.user().errors, c.errors, "errors");
  EXPECT_EQ(f.user().information, c.information);
  // The announcement's block is erased and holds the bytes that arrived; nothing else changed.
  const DecoderFiles after = f.FilesAfterStop();
  int taken = c.taken;
  if (taken == kSomeBytes) {
    taken = BytesLanded(after.firmware_chip, file);
    EXPECT_GT(taken, 0);
    EXPECT_LT(taken, file.size());
  }
  DecoderFiles expected = f.before();
  expected.firmware_chip = ChipAfterUpload(expected.firmware_chip, file, taken);
  EXPECT_EQ(Differences(expected, after), "");
}

INSTANTIATE_TEST_SUITE_P(EveryPlan, WindowUploadFaultTest, ::testing::ValuesIn(kUploadCases),
                         CaseName<UploadCase>);

// --- The JTAG cable: the CPU code and a receive -------------------------------------------

struct JtagCase {
  const char* name;
  QStringList faults;
  const char* idcode;
  const char* cpu;  // how the line after the code starts
  bool received;    // whether the receive brings the bytes
};
void PrintTo(const JtagCase& c, std::ostream* out) { *out << c.name; }

const char kNoCpu[] = "¡Código de CPU erroneo!  Comprueba que el decodificador esté encendido";
const char kSti5512[] = "Tipo de CPU : STi5512";

// clang-format off
const JtagCase kJtagCases[] = {
    // A line stuck low reads as all zeros, which no CPU answers.
    {"TDO stuck low", {"--jtag-tdo-stuck", "0"}, "00000000", kNoCpu, false},
    {"TDO stuck high", {"--jtag-tdo-stuck", "1"}, "FFFFFFFF", kNoCpu, false},
    // The code is shifted out of the TAP; the link's bytes need the acknowledges.
    {"no acknowledge", {"--jtag-no-ack"}, "5D406041", kSti5512, false},
    {"late acknowledge", {"--jtag-late-ack"}, "5D406041", kSti5512, true},
    {"blocks of 64", {"--jtag-blocks-of", "64"}, "5D406041", kSti5512, true},
    // A decoder that talks unasked is not asked anything.
    {"chatter", {"--jtag-chatter"}, "5D406041", kSti5512, false},
    {"answers cut short", {"--jtag-stop-read-at", "100"}, "5D406041", kSti5512, false},
    {"STi5510", {"--jtag-cpu", "5510"}, "2D4CD041", "Tipo de CPU : STi5510", true},
    {"unknown CPU", {"--jtag-cpu", "unknown"}, "1D45A041", "¡Código de CPU desconocido!", true},
};
// clang-format on

class WindowJtagFaultTest : public ::testing::TestWithParam<JtagCase> {};

TEST_P(WindowJtagFaultTest, TheCpuCodeAndAReceiveSayWhatCameAndWriteNothing) {
  const JtagCase& c = GetParam();
  PortFaultWindow f(c.faults);
  ASSERT_TRUE(f.ready());
  JtagPage& page = f.jtag();

  f.Run(page.cpu_button());
  const QStringList log = page.log()->toPlainText().split('\n');
  const qsizetype code = log.indexOf(QString("Código de la CPU (IDCODE) : ") + c.idcode);
  ASSERT_GE(code, 0) << page.log()->toPlainText().toStdString();
  ASSERT_LT(code + 1, log.size());
  EXPECT_TRUE(log[code + 1].startsWith(QString::fromUtf8(c.cpu))) << log[code + 1].toStdString();
  EXPECT_TRUE(f.user().errors.empty());
  EXPECT_TRUE(f.user().information.empty());

  // 0x200 bytes of the frame buffer into a file.
  page.source_choice(JtagSource::kFile)->click();
  page.address_field()->setEditText("C00D0000");
  page.length_field()->setEditText("200");
  DialogAnswer dialog;
  AnswerNextDialog(dialog, f.Path("received.bin"));
  f.Run(page.receive_button());
  if (c.received) {
    EXPECT_EQ(f.user().information, std::vector<std::string>{kReadDone});
    EXPECT_TRUE(f.user().errors.empty());
    EXPECT_EQ(ReadBytes(f.Path("received.bin")), ReadBytes(f.Path("export/frame.bin")).left(0x200));
  } else {
    // The first block did not come. (The message may space the address apart.)
    ASSERT_EQ(f.user().errors.size(), 1u);
    EXPECT_TRUE(f.user().errors[0].starts_with("Se ha producido un error en la dirección :"))
        << f.user().errors[0];
    EXPECT_TRUE(f.user().errors[0].ends_with(" C00D0000")) << f.user().errors[0];
    EXPECT_TRUE(f.user().information.empty());
    EXPECT_FALSE(QFile::exists(f.Path("received.bin")));
  }
  EXPECT_EQ(Differences(f.before(), f.FilesAfterStop()), "");
}

INSTANTIATE_TEST_SUITE_P(EveryPlan, WindowJtagFaultTest, ::testing::ValuesIn(kJtagCases),
                         CaseName<JtagCase>);

// --- The trap routine ---------------------------------------------------------------------

enum class TrapOperation { kFlashSend, kEepromWrite, kEraseByBlocks, kEraseOneCommand };

struct TrapCase {
  const char* name;
  QStringList faults;
  TrapOperation operation;
  std::deque<FailureChoice> answers;  // to the questions after failed blocks
  int failed_blocks;                  // how many times the user is asked about one
  std::vector<std::string> errors;
  std::vector<std::string> information;
  FlashResult flash;    // what a flash send left in the list chip
  bool eeprom_written;  // whether the EEPROM row landed
};
void PrintTo(const TrapCase& c, std::ostream* out) { *out << c.name; }

const QStringList kNoStart = {"--trap-no-start"};
const QStringList kHang = {"--trap-hang"};
const QStringList kEraseFails = {"--trap-erase-fails"};
const QStringList kBadBlock = {"--trap-bad-block", "60006004"};
const QStringList kBadBlockOnce = {"--trap-bad-block-once", "60006004"};
using Choices = std::deque<FailureChoice>;
constexpr FailureChoice kAbort = FailureChoice::kAbort;

// clang-format off
const TrapCase kTrapCases[] = {
    // A routine that never starts: nothing is done, and the user is told; the flash send also
    // says where it stopped.
    {"no start, flash send", kNoStart, TrapOperation::kFlashSend, {}, 0,
     {kTrapNotStarted, kErrorAt + "60005FF8"}, {}, FlashResult::kUntouched, false},
    {"no start, EEPROM write", kNoStart, TrapOperation::kEepromWrite, {}, 0, {kTrapNotStarted}, {},
     FlashResult::kUntouched, false},
    {"no start, erase by blocks", kNoStart, TrapOperation::kEraseByBlocks, {}, 0,
     {kTrapNotStarted}, {}, FlashResult::kUntouched, false},
    {"no start, erase in one command", kNoStart, TrapOperation::kEraseOneCommand, {}, 0,
     {kTrapNotStarted}, {}, FlashResult::kUntouched, false},
    // A routine that never finishes a command: nothing is carried out, each failure is said.
    {"hang, flash send", kHang, TrapOperation::kFlashSend, {kAbort}, 1,
     {kErrorAt + "60005FF8"}, {}, FlashResult::kUntouched, false},
    {"hang, EEPROM write", kHang, TrapOperation::kEepromWrite, {}, 0,
     {"¡ Se produjo un error escribiendo en la eeprom !"}, {}, FlashResult::kUntouched, false},
    {"hang, erase in one command", kHang, TrapOperation::kEraseOneCommand, {}, 0,
     {"Se produjo un error borrando el chip."}, {}, FlashResult::kUntouched, false},
    // Erases that change nothing: the first block, programmed over what it held, does not
    // verify, and the send stops there.
    {"erase fails, flash send", kEraseFails, TrapOperation::kFlashSend, {kAbort}, 1,
     {kErrorAt + "60005FF8"}, {}, FlashResult::kProgrammedOver, false},
    // The erase itself is not read back: nothing says it did not happen.
    {"erase fails, erase by blocks", kEraseFails, TrapOperation::kEraseByBlocks, {}, 0, {}, {},
     FlashResult::kUntouched, false},
    {"erase fails, erase in one command", kEraseFails, TrapOperation::kEraseOneCommand, {}, 0,
     {}, {}, FlashResult::kUntouched, false},
    {"erase fails, EEPROM write", kEraseFails, TrapOperation::kEepromWrite, {}, 0, {},
     {"¡ Eeprom escrita con éxito !"}, FlashResult::kUntouched, true},
    // A block that does not verify: the first block is whole, the damage stays in the second.
    {"bad block, abort", kBadBlock, TrapOperation::kFlashSend, {kAbort}, 1,
     {kErrorAt + "60006000"}, {}, FlashResult::kSpoiled, false},
    {"bad block, ignore", kBadBlock, TrapOperation::kFlashSend, {FailureChoice::kIgnore}, 1,
     {"Los datos se han enviado, pero estos bloques se omitieron tras un error y no tienen lo "
      "enviado : 60006000"}, {}, FlashResult::kSpoiled, false},
    {"bad block once, retry", kBadBlockOnce, TrapOperation::kFlashSend, {FailureChoice::kRetry},
     1, {}, {kDataSent}, FlashResult::kLanded, false},
};
// clang-format on

class WindowTrapFaultTest : public ::testing::TestWithParam<TrapCase> {};

TEST_P(WindowTrapFaultTest, EndsWithItsMessagesAndWritesOnlyWhatLanded) {
  const TrapCase& c = GetParam();
  PortFaultWindow f(c.faults);
  ASSERT_TRUE(f.ready());
  JtagPage& page = f.jtag();
  RecordingOperator& user = f.user();
  user.failure_answers = c.answers;
  int warnings = 0;  // the chip erase's question
  switch (c.operation) {
    case TrapOperation::kFlashSend: {
      WriteBytes(f.Path("small.bin"), kFlashSendFile);
      page.source_choice(JtagSource::kFile)->click();
      page.address_field()->setEditText("60005FF8");
      DialogAnswer dialog;
      AnswerNextDialog(dialog, f.Path("small.bin"));
      f.Run(page.send_button());
      break;
    }
    case TrapOperation::kEepromWrite: {
      f.window().image().FillFF();
      const QByteArray row = EepromRow();
      f.window().image().LoadBytes(reinterpret_cast<const uint8_t*>(row.constData()),
                                   kEepromWriteOffset, static_cast<size_t>(row.size()));
      page.source_choice(JtagSource::kEeprom)->click();
      page.address_field()->setEditText("00000100");
      page.length_field()->setEditText("10");
      f.Run(page.send_button());
      break;
    }
    case TrapOperation::kEraseByBlocks:
    case TrapOperation::kEraseOneCommand:
      page.findChild<QRadioButton*>(
              c.operation == TrapOperation::kEraseByBlocks ? "EraseByBlocks" : "EraseOneCommand")
          ->setChecked(true);
      page.address_field()->setEditText("60000000");
      user.ok_answers = {true};
      warnings = 1;
      f.Run(page.erase_button());
      break;
  }

  ExpectMessages(user.errors, c.errors, "errors");
  EXPECT_EQ(user.information, c.information);
  EXPECT_EQ(user.questions.size(), static_cast<size_t>(warnings + c.failed_blocks))
      << ::testing::PrintToString(user.questions);

  const DecoderFiles after = f.FilesAfterStop();
  EXPECT_EQ(TrapOperationDifferences(f.before(), after, c.eeprom_written, c.flash), "");
}

INSTANTIATE_TEST_SUITE_P(EveryPlan, WindowTrapFaultTest, ::testing::ValuesIn(kTrapCases),
                         CaseName<TrapCase>);

}  // namespace
}  // namespace atalaya::faults
