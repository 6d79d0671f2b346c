/*
 * Tests the EEPROM page of the main window: the hex grid's layout and hand edits, clearing,
 * refusing a bad image, reading and writing a virtual decoder over the serial port, the terminal,
 * Tab focus, a reply timeout, a port given only for this run, and a save/open round trip. Each
 * test builds a fresh MainWindow over its own DataFolder. A RecordingOperator collects the errors
 * and information messages the window gives, so tests check them instead of clicking message
 * boxes. EditCell drives the grid's in-place editor the way a user would.
 */
#include "gui/eeprom/eeprom_page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "core/service/checksum.h"
#include "gui/eeprom/hex_grid.h"
#include "gui/main/main_window.h"
#include "gui/service/terminal_page.h"
#include "gui/shell/log_pane_widget.h"
#include "gui/shell/page_lock.h"
#include "support/virtual_decoder_process.h"
#include "test_support.h"

namespace atalaya {
namespace {

class EepromPageTest : public ::testing::Test {
 protected:
  // Passes the test's data folder and an optional serial device to the window, then waits until it
  // is exposed so key and focus events reach its widgets.
  std::unique_ptr<MainWindow> Open(const QString& port = {}) {
    auto window = std::make_unique<MainWindow>(
        MainWindowOptions{data_.folder(), {}, port.toStdString(), {}}, &user_);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
  }

  // Types into the in-place editor of a cell and ends the edit with `end_key`.
  static void EditCell(HexGrid* grid, int row, int column, const QString& typed, Qt::Key end_key) {
    // Row and column are 1-based like image().SetCell and Cell, while the model is 0-based:
    // EditCell(grid, 3, 5, ...) edits model index (2, 4).
    const QModelIndex index = grid->model()->index(row - 1, column - 1);
    grid->setCurrentIndex(index);
    grid->edit(index);
    auto* editor = grid->findChild<QLineEdit*>("HexCellEditor");
    // A failed ASSERT in a void helper ends only the helper; the calling test keeps running.
    ASSERT_NE(editor, nullptr);
    // Typed text replaces the cell's old value instead of being added to it.
    editor->selectAll();
    if (typed.isEmpty()) {
      QTest::keyClick(editor, Qt::Key_Delete);
    } else {
      QTest::keyClicks(editor, typed);
    }
    QTest::keyClick(editor, end_key);
    // The view commits and closes on a queued call; then the closed editor goes away for good,
    // so the next edit finds its own.
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  DataFolder data_;
  // Holds the messages the window reports to the user, in the order they came.
  RecordingOperator user_;
};

TEST_F(EepromPageTest, TheGridShowsTheImageWithItsHeaders) {
  auto window = Open();
  HexGrid* grid = window->eeprom_page()->grid();
  EXPECT_EQ(grid->objectName(), "HexGrid");
  QAbstractItemModel* model = grid->model();
  // 128 rows of 16 bytes make the 2048-byte image; row 128's header is its first address, 127 × 16
  // = 0x7F0.
  ASSERT_EQ(model->rowCount(), 128);
  ASSERT_EQ(model->columnCount(), 16);
  EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "0");
  EXPECT_EQ(model->headerData(15, Qt::Horizontal).toString(), "F");
  EXPECT_EQ(model->headerData(0, Qt::Vertical).toString(), "000");
  EXPECT_EQ(model->headerData(127, Qt::Vertical).toString(), "7F0");
  EXPECT_EQ(model->index(5, 5).data().toString(), "FF");
  // SetCell(6, 6) is model index (5, 5), so the view follows the image without a refresh.
  window->image().SetCell(6, 6, "5A");
  EXPECT_EQ(model->index(5, 5).data().toString(), "5A");
  // The header column and the data columns share the width.
  const int header = grid->verticalHeader()->width();
  // Allows one pixel of rounding between the header width and the column width.
  EXPECT_LE(std::abs(grid->columnWidth(0) - header), 1);
}

TEST_F(EepromPageTest, HandEditsFollowTheTwoDigitRules) {
  auto window = Open();
  HexGrid* grid = window->eeprom_page()->grid();
  struct Case {
    QString typed;
    Qt::Key end;
    QString cell;
  };
  // Each case starts from 3C: lowercase is uppercased, a non-hex digit, an empty cell or a single
  // digit leave 3C, Escape drops the edit, and "4d9" ends as 4D.
  const Case cases[] = {
      {"a5", Qt::Key_Return, "A5"}, {"G1", Qt::Key_Return, "3C"}, {"", Qt::Key_Return, "3C"},
      {"7", Qt::Key_Return, "3C"},  {"12", Qt::Key_Escape, "3C"}, {"4d9", Qt::Key_Return, "4D"},
  };
  for (const Case& c : cases) {
    window->image().SetCell(3, 5, "3C");
    EditCell(grid, 3, 5, c.typed, c.end);
    EXPECT_EQ(window->image().Cell(3, 5), c.cell.toStdString()) << c.typed.toStdString();
  }
  // Editing row 3 selects that row for the range rules; model row 99 is 1-based row 100.
  EXPECT_EQ(window->edit_rules().selected_row(), 3);
  grid->setCurrentIndex(grid->model()->index(99, 0));
  EXPECT_EQ(window->edit_rules().selected_row(), 100);
}

TEST_F(EepromPageTest, BorrarFillsTheImageWithFF) {
  auto window = Open();
  window->image().SetCell(1, 1, "00");
  // An invalid cell in the last position must also be overwritten, so afterwards no cell is
  // invalid.
  window->image().SetCell(128, 16, "G");
  window->eeprom_page()->clear_button()->click();
  EXPECT_EQ(window->image().FirstInvalidCell(), std::nullopt);
  // 32 characters are 16 bytes at two hex digits each.
  EXPECT_EQ(window->image().RowText(1), std::string(32, 'F'));
  EXPECT_EQ(window->image().RowText(128), std::string(32, 'F'));
}

TEST_F(EepromPageTest, SendingAnImageWithABadCellSaysWhereAndSendsNothing) {
  auto window = Open();
  window->image().SetCell(27, 4, "F");
  window->eeprom_page()->send_button()->click();
  // Row 27, column 4 is address (27 − 1) × 16 + 3 = 0x1A3.
  EXPECT_EQ(user_.errors,
            std::vector<std::string>{"¡ La dirección 1A3 contiene un dato erroneo !"});
  // The page is unlocked again and the terminal pane is empty, so no line went out.
  EXPECT_TRUE(!IsPageLocked(window->findChild<QWidget*>("TabSheet1")));
  EXPECT_TRUE(window->terminal_page()->pane()->toPlainText().isEmpty());
}

QByteArray Pattern() {
  QByteArray bytes(2048, '\0');
  // Byte i is (13i + 5) mod 256, a known non-uniform image to compare against.
  for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 13 + 5) & 0xFF);
  return bytes;
}

