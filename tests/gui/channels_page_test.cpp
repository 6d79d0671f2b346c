// The tuning page through its widgets: loading and saving lists, the commands' enabling, the
// clipboard, keys and drags in the grids, the status controls, undo, and the search window.
#include "gui/channels/channels_page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "core/channels/grid_layout.h"
#include "core/channels/table_export.h"
#include "core/config/text_keys.h"
#include "core/config/text_table.h"
#include "gui/channels/channel_search.h"
#include "gui/channels/list_grid.h"
#include "gui/channels/section_chooser.h"
#include "gui/main/main_window.h"
#include "sim/channel_image.h"
#include "test_support.h"

namespace atalaya {
namespace {

using C = ChannelColumn;
using T = TransponderColumn;

// Fixture that opens a main window over a temporary data folder, answering its dialogs through a
// recording user, and shows it on the channels page. Tests then drive the page's widgets, and the
// channel list is read back through the window.
class ChannelsPageTest : public ::testing::Test {
 protected:
  // The window must be exposed before the tests send mouse clicks, since the click positions come
  // from the grids' visual rectangles. The system clipboard outlives each test, so it is cleared;
  // otherwise rows copied earlier could leave paste enabled.
  ChannelsPageTest() {
    // The three empty option fields are left at their defaults. Passing the recording user sends
    // errors, questions and file dialogs to it instead of real message boxes.
    window_ = std::make_unique<MainWindow>(MainWindowOptions{data_.folder(), {}, {}, {}}, &user_);
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    page_ = window_->channels_page();
    window_->pages()->setCurrentWidget(page_);
    QApplication::clipboard()->clear();
  }

  // Returns the full path because LoadListFile, AddListFile and AnswerNextDialog all take a path,
  // not a name inside the folder.
  QString WriteImage(const QString& name, const std::string& bytes) {
    data_.Write(name, QByteArray::fromStdString(bytes));
    return data_.path() + "/" + name;
  }

  // A flash image with `channels` channels on `transponders` transponders, loaded.
  void LoadList(int channels = 64, int transponders = 12) {
    // The second argument is false for a flash image; the RAM test passes true for a RAM dump.
    page_->LoadListFile(
        WriteImage("list.bin", sim::MakeFlashImageWithChannels(channels, transponders)), false);
    // An ASSERT in a void helper only returns from the helper, so a failed load is reported but
    // the calling test goes on.
    ASSERT_TRUE(list().list_loaded());
  }

  // Most of the page's commands are push buttons, hence the default type. A missing name is
  // reported as a failure, and the null pointer is still returned.
  template <typename W = QPushButton>
  W* Control(const char* name) {
    auto* control = page_->findChild<W*>(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
  }

  ChannelList& list() { return window_->channel_list(); }
  // Rows are numbered from 1 here, as on screen; the grid helpers below convert to the model's
  // 0-based indexes.
  std::string Name(int row) { return list().channels().Cell(row, C::kNombre); }
  std::string Sta(int row) { return list().channels().Cell(row, C::kSta); }

  // The enabled state of the page's commands, in a fixed order, as one text.
  std::string Enabled() {
    // The order follows the comment in the first test: read, save, add, edit, delete, move, find,
    // copy, cut, paste. So "1111110110" on the transponder page means everything except find and
    // paste.
    std::string state;
    for (const char* name : {"Button13", "Button15", "Button6", "Button19", "Button18", "Button17",
                             "Button14", "Button16", "Button26", "Button20"}) {
      state += Control(name)->isEnabled() ? '1' : '0';
    }
    return state;
  }

  // A double click as the mouse makes it: a click, then the second press.
  static void DoubleClick(ListGrid* grid, int row, int column) {
    // Row and column are 1-based and become a 0-based model index. QTest::mouseDClick sends only
    // the double-click event, so a plain click comes first, as a real mouse would send it.
    const QPoint centre = grid->visualRect(grid->model()->index(row - 1, column - 1)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
  }

  // Presses the mouse on row `from`'s number and lets go over row `to`.
  static void DragRow(ListGrid* grid, int from, int to) {
    // Column 0 is the row-number column, which is where a drag has to start to move whole rows.
    const auto centre = [grid](int row) {
      return grid->visualRect(grid->model()->index(row - 1, 0)).center();
    };
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, centre(from));
    QTest::mouseMove(grid->viewport(), centre(to));
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, centre(to));
  }

