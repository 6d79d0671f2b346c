// A technician's session through the real window against the virtual decoder program, on the
// serial and the parallel side at once, every step checked against what the decoder keeps in
// its state folder: the EEPROM read, edited and written over the serial link and read back over
// JTAG; the picture captured and saved as JPEG; the FLASH channel table received, edited and
// sent back through the trap routine; a firmware uploaded over both ports and read back by JTAG.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <vector>

#include "core/channels/channel_list.h"
#include "gui/channels/channels_page.h"
#include "gui/channels/list_grid.h"
#include "gui/eeprom/eeprom_page.h"
#include "gui/eeprom/interpreted_page.h"
#include "gui/image/picture_page.h"
#include "gui/jtag/jtag_page.h"
#include "gui/lpt/firmware_page.h"
#include "gui/main/main_window.h"
#include "gui/shell/page_lock.h"
#include "sim/firmware_image.h"
#include "support/virtual_decoder_process.h"
#include "test_support.h"

namespace atalaya {
namespace {

constexpr int kLongTaskMs = 600000;  // a capture takes a while when the machine is busy

class EndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The chips' layouts, which the flash operations need, from the shipped flash type: the one
    // the virtual decoder's chips have.
    data_.Write("Atalaya.ini", "[TForm1]\r\nFlashIC0=AM29LV160DB\r\n");
    const QString shipped = QCoreApplication::applicationDirPath() + "/INIs/AM29LV160DB.ini";
    ASSERT_TRUE(QFile::copy(shipped, data_.path() + "/AM29LV160DB.ini")) << shipped.toStdString();
    ASSERT_TRUE(QDir().mkpath(Path("export")));
  }

  QString Path(const QString& name) const { return data_.path() + "/" + name; }
  // A file of the decoder's state folder as it is on disk now.
  QByteArray State(const QString& name) const { return data_.Read("state/" + name); }

