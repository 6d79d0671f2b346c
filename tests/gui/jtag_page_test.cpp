// The page "Firmware (JTag)": its fields and presets, and operations through the real window to
// the virtual decoder program over its parallel-port socket.
#include "gui/jtag/jtag_page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "gui/channels/channels_page.h"
#include "gui/eeprom/eeprom_page.h"
#include "gui/image/picture_page.h"
#include "gui/lpt/firmware_page.h"
#include "gui/main/main_window.h"
#include "gui/shell/page_lock.h"
#include "support/virtual_decoder_process.h"
#include "test_support.h"

namespace atalaya {
namespace {

class JtagPageTest : public ::testing::Test {
 protected:
  std::unique_ptr<MainWindow> Open(const QString& lpt = {}, const QString& trap = {}) {
    auto window = std::make_unique<MainWindow>(
        MainWindowOptions{data_.folder(), {}, {}, lpt.toStdString(), trap.toStdString()}, &user_);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
  }
  // The chips' layouts, which the flash operations need, from the shipped flash type: the one
  // the virtual decoder's chips have.
  void UseShippedFlashType() {
    data_.Write("Atalaya.ini", "[TForm1]\r\nFlashIC0=AM29LV160DB\r\n");
    const QString shipped = QCoreApplication::applicationDirPath() + "/INIs/AM29LV160DB.ini";
    ASSERT_TRUE(QFile::copy(shipped, data_.path() + "/AM29LV160DB.ini")) << shipped.toStdString();
  }
  // Presses `button` and waits for the operation's message and the pages to unlock.
  void RunAndWait(MainWindow& window, QPushButton* button) {
    user_.information.clear();
    user_.errors.clear();
    button->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !user_.information.empty() || !user_.errors.empty(); },
                                600000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Locked(window); }, 5000));
  }
  static bool Locked(MainWindow& window) {
    return IsPageLocked(window.findChild<QWidget*>("TabSheet2"));
  }
  // Types `text` over what `field` shows and leaves it with Tab. (Deleting first would empty the
  // field, which puts the first entry back at once.)
  static void TypeAndLeave(QComboBox* field, const QString& text) {
    field->lineEdit()->selectAll();
    QTest::keyClicks(field->lineEdit(), text);
    QTest::keyClick(field->lineEdit(), Qt::Key_Tab);
  }

  DataFolder data_;
  RecordingOperator user_;
};

TEST_F(JtagPageTest, FieldsFollowTheirRulesAndSourcesPresetThem) {
  auto window = Open();
  QApplication::setActiveWindow(window.get());
  window->pages()->setCurrentWidget(window->jtag_page());
  JtagPage* page = window->jtag_page();
  struct Case {
    QComboBox* field;
    const char* typed;
    const char* shown;
  };
  const Case cases[] = {{page->address_field(), "c00d0002", "C00D0000"},
                        {page->address_field(), "401289a2", "401289A0"},
                        {page->length_field(), "1234567", "080000"},
                        {page->length_field(), "7a3", "0007A0"}};
  for (const Case& c : cases) {
    c.field->setFocus();
    TypeAndLeave(c.field, c.typed);
    EXPECT_EQ(c.field->currentText(), c.shown) << c.typed;
  }
  EXPECT_EQ(window->settings().direc_jtag, "401289A0");
  EXPECT_EQ(window->settings().long_jtag, "0007A0");

  page->source_choice(JtagSource::kCapture)->click();
  EXPECT_EQ(page->address_field()->currentText(), "C00D0000");
  EXPECT_EQ(page->length_field()->currentText(), "98000");
  EXPECT_TRUE(window->settings().usar_jtag_imagen);
  page->source_choice(JtagSource::kFile)->click();  // leaves the fields as they are
  EXPECT_EQ(page->address_field()->currentText(), "C00D0000");
  EXPECT_TRUE(window->settings().usar_jtag_archivo);
  EXPECT_FALSE(window->settings().usar_jtag_imagen);
}