  // A temporary folder holding the ini files and the images the tests write.
  DataFolder data_;
  // Collects the errors, questions and warnings the page shows, and answers questions from
  // ok_answers in order.
  RecordingOperator user_;
  std::unique_ptr<MainWindow> window_;
  // Owned by window_; set once the window exists.
  ChannelsPage* page_ = nullptr;
};

TEST_F(ChannelsPageTest, ReadingAFileThroughItsDialogEnablesTheCommands) {
  // Read, save, add, edit, delete, move, find, copy, cut, paste.
  EXPECT_EQ(Enabled(), "1000000000");
  EXPECT_FALSE(Control<QCheckBox>("ActiveBox")->isEnabled());
  DialogAnswer seen;
  // Queues the path and filter index 0 for the next file dialog, and records in `seen` the filters
  // that dialog offered.
  AnswerNextDialog(seen, WriteImage("list.bin", sim::MakeFlashImageWithChannels()), 0);
  QTest::mouseClick(Control("Button13"), Qt::LeftButton);
  EXPECT_EQ(seen.filters, (QStringList{"Archivo FLASH (BIN, RCU o RCS) (*.bin *.rcu *.rcs)",
                                       "Archivo RAM (BIN) (*.bin)"}));
  ASSERT_TRUE(list().list_loaded());
  // Paste is still off because the clipboard is empty.
  EXPECT_EQ(Enabled(), "1111111110");
  EXPECT_TRUE(Control<QCheckBox>("ActiveBox")->isEnabled());
  EXPECT_EQ(Control<QLabel>("TcsSection")->text(), "00 (000040)");
  EXPECT_EQ(Control<QLabel>("TptSection")->text(), "01 (010000)");
  // The grid always shows 999 rows, even though the image holds 64 channels.
  EXPECT_EQ(page_->channel_grid()->model()->rowCount(), 999);
  EXPECT_EQ(page_->channel_grid()->model()->headerData(1, Qt::Horizontal).toString(), "NOMBRE");

  // The transponder page: no search; paste waits for transponder rows.
  page_->inner_pages()->setCurrentWidget(page_->transponder_sheet());
  // The transponder page has no search, and paste stays off until transponder rows have been
  // copied.
  EXPECT_EQ(Enabled(), "1111110110");

  // A file without a transponder table unloads the list and empties both tables.
  std::string no_tpt = sim::MakeFlashImageWithChannels();
  // Overwriting three bytes inside the transponder table stops the loader from recognising it,
  // which leads to the error checked next.
  no_tpt.replace(sim::kSimTransponderTable + 32, 3, "XXX");
  page_->LoadListFile(WriteImage("bad.bin", no_tpt), false);
  EXPECT_EQ(user_.errors.back(), "¡ No se ha encontrado ninguna tabla de transpondedores !");
  EXPECT_FALSE(list().list_loaded());
  EXPECT_EQ(Name(1), "");
  EXPECT_EQ(list().transponders().Cell(1, T::kFrec), "");
  EXPECT_EQ(Enabled(), "1000000000");

  // A file that does not exist gets the same message as one that is in use. Only its start is
  // compared.
  page_->LoadListFile(data_.path() + "/missing.bin", false);
  EXPECT_TRUE(user_.errors.back().starts_with(
      "No se puede abrir el archivo porque otra aplicación lo está usando."));
}

TEST_F(ChannelsPageTest, ARamListHasNoTransponderPage) {
  LoadList();
  // A RAM dump: zeros, with five 30-byte channel records copied from just after the flash channel
  // table's 68-byte header.
  std::string ram(0x7600, '\0');
  const std::string flash = sim::MakeFlashImageWithChannels();
  ram.replace(0, 30 * 5, flash.substr(sim::kSimChannelTable + 68, 30 * 5));
  // Starts on the transponder page to show that loading a RAM list switches back to the channel
  // page.
  page_->inner_pages()->setCurrentWidget(page_->transponder_sheet());
  page_->LoadListFile(WriteImage("ram.bin", ram), true);
  EXPECT_TRUE(list().ram_list());
  EXPECT_EQ(page_->inner_pages()->currentWidget(), page_->channel_sheet());
  EXPECT_FALSE(page_->inner_pages()->isTabEnabled(1));
  EXPECT_EQ(Control<QLabel>("TcsSection")->text(), "RAM");
  EXPECT_EQ(Control<QLabel>("TptSection")->text(), "");
  EXPECT_FALSE(Control("Button6")->isEnabled());  // nothing to add a flash list to
  EXPECT_EQ(list().channels().Cell(1, C::kSat), "");
  EXPECT_EQ(Control<QLabel>("BoxFrequency")->text(), "");
  // A double click on the transponder grid opens nothing.
  DoubleClick(page_->transponder_grid(), 1, 4);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ChannelsPageTest, CopyAndPasteGoThroughTheSystemClipboard) {
  LoadList();
  ListGrid* grid = page_->channel_grid();
  // The selection is the inclusive range of rows 2 to 3.
  grid->SelectRows({2, 3});
  QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), RowText(list().channels(), 2, 3));
  // Paste is enabled as soon as channel rows are on the clipboard.
  EXPECT_TRUE(Control("Button20")->isEnabled());
  page_->inner_pages()->setCurrentWidget(page_->transponder_sheet());
  EXPECT_FALSE(Control("Button20")->isEnabled());  // channel rows do not paste here
  page_->inner_pages()->setCurrentWidget(page_->channel_sheet());