  // Presses `button`, waits for the task's closing message and for the pages to unlock, and
  // expects exactly `message` and no error.
  void Run(QPushButton* button, const std::string& message) {
    user_.information.clear();
    user_.errors.clear();
    button->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !user_.information.empty() || !user_.errors.empty(); },
                                kLongTaskMs));
    EXPECT_EQ(user_.information, std::vector<std::string>{message});
    EXPECT_EQ(user_.errors, std::vector<std::string>{});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !AnyPageLocked(); }, 5000));
  }

  bool AnyPageLocked() const {
    for (const char* sheet : {"TabSheet1", "TabSheet2", "TabSheet3"}) {
      if (IsPageLocked(window_->findChild<QWidget*>(sheet))) return true;
    }
    return false;
  }

  QByteArray WindowEeprom() const {
    const auto bytes = window_->image().Bytes();
    if (!bytes) return {};
    return QByteArray(reinterpret_cast<const char*>(bytes->data()),
                      static_cast<qsizetype>(bytes->size()));
  }

  // Every cell of both tables, row by row, so two lists compare as the user sees them.
  std::vector<ListRow> Tables() const {
    std::vector<ListRow> rows;
    const ChannelList& list = window_->channel_list();
    for (int row = 0; row < list.channels().RowCount(); ++row)
      rows.push_back(list.channels().Row(row));
    for (int row = 0; row < list.transponders().RowCount(); ++row) {
      rows.push_back(list.transponders().Row(row));
    }
    return rows;
  }

  void ChooseJtagSource(JtagSource source) { window_->jtag_page()->source_choice(source)->click(); }

  DataFolder data_;
  RecordingOperator user_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(EndToEndTest, ATechniciansSessionOnBothCablesLandsInTheDecoder) {
  VirtualDecoderProcess decoder({"--strict", "--state", Path("state"), "--export", Path("export")});
  ASSERT_TRUE(decoder.started());
  ASSERT_TRUE(decoder.trap().startsWith("trap:"));
  window_ = std::make_unique<MainWindow>(MainWindowOptions{data_.folder(),
                                                           {},
                                                           decoder.device().toStdString(),
                                                           decoder.lpt().toStdString(),
                                                           decoder.trap().mid(5).toStdString()},
                                         &user_);
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  JtagPage* jtag = window_->jtag_page();

  // The EEPROM over the serial link, one satellite renamed on the interpreted page, written
  // back whole.
  EepromPage* eeprom = window_->eeprom_page();
  Run(eeprom->receive_button(), "¡ Eeprom leída con éxito !");
  const QByteArray original = State("eeprom.bin");
  ASSERT_EQ(original.size(), 2048);
  EXPECT_EQ(WindowEeprom(), original);
  eeprom->inner_pages()->setCurrentIndex(1);
  QLineEdit* name = eeprom->interpreted()->satellite(1).name->lineEdit();
  name->clear();
  QTest::keyClicks(name, "hispasat");
  emit name->editingFinished();
  const QByteArray edited = WindowEeprom();
  EXPECT_EQ(edited.mid(0x30, 9), QByteArray("HISPASAT\0", 9));
  eeprom->findChild<QRadioButton*>("RangeAll")->setChecked(true);
  Run(eeprom->send_button(), "¡ Eeprom escrita con éxito !");
  EXPECT_EQ(State("eeprom.bin"), edited);

  // Read back over JTAG through the trap routine, over an emptied grid.
  window_->image().FillFF();
  ChooseJtagSource(JtagSource::kEeprom);
  jtag->address_field()->setEditText("00000000");
  jtag->length_field()->setEditText("800");
  Run(jtag->receive_button(), "¡ Eeprom leída con éxito !");
  EXPECT_EQ(WindowEeprom(), edited);
  EXPECT_EQ(eeprom->interpreted()->satellite(1).name->currentText(), "HISPASAT");

  // The picture: captured over JTAG, shown as the frame buffer reads, saved as JPEG and read
  // back by the toolkit's own decoder.
  ChooseJtagSource(JtagSource::kCapture);
  Run(jtag->receive_button(), "¡ Firmware leído con éxito !");
  PicturePage* picture = window_->picture_page();
  const RgbPicture captured = picture->shown_picture();
  ASSERT_FALSE(captured.empty());
  ASSERT_TRUE(picture->LoadCapture(Path("export/frame.bin")));
  EXPECT_TRUE(captured == picture->shown_picture());
  DialogAnswer save;
  AnswerNextDialog(save, Path("captura.jpg"));
  picture->save_button()->click();
  const QImage jpeg(Path("captura.jpg"), "JPEG");
  ASSERT_EQ(jpeg.size(), QSize(captured.width(), captured.height()));
  long difference = 0;
  for (int y = 0; y < jpeg.height(); ++y) {
    for (int x = 0; x < jpeg.width(); ++x) {
      const QRgb shown = jpeg.pixel(x, y);
      const RgbPicture::Pixel pixel = captured.At(x, y);
      difference += std::abs(qRed(shown) - pixel.red) + std::abs(qGreen(shown) - pixel.green) +
                    std::abs(qBlue(shown) - pixel.blue);
    }
  }
  EXPECT_LT(difference / (3.0 * jpeg.width() * jpeg.height()), 4.0)
      << "the JPEG is not the captured picture";

  // The FLASH channel table: received, one channel renamed in its dialog, two rows moved up,
  // sent back through the trap routine and received again as it was sent.
  ChooseJtagSource(JtagSource::kFlashTable);
  Run(jtag->receive_button(), "¡ Firmware leído con éxito !");
  ASSERT_TRUE(window_->channel_list().list_loaded());
  EXPECT_TRUE(window_->list_image() == State("flash-list.bin").left(0x50000).toStdString());
  ChannelsPage* channels = window_->channels_page();
  channels->channel_grid()->SelectRows({3, 3});
  QTimer::singleShot(0, [] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>("NameEdit")->setText("Canal Prueba");
    dialog->findChild<QPushButton*>("OkButton")->click();
  });
  QTest::keyClick(channels->channel_grid(), Qt::Key_Return);
  const ChannelTable& table = window_->channel_list().channels();
  EXPECT_EQ(table.Cell(3, ChannelColumn::kNombre), "Canal Prueba");
  const std::string fifth = table.Cell(5, ChannelColumn::kNombre);
  channels->channel_grid()->SelectRows({5, 6});
  auto* position = channels->findChild<QLineEdit*>("Edit6");
  position->setText("1");
  QTest::mouseClick(channels->findChild<QPushButton*>("Button17"), Qt::LeftButton);
  EXPECT_EQ(table.Cell(1, ChannelColumn::kNombre), fifth);
  const std::vector<ListRow> sent = Tables();
  const QByteArray list_chip_before = State("flash-list.bin");

  jtag->address_field()->setEditText("60000000");
  Run(jtag->send_button(), "¡ Datos enviados con éxito !");
  const QByteArray list_chip = State("flash-list.bin");
  EXPECT_NE(list_chip, list_chip_before);
  // Only the table's space changed; the firmware-like bytes and erased space above it did not.
  EXPECT_EQ(list_chip.mid(0x50000), list_chip_before.mid(0x50000));

  // A change made after the send is not in the decoder: receiving again brings back what went.
  window_->channel_list().channels().SetCell(2, ChannelColumn::kNombre, "No enviado");
  Run(jtag->receive_button(), "¡ Firmware leído con éxito !");
  EXPECT_EQ(Tables(), sent);
  EXPECT_TRUE(window_->list_image() == list_chip.left(0x50000).toStdString());

  // A firmware over the serial and parallel ports into the firmware chip, read back by JTAG.
  QByteArray firmware(0x6000, '\0');
  for (int i = 0; i < firmware.size(); ++i) firmware[i] = static_cast<char>((i * 13 + 5) & 0xFF);
  data_.Write("firmware.bin", firmware);
  FirmwarePage* upload = window_->firmware_page();
  QTest::keyClick(upload->address_list(), Qt::Key_Home);  // 7FE00000
  DialogAnswer firmware_file;
  AnswerNextDialog(firmware_file, Path("firmware.bin"));
  Run(upload->send_button(), "¡ Actualización completada con éxito !");

  ChooseJtagSource(JtagSource::kFile);
  jtag->address_field()->setEditText("7FE00000");
  jtag->length_field()->setEditText("6000");
  DialogAnswer read_back;
  AnswerNextDialog(read_back, Path("leido.bin"));
  Run(jtag->receive_button(), "¡ Firmware leído con éxito !");
  EXPECT_EQ(data_.Read("leido.bin"), firmware);

  // Everything the decoder keeps, after it ends cleanly (in strict mode: nothing it had to
  // refuse): the upload changed exactly the blocks it covered.
  ASSERT_TRUE(decoder.Stop());
  const QByteArray chip = State("flash-firmware.bin");
  EXPECT_EQ(chip.left(0x6000), firmware);
  EXPECT_TRUE(chip.mid(0x6000) ==
              QByteArray::fromStdString(sim::MakeFirmwareImage(2u << 20)).mid(0x6000));
  EXPECT_EQ(State("eeprom.bin"), edited);
  EXPECT_EQ(State("flash-list.bin"), list_chip);
}

}  // namespace
}  // namespace atalaya