TEST_F(JtagPageTest, TheCpuCodeAndAFileReceiveGoThroughTheWindow) {
  VirtualDecoderProcess decoder({"--strict", "--export", data_.path()});
  ASSERT_TRUE(decoder.started());
  auto window = Open(decoder.lpt());
  JtagPage* page = window->jtag_page();

  page->cpu_button()->click();
  EXPECT_TRUE(Locked(*window));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Locked(*window); }, 30000));
  const QString log = page->log()->toPlainText();
  EXPECT_TRUE(log.contains("Código de la CPU (IDCODE) : 5D406041\nTipo de CPU : STi5512"))
      << log.toStdString();

  // 100 bytes of the frame buffer into a file: whole blocks are read, the first 100 written.
  page->source_choice(JtagSource::kFile)->click();
  page->address_field()->setEditText("C00D0000");
  page->length_field()->setEditText("64");
  DialogAnswer dialog;
  AnswerNextDialog(dialog, data_.path() + "/frame-start.bin");
  page->receive_button()->click();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !user_.information.empty() || !user_.errors.empty(); }, 60000));
  EXPECT_EQ(user_.information, std::vector<std::string>{"¡ Firmware leído con éxito !"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Locked(*window); }, 5000));
  ASSERT_TRUE(decoder.Stop());
  EXPECT_EQ(data_.Read("frame-start.bin"), data_.Read("frame.bin").left(100));
}

// A RAM table received over JTAG becomes the list the program holds: the tuning page comes up
// and the upload's "Tabla canales FLASH" sees a RAM list, which has no transponders.
TEST_F(JtagPageTest, AReceivedRamTableBecomesTheLoadedList) {
  VirtualDecoderProcess decoder({"--strict"});
  ASSERT_TRUE(decoder.started());
  auto window = Open(decoder.lpt());
  JtagPage* page = window->jtag_page();
  page->source_choice(JtagSource::kRamTable)->click();
  EXPECT_EQ(page->address_field()->currentText(), "401289A0");
  EXPECT_EQ(page->length_field()->currentText(), "7600");
  page->receive_button()->click();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !user_.information.empty() || !user_.errors.empty(); }, 120000));
  ASSERT_EQ(user_.information, std::vector<std::string>{"¡ Firmware leído con éxito !"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Locked(*window); }, 5000));
  EXPECT_TRUE(window->channel_list().list_loaded());
  EXPECT_TRUE(window->channel_list().ram_list());
  EXPECT_EQ(window->channel_list().channels().Cell(1, ChannelColumn::kNombre), "TVE 1");
  EXPECT_EQ(window->list_image().size(), 0x7601u);
  EXPECT_EQ(window->pages()->currentWidget(), static_cast<QWidget*>(window->channels_page()));

  window->firmware_page()->flash_table_choice()->click();
  window->firmware_page()->send_button()->click();
  EXPECT_EQ(user_.errors, std::vector<std::string>{
                              "¡ La lista de canales en memoria no tiene transpondedores !"});
  ASSERT_TRUE(decoder.Stop());
}

// The two long receives over the socket, each handed to its page: the capture shows the
// decoder's frame buffer as reading that buffer from a file would, the FLASH table becomes the
// loaded list, its image the chip's first bytes.
TEST_F(JtagPageTest, ACaptureAndTheFlashTableGoToTheirPages) {
  UseShippedFlashType();
  VirtualDecoderProcess decoder({"--strict", "--export", data_.path()});
  ASSERT_TRUE(decoder.started());
  auto window = Open(decoder.lpt());
  JtagPage* page = window->jtag_page();
  const auto receive = [&] {
    user_.information.clear();
    page->receive_button()->click();
    EXPECT_TRUE(Locked(*window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !user_.information.empty() || !user_.errors.empty(); },
                                600000));
    EXPECT_EQ(user_.information, std::vector<std::string>{"¡ Firmware leído con éxito !"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Locked(*window); }, 5000));
  };

  page->source_choice(JtagSource::kCapture)->click();
  receive();
  PicturePage* picture = window->picture_page();
  EXPECT_EQ(window->pages()->currentWidget(), static_cast<QWidget*>(picture));
  const RgbPicture captured = picture->shown_picture();
  ASSERT_TRUE(picture->LoadCapture(data_.path() + "/frame.bin"));
  EXPECT_TRUE(captured == picture->shown_picture());
  EXPECT_FALSE(captured.empty());

  page->source_choice(JtagSource::kFlashTable)->click();
  EXPECT_EQ(page->length_field()->currentText(), "50000");
  receive();
  EXPECT_EQ(window->pages()->currentWidget(), static_cast<QWidget*>(window->channels_page()));
  EXPECT_TRUE(window->channel_list().list_loaded());
  EXPECT_FALSE(window->channel_list().ram_list());
  const QByteArray chip = data_.Read("flash.bin");
  ASSERT_GE(chip.size(), 0x50000);
  EXPECT_TRUE(window->list_image() == chip.left(0x50000).toStdString());
  EXPECT_EQ(window->channel_list().channels().Cell(1, ChannelColumn::kNombre), "TVE 1");
  EXPECT_EQ(user_.errors, std::vector<std::string>{});
  ASSERT_TRUE(decoder.Stop());
}