TEST_F(EepromPageTest, ReceiveReadsTheDecoderThroughTheSerialPort) {
  const QString eeprom = data_.path() + "/decoder.bin";
  data_.Write("decoder.bin", Pattern());
  VirtualDecoderProcess decoder({"--eeprom", eeprom});
  ASSERT_TRUE(decoder.started());
  auto window = Open(decoder.device());
  EXPECT_TRUE(window->serial_port().IsOpen());
  // Switches away from the grid first so the test can check that receiving brings it back.
  window->eeprom_page()->inner_pages()->setCurrentIndex(1);

  window->eeprom_page()->receive_button()->click();
  // The page stays locked while the read is in progress.
  EXPECT_FALSE(!IsPageLocked(window->findChild<QWidget*>("TabSheet1")));
  EXPECT_EQ(window->eeprom_page()->inner_pages()->currentIndex(), 0);  // the grid comes into view
  ASSERT_TRUE(QTest::qWaitFor([&] { return !user_.information.empty(); }, 20000));
  EXPECT_EQ(user_.information, std::vector<std::string>{"¡ Eeprom leída con éxito !"});
  EXPECT_TRUE(!IsPageLocked(window->findChild<QWidget*>("TabSheet1")));
  const auto bytes = window->image().Bytes();
  ASSERT_TRUE(bytes);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bytes->data()), 2048), Pattern());
  // The log starts with the read request the page sent, followed by the decoder's reply.
  EXPECT_TRUE(window->eeprom_page()->log()->toPlainText().startsWith("%EE?00010F1\n$.EE"));

  // One row written back from the grid reaches the decoder's EEPROM.
  window->image().SetCell(8, 1, "00");
  window->edit_rules().Select(8);
  // With row 8 selected and the row range chosen, Send writes only that row.
  window->eeprom_page()->findChild<QRadioButton*>("RangeRow")->setChecked(true);
  user_.information.clear();
  window->eeprom_page()->send_button()->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !user_.information.empty(); }, 20000));
  EXPECT_EQ(user_.information, std::vector<std::string>{"¡ Eeprom escrita con éxito !"});
  // The decoder is stopped before its EEPROM file is read back.
  ASSERT_TRUE(decoder.Stop());
  QFile saved(eeprom);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  QByteArray expected = Pattern();
  // Row 8, column 1 is byte (8 − 1) × 16 = 0x70. Every other byte must still match Pattern, which
  // shows only the chosen row was written.
  expected[0x70] = 0;
  EXPECT_EQ(saved.readAll(), expected);
}