  const std::string second = Name(2);
  const std::string third = Name(3);
  const std::string fifth = Name(5);
  // Pasting at row 5 inserts the copied rows: rows 2 and 3 land on 5 and 6, the old row 5 moves to
  // 7, and the number column is renumbered.
  grid->SelectRows({5, 5});
  QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Name(5), second);
  EXPECT_EQ(Name(6), third);
  EXPECT_EQ(Name(7), fifth);
  EXPECT_EQ(list().channels().Cell(7, C::kNumber), "7");
  EXPECT_TRUE(user_.questions.empty());  // only empty rows fell off the end

  // Ctrl+Z undoes the paste, Ctrl+Y does it again.
  QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Name(5), fifth);
  QTest::keyClick(grid, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Name(5), second);

  // Transponder rows copied on their page paste there only.
  page_->inner_pages()->setCurrentWidget(page_->transponder_sheet());
  page_->transponder_grid()->SelectRows({1, 1});
  // Button16 is copy, here clicked instead of pressing Ctrl+C.
  QTest::mouseClick(Control("Button16"), Qt::LeftButton);
  EXPECT_TRUE(Control("Button20")->isEnabled());
  page_->inner_pages()->setCurrentWidget(page_->channel_sheet());
  EXPECT_FALSE(Control("Button20")->isEnabled());
}

TEST_F(ChannelsPageTest, APasteThatPushesChannelsOffTheEndAsksFirst) {
  LoadList(999, 12);  // every channel row in use
  ListGrid* grid = page_->channel_grid();
  // With all 999 rows in use, pasting two rows pushes the last two off the end.
  grid->SelectRows({1, 2});
  page_->CopyRows();
  const std::string last = Name(999);
  grid->SelectRows({10, 10});
  // The first question is answered with Cancel.
  user_.ok_answers = {false};
  page_->PasteRows();
  ASSERT_EQ(user_.questions.size(), 1u);
  // The question states how many channels would be lost.
  EXPECT_NE(user_.questions[0].find(" 2\n"), std::string::npos) << user_.questions[0];
  EXPECT_TRUE(user_.warnings[0]);
  EXPECT_EQ(Name(999), last);  // Cancel: nothing pasted
  user_.ok_answers = {true};
  // This time OK is answered: row 10 becomes a copy of row 1, and the old last row is gone.
  page_->PasteRows();
  EXPECT_EQ(Name(10), Name(1));
  EXPECT_NE(Name(999), last);
}

