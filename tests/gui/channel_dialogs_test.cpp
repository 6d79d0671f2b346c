// The channel and transponder dialogs of the tuning page, driven through their widgets as the
// user drives them, over a list built straight into the tables.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "channels/table_fixture.h"
#include "core/config/ini_file.h"
#include "gui/channels/channel_dialog.h"
#include "gui/channels/transponder_dialog.h"

// Failures show the texts, not their bytes.
static void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace atalaya {
namespace {

using CC = ChannelColumn;
using TC = TransponderColumn;

template <typename Widget>
Widget* Child(QWidget& dialog, const char* name) {
  auto* widget = dialog.findChild<Widget*>(name);
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

// Opens `dialog` on `row` and runs `steps` once it is up; what Edit returned.
template <typename Dialog>
bool EditWith(Dialog& dialog, int row, const std::function<void()>& steps) {
  bool ran = false;
  QTimer::singleShot(0, [&] {
    ran = true;
    EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
    QApplication::setActiveWindow(&dialog);
    steps();
    // A step that failed before closing the dialog must fail the test, not leave it waiting.
    if (dialog.isVisible()) {
      ADD_FAILURE() << "the dialog was left open";
      dialog.reject();
    }
  });
  const bool accepted = dialog.Edit(row);
  EXPECT_TRUE(ran);
  return accepted;
}

// Empties `edit` and types `text` into it, as a user who selected the field and deleted it.
void Type(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->clear();
  QTest::keyClicks(edit, text);
}

void Leave(QWidget* widget) {
  QTest::keyClick(widget, Qt::Key_Tab);
  EXPECT_FALSE(widget->hasFocus()) << "the focus stayed";
}

std::vector<QString> ColumnOf(QTableView* grid, CC column) {
  std::vector<QString> texts;
  for (int row = 0; row < grid->model()->rowCount(); ++row) {
    texts.push_back(grid->model()->index(row, static_cast<int>(column)).data().toString());
  }
  return texts;
}

class DialogTest : public ::testing::Test {
 protected:
  DialogTest() { fixture_.Fill(10, 3); }

  TableFixture fixture_;
  TextBindings bindings_;
  ChannelDialog channel_dialog_{*fixture_.list, fixture_.settings, fixture_.texts,
                                bindings_,      fixture_.user,     nullptr};
  TransponderDialog transponder_dialog_{*fixture_.list, fixture_.settings, fixture_.texts,
                                        bindings_,      fixture_.user,     nullptr};
};

// The size the dialog is opened at and writes back, and where its parts go for a size.
// `grid_margin` and `lower_margin`: how much shorter than the dialog the grid is, and how far
// above its bottom the lower panel starts.
template <typename Dialog>
void CheckSizes(Dialog& dialog, int64_t& stored_width, int64_t& stored_height, QSize design,
                int grid_margin, int lower_margin) {
  const auto check_layout = [&](QSize expected) {
    EXPECT_EQ(dialog.size(), expected);
    const int width = expected.width();
    const int height = expected.height();
    auto* grid = Child<QTableView>(dialog, "ChannelGroupGrid");
    auto* upper = Child<QWidget>(dialog, "UpperPanel");
    auto* lower = Child<QWidget>(dialog, "LowerPanel");
    EXPECT_EQ(grid->size(), QSize(width - 24, height - grid_margin));
    EXPECT_EQ(lower->y(), height - lower_margin);
    EXPECT_EQ(lower->x(), width / 2 - lower->width() / 2 - 4);
    EXPECT_EQ(upper->x(), width / 2 - upper->width() / 2 - 4);
    EXPECT_GT(grid->y(), upper->geometry().bottom());
    EXPECT_LT(grid->geometry().bottom(), lower->y());
  };
  struct Case {
    QSize stored;
    QSize opened;
    QSize resized;  // then asked for; the dialog keeps to its design size
    QSize shown;
  };
  const Case cases[] = {
      {{520, 450}, {520, 450}, {600, 500}, {600, 500}},
      {{400, 300}, design, {300, 200}, design},
      {{900, 300}, {900, design.height()}, {800, 200}, {800, design.height()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stored.width() << "x" << c.stored.height());
    stored_width = c.stored.width();
    stored_height = c.stored.height();
    EXPECT_FALSE(EditWith(dialog, 1, [&] {
      check_layout(c.opened);
      dialog.resize(c.resized);
      check_layout(c.shown);
      Child<QPushButton>(dialog, "CancelButton")->click();
    }));
    EXPECT_EQ(stored_width, c.shown.width());
    EXPECT_EQ(stored_height, c.shown.height());
  }
}

class ChannelDialogTest : public DialogTest {};

TEST_F(ChannelDialogTest, StatusShowsInTheBoxesAndTheListAndOkWritesThemBack) {
  struct Case {
    const char* sta;
    bool active, parental_lock, favourite, unknown;
    const char* encryption;
    bool press_active;    // then the user presses "Activo"
    int choose = -1;      // and chooses this entry of the encryption list
    const char* written;  // the STA "Ok" writes
  };
  const Case cases[] = {
      {"6D", true, true, false, true, "Betacrypt", false, -1, "6D"},
      // A code the list does not name shows "No cambiar", which writes no system.
      {"1F", true, true, true, true, "No cambiar", false, -1, "0F"},
      {"A2", false, false, true, false, "Viaccess", false, -1, "A2"},
      {"6D", true, true, false, true, "Betacrypt", true, 1, "29"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sta);
    fixture_.Channels().SetCell(3, CC::kSta, c.sta);
    EXPECT_TRUE(EditWith(channel_dialog_, 3, [&] {
      QDialog& d = channel_dialog_;
      EXPECT_EQ(Child<QCheckBox>(d, "ActiveCheck")->isChecked(), c.active);
      EXPECT_EQ(Child<QCheckBox>(d, "ParentalCheck")->isChecked(), c.parental_lock);
      EXPECT_EQ(Child<QCheckBox>(d, "FavouriteCheck")->isChecked(), c.favourite);
      EXPECT_EQ(Child<QCheckBox>(d, "UnknownCheck")->isChecked(), c.unknown);
      auto* encryption = Child<QComboBox>(d, "EncryptionList");
      EXPECT_EQ(encryption->currentText(), c.encryption);
      if (c.press_active) Child<QCheckBox>(d, "ActiveCheck")->click();
      if (c.choose >= 0) encryption->setCurrentIndex(c.choose);
      Child<QPushButton>(d, "OkButton")->click();
    }));
    EXPECT_EQ(fixture_.Channels().Cell(3, CC::kSta), c.written);
  }
}

TEST_F(ChannelDialogTest, FieldsKeepToTheirRulesWhileTypedAndWhenLeft) {
  struct Case {
    const char* edit;
    CC column;
    const char* typed;
    const char* after_typing;
    const char* after_leaving;  // and written by "Ok"
  };
  const Case cases[] = {
      {"NameEdit", CC::kNombre, "Canal con nombre largo", "Canal con nombre", "Canal con nombre"},
      {"TransponderEdit", CC::kTrsp, "", "1", "1"},
      // The table has 100 rows, the titles' included: 99 is the last transponder.
      {"TransponderEdit", CC::kTrsp, "99", "99", "99"},
      {"TransponderEdit", CC::kTrsp, "150", "150", "1"},
      {"ServiceIdEdit", CC::kSid, "", "65535", "65535"},
      {"ServiceIdEdit", CC::kSid, "70000", "70000", "65535"},
      {"VideoPidEdit", CC::kVpid, "1a2.3", "123", "123"},
      {"AudioPidEdit", CC::kApid, "1234567", "12345", "12345"},
      {"VideoEcmEdit", CC::kVecm, "x", "65535", "65535"},
      {"AudioEcmEdit", CC::kAecm, "-7", "7", "7"},
      {"PcrPidEdit", CC::kPcr, "8191", "8191", "8191"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.edit << " '" << c.typed << "'");
    EXPECT_TRUE(EditWith(channel_dialog_, 2, [&] {
      auto* edit = Child<QLineEdit>(channel_dialog_, c.edit);
      Type(edit, QString::fromUtf8(c.typed));
      EXPECT_EQ(edit->text(), QString::fromUtf8(c.after_typing));
      Leave(edit);
      EXPECT_EQ(edit->text(), QString::fromUtf8(c.after_leaving));
      Child<QPushButton>(channel_dialog_, "OkButton")->click();
    }));
    EXPECT_EQ(fixture_.Channels().Cell(2, c.column), c.after_leaving);
  }

  // A letter typed inside the number goes, and the cursor stays after the digit typed with it;
  // so does a letter outside ASCII, pasted.
  EXPECT_FALSE(EditWith(channel_dialog_, 2, [&] {
    auto* edit = Child<QLineEdit>(channel_dialog_, "ServiceIdEdit");
    edit->setFocus();
    edit->setText("12");
    edit->setCursorPosition(1);
    QTest::keyClicks(edit, "x9");
    EXPECT_EQ(edit->text(), "192");
    EXPECT_EQ(edit->cursorPosition(), 2);
    edit->insert(QString::fromUtf8("ñ7"));
    EXPECT_EQ(edit->text(), "1972");
    EXPECT_EQ(edit->cursorPosition(), 3);
    QTest::keyClick(edit, Qt::Key_Escape);
  }));
}

TEST_F(ChannelDialogTest, CancelAndEscapeWriteNothing) {
  const ListRow before = fixture_.Channels().Row(4);
  const std::function<void(QDialog&)> closings[] = {
      [](QDialog& d) { Child<QPushButton>(d, "CancelButton")->click(); },
      [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); },
  };
  for (const auto& close : closings) {
    EXPECT_FALSE(EditWith(channel_dialog_, 4, [&] {
      Type(Child<QLineEdit>(channel_dialog_, "NameEdit"), "Otro");
      Type(Child<QLineEdit>(channel_dialog_, "ServiceIdEdit"), "77");
      Child<QCheckBox>(channel_dialog_, "FavouriteCheck")->click();
      close(channel_dialog_);
    }));
    EXPECT_EQ(fixture_.Channels().Row(4), before);
  }
}

TEST_F(ChannelDialogTest, ShowsTheChannelsOnItsTransponderAndWhatTheTransponderIs) {
  // Channels 1 … 10 go round transponders 1, 2, 3; "01" is transponder 1 too.
  fixture_.Channels().SetCell(5, CC::kTrsp, "01");
  fixture_.Transponders().SetCell(1, TC::kPol, "H");
  fixture_.Transponders().SetCell(1, TC::kSat, "Hotbird");
  struct Case {
    bool ram_list;
    const char* frequency;
    const char* polarisation;
    const char* satellite;
  };
  // FREC 1000001 with 22KHz "Off": the low LNB, 9750 MHz.
  const Case cases[] = {{false, "10750001", "H", "Hotbird"}, {true, "", "", ""}};
  for (const Case& c : cases) {
    fixture_.list->set_ram_list(c.ram_list);
    EXPECT_FALSE(EditWith(channel_dialog_, 4, [&] {
      QDialog& d = channel_dialog_;
      auto* grid = Child<QTableView>(d, "ChannelGroupGrid");
      EXPECT_EQ(ColumnOf(grid, CC::kNumber), (std::vector<QString>{"1", "4", "5", "7", "10"}));
      EXPECT_EQ(ColumnOf(grid, CC::kNombre), (std::vector<QString>{"C1", "C4", "C5", "C7", "C10"}));
      EXPECT_EQ(Child<QLabel>(d, "FrequencyValue")->text(), c.frequency);
      EXPECT_EQ(Child<QLabel>(d, "PolarisationValue")->text(), c.polarisation);
      EXPECT_EQ(Child<QLabel>(d, "SatelliteValue")->text(), c.satellite);
      Child<QPushButton>(d, "CancelButton")->click();
    }));
  }
}

TEST_F(ChannelDialogTest, KeepsItsDesignSizeAndLaysOutAfterEveryResize) {
  CheckSizes(channel_dialog_, fixture_.settings.form2_width, fixture_.settings.form2_height,
             {430, 379}, 253, 99);
}

TEST_F(ChannelDialogTest, BothDialogsFollowTheLanguage) {
  fixture_.texts.LoadTexts(IniFile::FromBytes("[Idioma]\n"
                                              "traduc157=Accept\n"
                                              "traduc159=Channel\n"
                                              "traduc160=Transponders\n"
                                              "traduc280=Keep\n"),
                           "Idioma");
  bindings_.Apply(fixture_.texts);
  EXPECT_EQ(channel_dialog_.windowTitle(), "Channel");
  EXPECT_EQ(transponder_dialog_.windowTitle(), "Transponders");
  EXPECT_EQ(Child<QPushButton>(channel_dialog_, "OkButton")->text(), "Accept");
  EXPECT_EQ(Child<QPushButton>(transponder_dialog_, "OkButton")->text(), "Accept");
  EXPECT_EQ(Child<QComboBox>(channel_dialog_, "EncryptionList")->itemText(0), "Keep");
}

class TransponderDialogTest : public DialogTest {};

TEST_F(TransponderDialogTest, TunerFrequencyIsKeptInsideTheBandOfTheRowsLnb) {
  struct Case {
    const char* typed;
    const char* tone_chosen;  // in the dialog's list first; the table's row still says "On"
    const char* after_leaving;
    const char* transponder_frequency;
    bool error;
  };
  // 22KHz "On": LNB-high, 10600 MHz, so the tuner takes 1100000 … 2100000 kHz.
  const Case cases[] = {
      {"2500000", nullptr, "2100000", "12700000", false},
      {"900000", nullptr, "1100000", "11700000", false},
      {"1500000", nullptr, "1500000", "12100000", false},
      {"2500000", "Off", "2100000", "12700000", false},
      {"12a,5,6", nullptr, "1100000", "11700000", false},
      // Not a number: said, and left as typed; the label keeps what it showed.
      {",", nullptr, ",", "12000000", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    fixture_.Transponders().SetCell(2, TC::kFrec, "1400000");
    fixture_.Transponders().SetCell(2, TC::k22KHz, "On");
    fixture_.user.errors.clear();
    EXPECT_TRUE(EditWith(transponder_dialog_, 2, [&] {
      QDialog& d = transponder_dialog_;
      auto* label = Child<QLabel>(d, "TransponderFrequencyValue");
      EXPECT_EQ(label->text(), "12000000");
      if (c.tone_chosen != nullptr) Child<QComboBox>(d, "ToneList")->setCurrentText(c.tone_chosen);
      auto* edit = Child<QLineEdit>(d, "TunerFrequencyEdit");
      Type(edit, c.typed);
      Leave(edit);
      EXPECT_EQ(edit->text(), c.after_leaving);
      EXPECT_EQ(label->text(), c.transponder_frequency);
      Child<QPushButton>(d, "OkButton")->click();
    }));
    EXPECT_EQ(fixture_.Frec(2), c.after_leaving);
    EXPECT_EQ(fixture_.Transponders().Cell(2, TC::k22KHz),
              c.tone_chosen != nullptr ? c.tone_chosen : "On");
    EXPECT_EQ(fixture_.user.errors,
              c.error ? std::vector<std::string>{"',' no es un valor numérico válido"}
                      : std::vector<std::string>{});
  }

  // Enter leaves the field and presses "Ok": the text is said once, not again as the dialog
  // closes around the field.
  fixture_.user.errors.clear();
  EXPECT_TRUE(EditWith(transponder_dialog_, 2, [&] {
    auto* edit = Child<QLineEdit>(transponder_dialog_, "TunerFrequencyEdit");
    Type(edit, ",");
    QTest::keyClick(edit, Qt::Key_Return);
  }));
  EXPECT_EQ(fixture_.Frec(2), ",");
  EXPECT_EQ(fixture_.user.errors.size(), 1u);

  // Another window taking the keyboard is not leaving the field.
  fixture_.user.errors.clear();
  QWidget elsewhere;
  elsewhere.show();
  EXPECT_FALSE(EditWith(transponder_dialog_, 2, [&] {
    auto* edit = Child<QLineEdit>(transponder_dialog_, "TunerFrequencyEdit");
    Type(edit, ",");
    QApplication::setActiveWindow(&elsewhere);
    EXPECT_FALSE(edit->hasFocus());
    QApplication::setActiveWindow(&transponder_dialog_);
    transponder_dialog_.reject();
  }));
  EXPECT_EQ(fixture_.user.errors.size(), 0u);
}

TEST_F(TransponderDialogTest, OkWritesTheRowAndCarriesANewSatelliteToItsChannels) {
  // Transponder 2 holds channels 2, 5 and 8, and channel 9 once it reads "02".
  fixture_.Channels().SetCell(9, CC::kTrsp, "02");
  fixture_.Transponders().SetCell(2, TC::kSr, "29900");
  EXPECT_TRUE(EditWith(transponder_dialog_, 2, [&] {
    QDialog& d = transponder_dialog_;
    auto* rates = Child<QComboBox>(d, "SymbolRateList");
    EXPECT_EQ(rates->count(), 3);
    EXPECT_EQ(rates->itemText(2), "30000");
    EXPECT_EQ(rates->currentText(), "29900");
    auto* satellite = Child<QComboBox>(d, "SatelliteList");
    EXPECT_EQ(satellite->itemText(1), "Hotbird");
    EXPECT_EQ(satellite->currentText(), "Astra");
    satellite->setCurrentIndex(1);
    Type(Child<QComboBox>(d, "BandList")->lineEdit(), "C");
    Type(Child<QComboBox>(d, "FecList")->lineEdit(), "3/5");
    Child<QComboBox>(d, "PolarityList")->setCurrentText("H");
    auto* network = Child<QLineEdit>(d, "NetworkIdEdit");
    Type(network, "70000");
    Leave(network);
    Type(Child<QLineEdit>(d, "ChannelCountEdit"), "");
    Type(Child<QLineEdit>(d, "TransponderIdEdit"), "7b");
    Child<QPushButton>(d, "OkButton")->click();
  }));
  const TransponderTable& transponders = fixture_.Transponders();
  EXPECT_EQ(transponders.Cell(2, TC::kSat), "Hotbird");
  EXPECT_EQ(transponders.Cell(2, TC::kBanda), "C");
  EXPECT_EQ(transponders.Cell(2, TC::kFec), "3/5");
  EXPECT_EQ(transponders.Cell(2, TC::kPol), "H");
  EXPECT_EQ(transponders.Cell(2, TC::kNet), "65535");
  EXPECT_EQ(transponders.Cell(2, TC::kCan), "0");
  EXPECT_EQ(transponders.Cell(2, TC::kTrsp), "7");
  EXPECT_EQ(transponders.Cell(2, TC::kSr), "29900");
  // The tuner frequency has the focus when the dialog opens; only passing through it brought
  // 1000002 into the band of the low LNB (9750 MHz).
  EXPECT_EQ(transponders.Cell(2, TC::kFrec), "1950000");
  for (int row = 1; row <= 10; ++row) {
    EXPECT_EQ(fixture_.Channels().Cell(row, CC::kSat),
              row == 2 || row == 5 || row == 8 || row == 9 ? "Hotbird" : "Astra")
        << "channel " << row;
  }
}

TEST_F(TransponderDialogTest, GridListsTheChannelsNamingTheRowOrOneEmptyRow) {
  fixture_.Channels().SetCell(3, CC::kTrsp, "01");  // transponder 1, though not written "1"
  struct Case {
    int row;
    std::vector<QString> numbers;
    std::vector<QString> names;
  };
  const Case cases[] = {{1, {"1", "3", "4", "7", "10"}, {"C1", "C3", "C4", "C7", "C10"}},
                        {5, {""}, {""}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_FALSE(EditWith(transponder_dialog_, c.row, [&] {
      auto* grid = Child<QTableView>(transponder_dialog_, "ChannelGroupGrid");
      EXPECT_EQ(ColumnOf(grid, CC::kNumber), c.numbers);
      EXPECT_EQ(ColumnOf(grid, CC::kNombre), c.names);
      Child<QPushButton>(transponder_dialog_, "CancelButton")->click();
    }));
  }
}

TEST_F(TransponderDialogTest, KeepsItsDesignSizeAndLaysOutAfterEveryResize) {
  CheckSizes(transponder_dialog_, fixture_.settings.form3_width, fixture_.settings.form3_height,
             {430, 358}, 228, 58);
}

}  // namespace
}  // namespace atalaya
