// The page "Firmware (Paralelo+Serie)": its controls and settings, and uploads through the real
// window to the virtual decoder program, the bytes going on a worker thread.
#include "gui/lpt/firmware_page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "gui/main/main_window.h"
#include "gui/shell/page_lock.h"
#include "support/virtual_decoder_process.h"
#include "test_support.h"

namespace atalaya {
namespace {

const char kComplete[] = "¡ Actualización completada con éxito !";

class FirmwarePageTest : public ::testing::Test {
 protected:
  std::unique_ptr<MainWindow> Open(const QString& port = {}, const QString& lpt = {}) {
    auto window = std::make_unique<MainWindow>(
        MainWindowOptions{data_.folder(), {}, port.toStdString(), lpt.toStdString()}, &user_);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
  }
  bool PagesLocked(MainWindow& window) {
    return IsPageLocked(window.findChild<QWidget*>("TabSheet3"));
  }

  DataFolder data_;
  RecordingOperator user_;
};

TEST_F(FirmwarePageTest, PickingAnAddressSetsItsCommandAndPhases) {
  auto window = Open();
  FirmwarePage* page = window->firmware_page();
  QComboBox* address = page->address_list();
  EXPECT_EQ(address->count(), 4);
  EXPECT_EQ(address->currentText(), "7FE00000");
  EXPECT_FALSE(address->isEditable());
  // The user's choice of command and phases stays until another address is picked.
  page->command_choice(1)->click();
  page->phases_check()->click();
  EXPECT_FALSE(window->settings().fase1y2);
  EXPECT_TRUE(window->settings().firm_comando2);

  struct Case {
    Qt::Key key;
    const char* address;
    int command;
    bool phases;
  };
  const Case cases[] = {{Qt::Key_Down, "7FF60000", 2, false},
                        {Qt::Key_Down, "FFF90000", 2, false},
                        {Qt::Key_Down, "FFF82000", 1, false},
                        {Qt::Key_Home, "7FE00000", 0, true}};
  address->setFocus();
  for (const Case& c : cases) {
    QTest::keyClick(address, c.key);
    EXPECT_EQ(address->currentText(), c.address);
    for (int command = 0; command < 3; ++command) {
      EXPECT_EQ(page->command_choice(command)->isChecked(), command == c.command) << c.address;
    }
    EXPECT_EQ(page->phases_check()->isChecked(), c.phases) << c.address;
    const UploadOptions saved = UploadOptionsOf(window->settings());
    EXPECT_EQ(saved.address, c.address);
    EXPECT_EQ(saved.command, c.command);
    EXPECT_EQ(saved.phases, c.phases);
  }
  page->progress_check()->click();
  page->flash_table_choice()->click();
  EXPECT_FALSE(window->settings().progreso);
  EXPECT_TRUE(window->settings().usar_ps_flash);
  EXPECT_FALSE(window->settings().usar_ps_archivo);
}

TEST_F(FirmwarePageTest, TheSettingsFileChoosesWhatThePageShows) {
  data_.Write("Atalaya.ini",
              "[TForm1]\r\nFirmDireccion=3\r\nFirmComando1=0\r\nFirmComando3=1\r\nFase1y2=0\r\n"
              "Progreso=0\r\nUsar-firm-p+s-flash=1\r\nUsar-firm-p+s-archivo=0\r\n");
  auto window = Open();
  FirmwarePage* page = window->firmware_page();
  // Shown as stored, not as the address's preset would have it.
  EXPECT_EQ(page->address_list()->currentText(), "FFF82000");
  EXPECT_TRUE(page->command_choice(2)->isChecked());
  EXPECT_FALSE(page->phases_check()->isChecked());
  EXPECT_FALSE(page->progress_check()->isChecked());
  EXPECT_TRUE(page->flash_table_choice()->isChecked());
  // Without a flash list loaded there is nothing to send, and nothing is sent.
  page->send_button()->click();
  EXPECT_EQ(user_.errors, std::vector<std::string>{"¡ No hay ninguna lista de canales cargada !"});
  EXPECT_FALSE(PagesLocked(*window));
}

TEST_F(FirmwarePageTest, EnviarUploadsAFileWhileTheWindowStaysAlive) {
  data_.Write("Atalaya.ini",
              "[TForm1]\r\nRetardoComienzo=200\r\nRetardoVerificacion=200\r\n"
              "RetardoApertura1=50\r\nRetardoApertura2=50\r\n");
  QByteArray firmware(30000, '\0');
  for (int i = 0; i < firmware.size(); ++i) firmware[i] = static_cast<char>(i * 7 + (i >> 8));
  data_.Write("firmware.bin", firmware);
  VirtualDecoderProcess decoder({"--strict", "--export", data_.path()});
  ASSERT_TRUE(decoder.started());
  auto window = Open(decoder.device(), decoder.lpt());
  FirmwarePage* page = window->firmware_page();
  QTest::keyClick(page->address_list(), Qt::Key_End);  // FFF82000: PL, no phases

  DialogAnswer dialog;
  AnswerNextDialog(dialog, data_.path() + "/firmware.bin");
  page->send_button()->click();
  EXPECT_EQ(dialog.filters, (QStringList{"Archivo Binario (BIN, RCU o RCS) (*.bin *.rcu *.rcs)",
                                         "Todos los archivos (*.*) (*.*)"}));
  EXPECT_TRUE(PagesLocked(*window));
  // The window keeps painting while the bytes go: the progress bar moves under the event loop.
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->progress()->value() > 0; }, 30000));
  EXPECT_TRUE(PagesLocked(*window));
  // Closing now would leave the port held: the window stays.
  window->close();
  EXPECT_TRUE(window->isVisible());
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !user_.information.empty() || !user_.errors.empty(); }, 60000));
  EXPECT_EQ(user_.information, std::vector<std::string>{kComplete});
  EXPECT_TRUE(user_.errors.empty());
  EXPECT_FALSE(PagesLocked(*window));
  const QString log = page->log()->toPlainText();
  EXPECT_TRUE(log.contains("Estado tras apertura y negociación: DNA")) << log.toStdString();
  EXPECT_TRUE(log.contains("%PL?")) << log.toStdString();

  // With phases 1 and 2 the decoder's own line comes while the bytes are still going; it waits
  // for the upload to be ready for it.
  user_.information.clear();
  QTest::keyClick(page->address_list(), Qt::Key_Home);  // 7FE00000: SL, phases 1 and 2
  ASSERT_TRUE(page->phases_check()->isChecked());
  AnswerNextDialog(dialog, data_.path() + "/firmware.bin");
  page->send_button()->click();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !user_.information.empty() || !user_.errors.empty(); }, 60000));
  EXPECT_EQ(user_.information, std::vector<std::string>{kComplete});
  EXPECT_TRUE(page->log()->toPlainText().contains("$.SL\n%DL?"))
      << page->log()->toPlainText().toStdString();

  user_.information.clear();
  page->check_button()->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !user_.information.empty(); }, 20000));
  EXPECT_EQ(
      user_.information,
      std::vector<std::string>{"El puerto paralelo del decodificador está en perfecto estado."});

  ASSERT_TRUE(decoder.Stop());
  EXPECT_EQ(data_.Read("boot.bin").mid(0x2000, firmware.size()), firmware);
}

}  // namespace
}  // namespace atalaya