TEST_F(ChannelsPageTest, KeysDragsAndStatusBoxesEditTheSelectedRows) {
  LoadList();
  ListGrid* grid = page_->channel_grid();
  // Key 3 sets the encryption shown in the status field and in the encryption list (index 3); key
  // 6 changes it again. The other status digits stay as given here.
  list().channels().SetCell(4, C::kSta, "2C");
  grid->SelectRows({4, 4});
  QTest::keyClick(grid, Qt::Key_3);
  EXPECT_EQ(Sta(4), "6C");
  EXPECT_EQ(Control<QComboBox>("EncryptionList")->currentIndex(), 3);
  QTest::keyClick(grid, Qt::Key_6);
  EXPECT_EQ(Sta(4), "0C");

  // The unchecked "Activo" pressed over three rows sets the bit in all three.
  for (const auto& [row, sta] : {std::pair{1, "00"}, {2, "04"}, {3, "20"}}) {
    list().channels().SetCell(row, C::kSta, sta);
  }
  grid->SelectRows({1, 3});
  auto* active = Control<QCheckBox>("ActiveBox");
  ASSERT_FALSE(active->isChecked());
  // Clicking 6 pixels from the left hits the check indicator rather than the text.
  QTest::mouseClick(active, Qt::LeftButton, {}, QPoint(6, active->height() / 2));
  EXPECT_EQ(Sta(1), "04");
  EXPECT_EQ(Sta(2), "04");
  EXPECT_EQ(Sta(3), "24");
  EXPECT_TRUE(active->isChecked());

  // A row dragged by its number takes its place; the rows between shift up.
  const std::string first = Name(1);
  const std::string second = Name(2);
  // Row 1 dropped on row 4: rows 2 to 4 move up one, and the numbers are rewritten to match the
  // new places.
  DragRow(grid, 1, 4);
  EXPECT_EQ(Name(1), second);
  EXPECT_EQ(Name(4), first);
  EXPECT_EQ(list().channels().Cell(4, C::kNumber), "4");

  // Backspace deletes the selection and the box shows the row now there.
  grid->SelectRows({1, 1});
  const std::string next = Name(2);
  QTest::keyClick(grid, Qt::Key_Backspace);
  EXPECT_EQ(Name(1), next);
  EXPECT_EQ(Control<QLabel>("BoxNumber")->text().toStdString(),
            list().channels().Cell(1, C::kTrsp));
}

TEST_F(ChannelsPageTest, DraggingATransponderCarriesItsChannels) {
  LoadList(64, 12);
  page_->inner_pages()->setCurrentWidget(page_->transponder_sheet());
  const std::string frec = list().transponders().Cell(1, T::kFrec);
  // Moving transponder 1 to place 3 also changes the transponder number of every channel that
  // pointed at it.
  DragRow(page_->transponder_grid(), 1, 3);
  EXPECT_EQ(list().transponders().Cell(3, T::kFrec), frec);
  EXPECT_EQ(list().channels().Cell(1, C::kTrsp), "3");  // channel 1 was on transponder 1
}

TEST_F(ChannelsPageTest, WhileATaskRunsTheTransponderTableIsReadButNotChanged) {
  LoadList();
  // Locking disables the channel sheet and the commands, but the transponder grid stays enabled so
  // it can still be read and scrolled.
  window_->LockPages();
  EXPECT_FALSE(page_->channel_sheet()->isEnabled());
  EXPECT_FALSE(Control("Button13")->isEnabled());
  EXPECT_TRUE(page_->transponder_grid()->isEnabled());
  page_->inner_pages()->setCurrentWidget(page_->transponder_sheet());
  const std::string first = list().transponders().Cell(1, T::kFrec);
  page_->transponder_grid()->SelectRows({1, 1});
  // While locked, the delete key leaves the table as it was.
  QTest::keyClick(page_->transponder_grid(), Qt::Key_Backspace);
  EXPECT_EQ(list().transponders().Cell(1, T::kFrec), first);
  window_->UnlockPages();
  EXPECT_EQ(Enabled(), "1111110110");  // the commands as the list allows, not all of them
  // After unlocking, the same key deletes row 1.
  QTest::keyClick(page_->transponder_grid(), Qt::Key_Backspace);
  EXPECT_NE(list().transponders().Cell(1, T::kFrec), first);
}

TEST_F(ChannelsPageTest, MoveToKeepsItsFieldInsideTheTable) {
  LoadList();
  // The position field allows three digits, enough for 999 rows; the config test shows it grow to
  // four with more rows.
  auto* position = Control<QLineEdit>("Edit6");
  EXPECT_EQ(position->maxLength(), 3);
  position->clear();
  // Letters are rejected, so only the 2 is kept.
  QTest::keyClicks(position, "2x");
  EXPECT_EQ(position->text(), "2");
  const std::string fifth = Name(5);
  page_->channel_grid()->SelectRows({5, 6});
  // Button17 moves the selected rows 5 and 6 so that they start at the typed position 2.
  QTest::mouseClick(Control("Button17"), Qt::LeftButton);
  EXPECT_EQ(Name(2), fifth);
  // A position of 0 is raised to 1, the first row.
  position->setText("0");
  QTest::mouseClick(Control("Button17"), Qt::LeftButton);
  EXPECT_EQ(position->text(), "1");
}

