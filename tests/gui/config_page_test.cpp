// The configuration page through its widgets: the typing rules of its fields, the lists that
// keep each other apart, the counts and names that reach the channel tables, the model that
// locks the chip fields, the defaults, the remembered folders and the serial settings handed
// to a real pseudo-terminal.
#include "gui/config/config_page.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include "core/channels/channel_list.h"
#include "gui/channels/channels_page.h"
#include "gui/main/main_window.h"
#include "platform/serial/qt_serial_port.h"
#include "sim/channel_image.h"
#include "test_support.h"

namespace atalaya {
namespace {

using C = ChannelColumn;
using T = TransponderColumn;

// A pseudo-terminal whose other side the window opens as its serial port; its line settings are
// read back from the terminal device itself.
class PseudoTerminal {
 public:
  // If openpty fails, name_ stays empty; the serial test checks for that before opening a window
  // on it.
  PseudoTerminal() {
    char name[128] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) == 0) name_ = name;
  }
  ~PseudoTerminal() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  const std::string& name() const { return name_; }
  // Reads the line settings the window applied, through this process's own descriptor for the same
  // terminal. If tcgetattr fails, a zeroed structure is returned.
  termios Settings() const {
    termios line{};
    ::tcgetattr(slave_, &line);
    return line;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string name_;
};

// Each test first writes the ini files the window reads at start-up: two languages, two chips, one
// model, rate lists and satellite names. Open then builds the window from them.
class ConfigPageTest : public ::testing::Test {
 protected:
  ConfigPageTest() {
    const QByteArray flash_type = ReadShipped("AM29LV160DB.ini");
    data_.Write("Atalaya.ini",
                "[TForm1]\r\nIdioma0=Castellano\r\nIdioma1=English\r\nFlashIC0=ChipA\r\nFlashIC1="
                "ChipB\r\nModel1=Placa\r\nSR0=Rates\r\n"
                "SR1=Rates\r\nSR2=Rates\r\nSat-A=Astra\r\nSat-B=Hotbird\r\n");
    // Both chip files are copies of the shipped chip description, with the section header renamed
    // to the chip's own name.
    QByteArray chip_a = flash_type;
    chip_a.replace("[AM29LV160DB]", "[ChipA]");
    data_.Write("ChipA.ini", chip_a);
    QByteArray chip_b = flash_type;
    chip_b.replace("[AM29LV160DB]", "[ChipB]");
    data_.Write("ChipB.ini", chip_b);
    // The model file sets flash 1 to chip type 1 at 7FE00000 and flash 2 to type 0 at 60000000.
    data_.Write("Placa.ini",
                "[Placa]\r\nFlash1Start=7FE00000\r\nFlash1Type=1\r\nFlash2Start=60000000\r\n"
                "Flash2Type=0\r\n");
    data_.Write("Rates.ini", "[Rates]\r\nvalue00=22000\r\nvalue01=27500\r\n");
    data_.Write("English.ini", ReadShipped("English.ini"));
    // Spanish is built in: its file needs no text.
    data_.Write("Castellano.ini", "[Castellano]\r\n");
  }

  // ATALAYA_SOURCE_DIR points into the source tree. A file that cannot be opened gives an empty
  // array.
  static QByteArray ReadShipped(const QString& name) {
    QFile file(QStringLiteral(ATALAYA_SOURCE_DIR "/data/INIs/") + name);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }

  // The window is built only when the test calls this, so a test can first write files or open a
  // pseudo-terminal. Its name goes in as the third option.
  void Open(const std::string& port = {}) {
    window_ = std::make_unique<MainWindow>(MainWindowOptions{data_.folder(), {}, port, {}}, &user_);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    page_ = window_->config_page();
    window_->pages()->setCurrentWidget(page_);
  }