// Through the trap routine the window programs a file into the list chip, writes and reads
// back the EEPROM (the "Eeprom" page shows what came), and refuses a chip erase at an address
// that is no chip's start without touching the decoder.
TEST_F(JtagPageTest, FlashAndTheEepromGoThroughTheTrapRoutine) {
  UseShippedFlashType();
  VirtualDecoderProcess decoder({"--strict", "--export", data_.path()});
  ASSERT_TRUE(decoder.started());
  ASSERT_TRUE(decoder.trap().startsWith("trap:"));
  auto window = Open(decoder.lpt(), decoder.trap().mid(5));
  JtagPage* page = window->jtag_page();

  QByteArray file(16, '\0');
  for (int i = 0; i < file.size(); ++i) file[i] = static_cast<char>(0x30 + i);
  data_.Write("small.bin", file);
  page->source_choice(JtagSource::kFile)->click();
  page->address_field()->setEditText("60004010");
  DialogAnswer dialog;
  AnswerNextDialog(dialog, data_.path() + "/small.bin");
  RunAndWait(*window, page->send_button());
  EXPECT_EQ(user_.information, std::vector<std::string>{"¡ Datos enviados con éxito !"});
  EXPECT_TRUE(page->log()->toPlainText().contains("¡ Verificación correcta !"));

  std::array<uint8_t, 16> row{};
  for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(0xC0 + i);
  window->image().LoadBytes(row.data(), 0x100, row.size());
  page->source_choice(JtagSource::kEeprom)->click();
  page->address_field()->setEditText("00000100");
  page->length_field()->setEditText("10");
  RunAndWait(*window, page->send_button());
  EXPECT_EQ(user_.information, std::vector<std::string>{"¡ Eeprom escrita con éxito !"});
  window->image().FillFF();
  RunAndWait(*window, page->receive_button());
  EXPECT_EQ(user_.information, std::vector<std::string>{"¡ Eeprom leída con éxito !"});
  EXPECT_EQ(window->image().Cell(17, 1), "C0");
  EXPECT_EQ(window->image().Cell(17, 16), "CF");
  EXPECT_EQ(window->pages()->currentWidget(), static_cast<QWidget*>(window->eeprom_page()));

  const QString log_before = page->log()->toPlainText();
  user_.ok_answers = {true};
  page->address_field()->setEditText("60004000");
  page->erase_button()->click();
  ASSERT_EQ(user_.questions.size(), 1u);
  EXPECT_TRUE(user_.questions.front().starts_with("¡ A T E N C I Ó N !\r\n\r\n"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !user_.errors.empty(); }, 10000));
  EXPECT_TRUE(user_.errors.front().starts_with("La dirección no es el inicio"))
      << user_.errors.front();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !Locked(*window); }, 5000));
  EXPECT_EQ(page->log()->toPlainText(), log_before) << "the port was opened";

  ASSERT_TRUE(decoder.Stop());
  EXPECT_EQ(data_.Read("flash.bin").mid(0x4010, 16), file);
}

}  // namespace
}  // namespace atalaya