TEST_F(ChannelsPageTest, TheGridsShareTheirWidthByTheFixedRule) {
  LoadList();
  window_->resize(1000, 700);
  QApplication::processEvents();
  for (ListGrid* grid : {page_->channel_grid(), page_->transponder_grid()}) {
    // The grid's parent is its tab page; that page must be current for the grid to get its real
    // width.
    page_->inner_pages()->setCurrentWidget(grid->parentWidget());
    QApplication::processEvents();
    // The expected widths are worked out by ColumnWidths from the grid kind and the grid's current
    // width, and compared column by column.
    const auto widths =
        ColumnWidths(grid == page_->channel_grid() ? GridKind::kChannels : GridKind::kTransponders,
                     grid->width());
    for (int column = 0; column < kListColumnCount; ++column) {
      EXPECT_EQ(grid->columnWidth(column), widths[static_cast<size_t>(column)]) << column;
    }
  }
  // The tab widget leaves 158 pixels of the page's width for the controls beside it, and the group
  // box sits 60 pixels above the page's bottom.
  EXPECT_EQ(page_->inner_pages()->width(), page_->width() - 158);
  EXPECT_EQ(Control<QGroupBox>("GroupBox10")->y(), page_->height() - 60);
  // Row colours and alignments come from the model.
  const QModelIndex name = page_->channel_grid()->model()->index(0, 1);
  EXPECT_EQ(name.data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
            Qt::AlignLeft | Qt::AlignVCenter);
  const Rgb colour = list().channels().Colour(1);
  EXPECT_EQ(name.data(Qt::BackgroundRole).value<QColor>(),
            QColor(colour.red, colour.green, colour.blue));
}

TEST_F(ChannelsPageTest, SavingWritesTheImageTheTextAndTheHtml) {
  LoadList();
  // Deleting row 1 before saving lets the reload show that the file holds the edited list.
  page_->channel_grid()->SelectRows({1, 1});
  QTest::keyClick(page_->channel_grid(), Qt::Key_Backspace);
  const QString bin = data_.path() + "/saved.bin";
  // The second argument picks the format by index: 0 writes the flash image, 3 plain text equal to
  // TableText, and 4 HTML.
  page_->SaveListAs(bin, 0);
  const std::string saved = data_.Read("saved.bin").toStdString();
  ASSERT_FALSE(saved.empty());
  const std::string second = Name(1);
  page_->LoadListFile(bin, false);
  EXPECT_EQ(Name(1), second);

  page_->SaveListAs(data_.path() + "/list.txt", 3);
  EXPECT_EQ(data_.Read("list.txt").toStdString(), TableText(list().channels()));
  // The HTML is written from the current sheet, so the transponder table with its FREC column is
  // saved.
  page_->inner_pages()->setCurrentWidget(page_->transponder_sheet());
  page_->SaveListAs(data_.path() + "/list.htm", 4);
  EXPECT_NE(data_.Read("list.htm").indexOf("FREC"), -1);
  EXPECT_TRUE(user_.errors.empty());
}

TEST_F(ChannelsPageTest, AddingASecondListAppendsAndKeepsTheFirstListsPlace) {
  LoadList(10, 3);
  // 10 channels on 3 transponders, then 5 channels on 2 more. The added list's transponder 1
  // becomes 4, and its rows are appended after ours.
  page_->AddListFile(WriteImage("second.bin", sim::MakeFlashImageWithChannels(5, 2)));
  EXPECT_EQ(list().channels().Cell(11, C::kTrsp), "4");  // its first transponder follows ours
  EXPECT_EQ(list().transponders().Cell(4, T::kTrsp), list().transponders().Cell(1, T::kTrsp));
  EXPECT_EQ(Control<QLabel>("TcsSection")->text(), "0 (00000)");
  EXPECT_EQ(Control<QLabel>("TptSection")->text(), "1 (10000)");
  EXPECT_EQ(list().tcs_position().offset, 0x20u);
}

TEST_F(ChannelsPageTest, EnterAndADoubleClickOpenTheSelectedRowsDialog) {
  LoadList();
  page_->channel_grid()->SelectRows({7, 7});
  QString opened;
  // A zero-delay timer runs inside the modal dialog's own event loop, which starts while the key
  // press is still being handled.
  QTimer::singleShot(0, [&opened] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    opened = modal->objectName();
    modal->findChild<QLineEdit*>("NameEdit")->setText("Renombrado");
    modal->findChild<QPushButton*>("OkButton")->click();
  });
  QTest::keyClick(page_->channel_grid(), Qt::Key_Return);
  // Return on a channel row opens the channel dialog, TForm2; the OK click stores the new name.
  EXPECT_EQ(opened, "TForm2");
  EXPECT_EQ(Name(7), "Renombrado");
  // The focus back in the grid, as closing the dialog leaves it on a desktop.
  QApplication::setActiveWindow(window_.get());
  page_->channel_grid()->setFocus();
  QTest::keyClick(page_->channel_grid(), Qt::Key_Z, Qt::ControlModifier);  // the dialog's Ok
  EXPECT_NE(Name(7), "Renombrado");

  page_->inner_pages()->setCurrentWidget(page_->transponder_sheet());
  ListGrid* grid = page_->transponder_grid();
  // On the transponder page, the double click opens TForm3, which is closed with Cancel.
  QTimer::singleShot(0, [&opened] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    opened = modal->objectName();
    modal->findChild<QPushButton*>("CancelButton")->click();
  });
  DoubleClick(grid, 2, 4);
  EXPECT_EQ(opened, "TForm3");
}