  template <typename W>
  W* Control(const char* name) {
    auto* control = page_->findChild<W*>(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
  }

  // Types over the whole text, as a user does after selecting it: the first key replaces it.
  static void Type(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
  }

  Settings& settings() { return window_->settings(); }

  DataFolder data_;
  RecordingOperator user_;
  std::unique_ptr<MainWindow> window_;
  ConfigPage* page_ = nullptr;
};

TEST_F(ConfigPageTest, FieldsKeepTheirTypingRules) {
  Open();
  QLineEdit* trap = Control<QComboBox>("ComboBox18")->lineEdit();
  // Only hex digits are accepted, so "1g2h" becomes "12", and each edit reaches the settings at
  // once.
  Type(trap, "1g2h");
  EXPECT_EQ(trap->text(), "12");
  EXPECT_EQ(settings().trap_address, "12");
  // When editing finishes, the address loses its last digits: 40010003 becomes 40010000.
  Type(trap, "40010003");
  emit trap->editingFinished();
  EXPECT_EQ(trap->text(), "40010000");
  EXPECT_EQ(settings().trap_address, "40010000");

  QLineEdit* start = Control<QComboBox>("ComboBox20")->lineEdit();
  start->setFocus();
  start->selectAll();
  // A paste is filtered too: letters are upper-cased and non-hex characters dropped, so "7fe0zz00"
  // becomes "7FE000".
  QApplication::clipboard()->setText("7fe0zz00");
  QTest::keyClick(start, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(start->text(), "7FE000");
  EXPECT_EQ(settings().flash1_start, "7FE000");

  auto* lnb = Control<QLineEdit>("LnbLow");
  lnb->setFocus();
  lnb->selectAll();
  // An emptied field falls back to 9750.
  QTest::keyClick(lnb, Qt::Key_Backspace);
  EXPECT_EQ(lnb->text(), "9750");  // never empty
  Type(lnb, "9x7");
  EXPECT_EQ(settings().lnb_low, "97");

  // The satellite names: the same text in both fields gives "A" and "B" at once.
  auto* a = Control<QLineEdit>("SatelliteA");
  auto* b = Control<QLineEdit>("SatelliteB");
  ASSERT_EQ(b->text(), "Hotbird");
  // Typing B's name into A renames the pair to "A" and "B".
  Type(a, "Hotbird");
  EXPECT_EQ(a->text(), "A");
  EXPECT_EQ(b->text(), "B");
  EXPECT_EQ(settings().sat_a, "A");
}

TEST_F(ConfigPageTest, TheSectionListsNeverShowTheSamePosition) {
  Open();
  auto* tcs = Control<QComboBox>("TcsPosition");
  auto* tpt = Control<QComboBox>("TptPosition");
  ASSERT_EQ(tcs->currentText(), "00000");
  ASSERT_EQ(tpt->currentText(), "10000");
  // Index 1 is 10000, already held by the transponder list, so the choice is refused and 00000
  // stays.
  Choose(tcs, 1);
  EXPECT_EQ(tcs->currentText(), "00000");
  EXPECT_EQ(settings().tcs, 0);
  Choose(tpt, 0);
  EXPECT_EQ(tpt->currentText(), "10000");
  EXPECT_EQ(settings().tpt, 1);
  Choose(tcs, 5);
  EXPECT_EQ(settings().tcs, 5);
}

TEST_F(ConfigPageTest, CountsAndSatelliteNamesReachTheLoadedList) {
  Open();
  // These positions are overwritten when the list is loaded, as checked on returning to the page.
  Choose(Control<QComboBox>("TcsPosition"), 5);
  Choose(Control<QComboBox>("TptPosition"), 6);
  window_->pages()->setCurrentWidget(window_->channels_page());
  data_.Write("list.bin", QByteArray::fromStdString(sim::MakeFlashImageWithChannels(64, 12)));
  window_->channels_page()->LoadListFile(data_.path() + "/list.bin", false);
  ChannelList& list = window_->channel_list();
  ASSERT_TRUE(list.list_loaded());
  // The image's satellites are named by the settings: A is "Astra".
  list.channels().SetCell(2, C::kSat, "astra");
  list.transponders().SetCell(3, T::kSat, "Astra");

  window_->pages()->setCurrentWidget(page_);
  // The list's sections, chosen by loading it, are what the section lists show.
  EXPECT_EQ(Control<QComboBox>("TcsPosition")->currentText(), "00000");
  EXPECT_EQ(Control<QComboBox>("TptPosition")->currentText(), "10000");
  // Index 1 asks for 2000 channels, giving 2003 rows. The added rows are empty, on transponder 0
  // and satellite A, and the position field widens to four digits.
  Choose(Control<QComboBox>("ChannelCount"), 1);
  ASSERT_EQ(list.channels().RowCount(), 2003);
  EXPECT_EQ(list.channels().Cell(2002, C::kNombre), "");
  EXPECT_EQ(list.channels().Cell(2002, C::kTrsp), "0");
  EXPECT_EQ(list.channels().Cell(2002, C::kSat), "Astra");
  EXPECT_EQ(window_->channels_page()->findChild<QLineEdit*>("Edit6")->maxLength(), 4);
  Choose(Control<QComboBox>("TransponderCount"), 1);
  EXPECT_EQ(list.transponders().RowCount(), 200);

  Type(Control<QLineEdit>("SatelliteA"), "Astra 19");
  // The satellite cells are renamed only when the page is left, and the new name becomes the first
  // remembered satellite name.
  window_->pages()->setCurrentWidget(window_->channels_page());  // leaving the page renames
  EXPECT_EQ(list.channels().Cell(1, C::kSat), "Astra 19");
  EXPECT_EQ(list.channels().Cell(2, C::kSat), "astra");
  EXPECT_EQ(list.channels().Cell(2002, C::kSat), "Astra 19");
  EXPECT_EQ(list.transponders().Cell(3, T::kSat), "Astra 19");
  EXPECT_EQ(settings().previous_satellite_names[0], "Astra 19");
}

TEST_F(ConfigPageTest, AModelLocksTheChipFieldsAndDefaultsAreShownAtOnce) {
  Open();
  auto* model = Control<QComboBox>("ComboBox21");
  ASSERT_EQ(model->count(), 2);
  EXPECT_EQ(model->itemText(0), "Personalizado");
  // Choosing the model copies its flash 1 start and type into the settings. Type 1 selects ChipB,
  // and the four chip fields are then disabled.
  Choose(model, 1);
  EXPECT_EQ(settings().flash1_start, "7FE00000");
  EXPECT_EQ(settings().flash1_type, 1);
  EXPECT_EQ(Control<QComboBox>("ComboBox20")->currentText(), "7FE00000");
  EXPECT_EQ(Control<QComboBox>("ComboBox19")->currentText(), "ChipB");
  for (const char* name : {"ComboBox20", "ComboBox19", "ComboBox22", "ComboBox23"}) {
    EXPECT_FALSE(Control<QComboBox>(name)->isEnabled()) << name;
  }
  Choose(model, 0);
  EXPECT_TRUE(Control<QComboBox>("ComboBox20")->isEnabled());

  // Values away from their defaults, then "Valores por Defecto".
  Choose(Control<QComboBox>("ComboBox3"), 0);
  Choose(Control<QComboBox>("CaptureSize"), 4);
  // The label follows the slider, and the settings take its value at once.
  Control<QSlider>("RetardoBusy")->setValue(650);
  EXPECT_EQ(Control<QLabel>("RetardoBusyValue")->text(), "650");
  EXPECT_EQ(settings().Value(Bar::kRetardoBusy), 650);
  Control<QCheckBox>("ForceAllBlocks")->click();
  EXPECT_TRUE(settings().forzar_jtag);
  // The defaults reach the widgets, the settings and the loaded list's row count together.
  QTest::mouseClick(Control<QPushButton>("DefaultsButton"), Qt::LeftButton);
  EXPECT_EQ(Control<QComboBox>("ComboBox3")->currentText(), "9600");
  EXPECT_EQ(Control<QSlider>("RetardoBusy")->value(), 500);
  EXPECT_EQ(Control<QLabel>("RetardoBusyValue")->text(), "500");
  EXPECT_FALSE(Control<QCheckBox>("ForceAllBlocks")->isChecked());
  EXPECT_EQ(Control<QComboBox>("ChannelCount")->currentText(), "2000");
  // What the lists show is what the program now works with.
  EXPECT_EQ(settings().channel_row_count, 2003);
  EXPECT_EQ(window_->channel_list().channels().RowCount(), 2003);
  EXPECT_EQ(Control<QComboBox>("CaptureSize")->currentText(), "528 x 576");
  EXPECT_EQ(settings().capture_width, 528);
  EXPECT_EQ(Control<QComboBox>("ComboBox20")->currentText(), "60000000");
}

TEST_F(ConfigPageTest, ALanguageChosenReachesEveryPageAndDialogAtOnce) {
  Open();
  auto* button = window_->channels_page()->findChild<QPushButton*>("Button13");
  ASSERT_EQ(button->text(), "Leer Archivo...");
  // Index 1 is English; the hidden channel dialog's title changes as well.
  Choose(Control<QComboBox>("ComboBox10"), 1);
  EXPECT_EQ(settings().language, 1);
  EXPECT_EQ(button->text(), "Read File...");
  EXPECT_EQ(Control<QPushButton>("DefaultsButton")->text(), "Default Values");
  EXPECT_EQ(window_->channels_page()->findChild<QDialog*>("TForm2")->windowTitle(),
            "Channel Information");
  // The model list's first entry is taken from text 269 of the language table.
  EXPECT_EQ(Control<QComboBox>("ComboBox21")->itemText(0).toStdString(),
            window_->texts().Text(269));
}

TEST_F(ConfigPageTest, TheParallelRangeSaysHowItWillBeReached) {
  Open();
  auto* route = Control<QLabel>("ParallelRoute");
  EXPECT_TRUE(route->text().startsWith("Se usará :")) << route->text().toStdString();
  // Index 3 sets the parallel base to 0xA068, and the label now names it.
  Choose(Control<QComboBox>("ComboBox11"), 3);
  EXPECT_EQ(settings().parallel_base, 0xA068);
  EXPECT_TRUE(route->text().contains("0xA068")) << route->text().toStdString();
}

TEST_F(ConfigPageTest, TheOpenDialogsFolderIsRememberedAndSaved) {
  Open();
  QDir(data_.path()).mkpath("listas");
  data_.Write("listas/list.bin", QByteArray::fromStdString(sim::MakeFlashImageWithChannels(8, 2)));
  DialogAnswer seen;
  AnswerNextDialog(seen, data_.path() + "/listas/list.bin", 0);
  // Choosing a file in another folder stores that folder as the open dialog's folder.
  QTest::mouseClick(window_->channels_page()->findChild<QPushButton*>("Button13"), Qt::LeftButton);
  EXPECT_EQ(settings().open_dialog_dir, (data_.path() + "/listas").toStdString());
  window_->close();
  // The window is destroyed before Atalaya.ini is read, so the settings it saves on closing are in
  // the file.
  window_.reset();
  EXPECT_NE(
      data_.Read("Atalaya.ini").indexOf("OpenDLgInitialDir=" + data_.path().toUtf8() + "/listas"),
      -1);
}

TEST_F(ConfigPageTest, SerialControlsAreHandedToTheOpenPort) {
  PseudoTerminal terminal;
  ASSERT_FALSE(terminal.name().empty());
  Open(terminal.name());
  ASSERT_TRUE(window_->serial_port().IsOpen());
  // The settings keep index 8, as checked at the end, while the terminal gets 19200 baud.
  Choose(Control<QComboBox>("ComboBox3"), 8);  // 19200
  const termios line = terminal.Settings();
  EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B19200));
  // A pseudo-terminal's kernel side is always 8 bits without parity: those two are read back
  // from the port.
  Choose(Control<QComboBox>("ComboBox4"), 2);
  EXPECT_EQ(window_->serial_port().data_bits(), QSerialPort::Data8);
  Choose(Control<QComboBox>("ComboBox8"), 1);
  EXPECT_EQ(window_->serial_port().parity(), QSerialPort::EvenParity);
  Choose(Control<QComboBox>("ComboBox9"), 1);  // two stop bits
  EXPECT_TRUE(terminal.Settings().c_cflag & CSTOPB);
  Choose(Control<QComboBox>("ComboBox5"), 2);  // hardware flow control
  // Hardware flow control turns on RTS/CTS and leaves software flow control (IXON) off.
  EXPECT_TRUE(terminal.Settings().c_cflag & CRTSCTS);
  EXPECT_FALSE(terminal.Settings().c_iflag & IXON);
  EXPECT_EQ(settings().baud, 8);
  EXPECT_TRUE(user_.errors.empty());
}

}  // namespace
}  // namespace atalaya