TEST_F(EepromPageTest, TheTerminalSendsTypedLinesAndShowsReplies) {
  VirtualDecoderProcess decoder({});
  ASSERT_TRUE(decoder.started());
  auto window = Open(decoder.device());
  QLineEdit* input = window->terminal_page()->input();
  LogPaneWidget* pane = window->terminal_page()->pane();
  // Return on an empty line must leave the pane empty.
  QTest::keyClick(input, Qt::Key_Return);  // an empty line sends nothing
  EXPECT_TRUE(pane->toPlainText().isEmpty());
  QTest::keyClicks(input, "%PR?");
  QTest::keyClick(input, Qt::Key_Return);
  EXPECT_TRUE(input->text().isEmpty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return pane->toPlainText().contains("$.PR"); }, 10000));
  // substr(4) keeps only what AddChecksum appends after "%PR?", so the pane shows the typed line
  // with its checksum, then the reply.
  EXPECT_EQ(pane->toPlainText(),
            "%PR?" + QString::fromStdString(AddChecksum("%PR?").substr(4)) + "\n$.PR");
  EXPECT_EQ(window->link().current_task(), ServiceTask::kTerminalLine);

  // Up calls the sent line back, Down returns to what was being typed.
  QTest::keyClicks(input, "%D");
  // Up replaces the unfinished "%D" with the last sent line; Down restores it.
  QTest::keyClick(input, Qt::Key_Up);
  EXPECT_EQ(input->text(), "%PR?");
  QTest::keyClick(input, Qt::Key_Down);
  EXPECT_EQ(input->text(), "%D");
}

// Tab goes on to the next control rather than from cell to cell.
TEST_F(EepromPageTest, TabLeavesTheHexGrid) {
  auto window = Open();
  // The window must be active for Tab to move the focus.
  QApplication::setActiveWindow(window.get());
  HexGrid* grid = window->eeprom_page()->grid();
  grid->setFocus();
  ASSERT_TRUE(grid->hasFocus());
  grid->setCurrentIndex(grid->model()->index(0, 0));
  QTest::keyClick(grid, Qt::Key_Tab);
  EXPECT_FALSE(grid->hasFocus());
  // Leaving with Tab keeps the current cell where it was.
  EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, 0));
}

TEST_F(EepromPageTest, ASilentDecoderTimesOutAndUnlocksThePages) {
  VirtualDecoderProcess decoder({"--silent"});
  ASSERT_TRUE(decoder.started());
  auto window = Open(decoder.device());
  // A short reply interval makes the no-reply error come well within the 10 s wait.
  window->link().set_reply_interval_ms(200);
  window->eeprom_page()->receive_button()->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !user_.errors.empty(); }, 10000));
  EXPECT_EQ(user_.errors[0],
            "¡ No hay respuesta del decodificador en ese puerto serie !\r\nComprueba que está en "
            "Modo de Servicio y que el puerto es el adecuado.");
  EXPECT_TRUE(!IsPageLocked(window->findChild<QWidget*>("TabSheet1")));
  EXPECT_TRUE(window->eeprom_page()->log()->toPlainText().endsWith(
      "¡ No hay respuesta del decodificador en ese puerto serie !"));
}

TEST_F(EepromPageTest, AnExtraPortIsUsedButNotSaved) {
  // The settings name port 4, but the decoder's device is used for this run. Closing writes
  // Puerto=-1, so that device is not kept.
  data_.Write("Atalaya.ini", "[TForm1]\r\nPuerto=4\r\n");
  VirtualDecoderProcess decoder({});
  ASSERT_TRUE(decoder.started());
  auto window = Open(decoder.device());
  EXPECT_TRUE(decoder.device().endsWith(window->serial_port().name()));
  window->close();
  EXPECT_TRUE(data_.Read("Atalaya.ini").contains("\r\nPuerto=-1\r\n"));
}

// "Guardar como..." with the binary entry and a bare name writes "name.bin", which the same
// entry of "Leer archivo..." then finds and loads.
TEST_F(EepromPageTest, SavingUnderAnEntryWithABareNameGivesThatEntrysExtension) {
  auto window = Open();
  window->settings().save_dialog_dir = data_.path().toStdString();
  window->settings().open_dialog_dir = data_.path().toStdString();
  window->image().SetCell(1, 1, "5A");
  DialogAnswer save;
  // The third argument picks the dialog's file-type entry. The bare name "raw" must gain that
  // entry's extension.
  AnswerNextDialog(save, data_.path() + "/raw", 2);
  window->eeprom_page()->save_button()->click();
  EXPECT_EQ(data_.Read("raw.bin").size(), 2048);
  EXPECT_FALSE(QFile::exists(data_.path() + "/raw.txt"));
  EXPECT_FALSE(QFile::exists(data_.path() + "/raw"));

  // Filling with FF first means the 5A checked below can only come from the loaded file.
  window->image().FillFF();
  DialogAnswer open;
  AnswerNextDialog(open, data_.path() + "/raw.bin", 2);
  window->eeprom_page()->open_button()->click();
  EXPECT_TRUE(user_.errors.empty());
  EXPECT_EQ(window->image().Cell(1, 1), "5A");
}

}  // namespace
}  // namespace atalaya