// The window's own message boxes and section chooser, not a recording user.
TEST(ChannelsPageChooserTest, AnImageWithCopiesInThreeSectionsAsksWhichToLoad) {
  DataFolder data;
  MainWindow window(MainWindowOptions{data.folder(), {}, {}, {}});
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  std::string image = sim::MakeFlashImageWithChannels(64, 12);
  // One whole channel table: its 68-byte header and 999 records of 30 bytes each.
  const std::string table = image.substr(sim::kSimChannelTable, 68 + 999 * 30);
  std::string renamed = table;
  // The first channel's name in the middle copy is changed to show which copy gets loaded.
  renamed.replace(68, 5, "TRES ");
  // The two extra copies give three sections in the image: the original and the ones at 0x30000
  // and 0x60000.
  image.replace(0x30000, renamed.size(), renamed);
  image.replace(0x60000, table.size(), table);
  data.Write("copies.bin", QByteArray::fromStdString(image));
  std::vector<QString> listed;
  QTimer::singleShot(0, [&listed] {
    auto* chooser = qobject_cast<SectionChooser*>(QApplication::activeModalWidget());
    ASSERT_NE(chooser, nullptr);
    for (int row = 0; row < chooser->grid()->rowCount(); ++row) {
      listed.push_back(chooser->grid()->item(row, 0)->text());
    }
    // Down moves from the first listed section to the second, so the copy at 030000 with "TRES "
    // is loaded.
    QTest::keyClick(chooser->grid(), Qt::Key_Down);
    chooser->findChild<QPushButton*>("OkButton")->click();
  });
  window.channels_page()->LoadListFile(data.path() + "/copies.bin", false);
  EXPECT_EQ(listed, (std::vector<QString>{"000020", "030000", "060000"}));
  EXPECT_EQ(window.channel_list().channels().Cell(1, C::kNombre).substr(0, 5), "TRES ");
  EXPECT_EQ(window.channels_page()->findChild<QLabel*>("TcsSection")->text(), "03 (030000)");
}

TEST_F(ChannelsPageTest, TheSearchWindowFindsDownwardsAndStaysOnTop) {
  LoadList();
  // Both names contain "zqx" in different cases, so the search matches any part of a name and
  // ignores case.
  list().channels().SetCell(3, C::kNombre, "Canal ZQX");
  list().channels().SetCell(40, C::kNombre, "eurozqx");
  QTest::mouseClick(Control("Button14"), Qt::LeftButton);
  ChannelSearch* search = page_->search_window();
  ASSERT_TRUE(search->isVisible());
  EXPECT_FALSE(search->isModal());
  EXPECT_TRUE(search->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(search->objectName(), "TForm5");
  page_->channel_grid()->SelectRows({1, 1});
  // Each Return searches from below the current selection, so from row 1 it finds 3, then 40.
  QTest::keyClicks(search->name(), "zqx");
  QTest::keyClick(search->name(), Qt::Key_Return);
  EXPECT_EQ(page_->channel_grid()->Selection().top, 3);
  QTest::keyClick(search->name(), Qt::Key_Return);
  EXPECT_EQ(page_->channel_grid()->Selection().top, 40);
  EXPECT_TRUE(search->isVisible());
  // With no match after row 40, an error is shown and the selection stays where it was.
  QTest::keyClick(search->name(), Qt::Key_Return);
  EXPECT_EQ(user_.errors.back(), "¡ No hay ningún canal con ese nombre !");
  EXPECT_EQ(page_->channel_grid()->Selection().top, 40);
  // Escape hides the window instead of closing it, and it stays available on the page.
  QTest::keyClick(search->name(), Qt::Key_Escape);
  EXPECT_FALSE(search->isVisible());
}

}  // namespace
}  // namespace atalaya
