/*
 * Builds a MainWindow over a temporary data folder, with a RecordingOperator in place of the user,
 * and checks what the window shows and keeps: page order and captions, status groups, locking,
 * size limits, anchoring, log panes, credits, language files and the settings file. Each test
 * opens a fresh window through the fixture. Tests that need real geometry, timers or work done at
 * show time call ShowAndWait first, since the minimum size, the version colour and the
 * unreadable-settings message only take effect once the window is up. Messages the window reports
 * land in user_.errors, which tests expect to be empty or to hold exactly one message.
 */
#include "gui/main/main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <array>

#include "gui/channels/channels_page.h"
#include "gui/eeprom/eeprom_page.h"
#include "gui/eeprom/hex_grid.h"
#include "gui/jtag/jtag_page.h"
#include "gui/lpt/firmware_page.h"
#include "gui/main/about_page.h"
#include "gui/service/terminal_page.h"
#include "gui/shell/log_pane_widget.h"
#include "gui/shell/logged_task_page.h"
#include "gui/shell/page_lock.h"
#include "gui/shell/scrolling_credits.h"
#include "gui/shell/task_status_box.h"
#include "test_support.h"

namespace atalaya {
namespace {

// Fixture for every test here: data_ is the folder the window reads and writes its settings in,
// and user_ records each message the window would show, so no dialog ever blocks a test.
class MainWindowTest : public ::testing::Test {
 protected:
  // Builds a window over data_'s folder with the other options left empty; construction reads
  // whatever settings and language files the test wrote beforehand, so data_.Write calls must come
  // before Open.
  std::unique_ptr<MainWindow> Open() {
    auto window =
        std::make_unique<MainWindow>(MainWindowOptions{data_.folder(), {}, {}, {}}, &user_);
    return window;
  }

  // Waits until the window is really on screen, then drains pending events so work queued for
  // after showing has run before the test checks it. ASSERT_TRUE inside a void helper returns only
  // from the helper, not from the test.
  void ShowAndWait(MainWindow& window) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
  }

  DataFolder data_;
  RecordingOperator user_;
};

TEST_F(MainWindowTest, PagesComeInTabOrderWithTheirCaptions) {
  auto window = Open();
  EXPECT_EQ(window->objectName(), "TForm1");
  EXPECT_EQ(window->windowTitle(), "Atalaya v4.0 (FINAL)");
  // Pairs of object name and tab caption in tab order; the names are not in numeric order, so
  // checking by index catches any reordering of the pages.
  const std::vector<std::pair<QString, QString>> expected = {
      {"TabSheet1", "Eeprom"},          {"TabSheet3", "Firmware (Paralelo+Serie)"},
      {"TabSheet2", "Firmware (JTag)"}, {"TabSheet6", "Terminal"},
      {"TabSheet7", "Sintonización"},   {"TabSheet10", "Imagen"},
      {"TabSheet5", "Configuración"},   {"TabSheet4", "Acerca de..."}};
  PageControl* pages = window->pages();
  ASSERT_EQ(pages->count(), static_cast<int>(expected.size()));
  for (int i = 0; i < pages->count(); ++i) {
    EXPECT_EQ(pages->widget(i)->objectName(), expected[static_cast<size_t>(i)].first);
    EXPECT_EQ(pages->tabText(i), expected[static_cast<size_t>(i)].second);
  }
  // The Eeprom page holds its own tab widget, with its tabs on the east side.
  QTabWidget* eeprom_inner = window->eeprom_page()->inner_pages();
  EXPECT_EQ(eeprom_inner->tabPosition(), QTabWidget::East);
  EXPECT_EQ(eeprom_inner->tabText(0), "Editor Hexadecimal");
  EXPECT_EQ(eeprom_inner->tabText(1), "Datos Interpretados");
  QTabWidget* tuning_inner = window->channels_page()->inner_pages();
  EXPECT_EQ(tuning_inner->widget(0)->objectName(), "TabSheet8");
  EXPECT_EQ(tuning_inner->tabText(0), "Tabla de Canales");
  EXPECT_EQ(tuning_inner->tabText(1), "Tabla de Transpondedores");
}

TEST_F(MainWindowTest, StatusGroupsShowTheirRowsAndValues) {
  auto window = Open();
  // The three pages with a status group share one layout: an " Estado " frame with five caption
  // labels and five value labels, the value labels told apart by the StatusValue prefix of their
  // names.
  for (TaskStatusBox* status : {window->eeprom_page()->status(), window->firmware_page()->status(),
                                window->jtag_page()->status()}) {
    EXPECT_EQ(status->title(), " Estado ");
    QStringList captions;
    for (QLabel* label : status->findChildren<QLabel*>()) {
      if (!label->objectName().startsWith("StatusValue")) captions << label->text();
    }
    EXPECT_EQ(captions.size(), 5);
    EXPECT_TRUE(captions.contains("Velocidad :"));
    EXPECT_TRUE(captions.contains("Tiempo rest.:"));
  }
  TaskStatusBox* status = window->eeprom_page()->status();
  auto* bar = window->eeprom_page()->findChild<QProgressBar*>();
  EXPECT_EQ(bar->maximum(), 127);
  EXPECT_FALSE(bar->isTextVisible());
  // Row 0 holds the task and row 2 the error count, which is right-aligned; Clear empties all five
  // rows and resets the bar to 0.
  status->ShowTask("Recibe");
  status->ShowErrors(3);
  status->SetProgress(40);
  EXPECT_EQ(status->value(0)->text(), "Recibe");
  EXPECT_EQ(status->value(2)->text(), "3");
  EXPECT_EQ(status->value(2)->alignment() & Qt::AlignRight, Qt::AlignRight);
  EXPECT_EQ(bar->value(), 40);
  status->Clear();
  for (int row = 0; row < 5; ++row) EXPECT_TRUE(status->value(row)->text().isEmpty());
  EXPECT_EQ(bar->value(), 0);
}

// At the window's first size, with the longest values each page's tasks write on real lines
// (hundreds of bytes a second on the serial port, tens of KiB on the parallel port), every
// caption and every value of the three status groups is whole.
TEST_F(MainWindowTest, StatusCaptionsAndValuesFitAtTheDefaultSize) {
  auto window = Open();
  ShowAndWait(*window);
  // Each case lists the five values in row order: task, address, errors, speed and remaining time.
  struct Case {
    TaskStatusBox* status;
    QWidget* page;
    std::array<const char*, 5> values;
  };
  const Case cases[] = {
      {window->eeprom_page()->status(),
       window->eeprom_page(),
       {"Verifica", "7F0", "10", "999.99b/s", "9999seg"}},
      {window->firmware_page()->status(),
       window->firmware_page(),
       {"Envía", "0013FFFF", "0", "999.9Kb/seg", "9999seg"}},
      {window->jtag_page()->status(),
       window->jtag_page(),
       {"Recibe", "C00D0000", "0", "999.99 Kb/seg", "9999 seg"}},
  };
  for (const Case& c : cases) {
    // Makes the page current first, so its status group has the width it will have in use.
    window->pages()->setCurrentWidget(c.page);
    c.status->ShowTask(c.values[0]);
    c.status->ShowAddress(c.values[1]);
    // ShowErrors takes a number, so that text is converted; the other rows take strings as
    // written.
    c.status->ShowErrors(std::stoi(c.values[2]));
    c.status->ShowSpeed(c.values[3]);
    c.status->ShowRemaining(c.values[4]);
    QApplication::processEvents();
    for (int row = 0; row < 5; ++row) {
      auto* caption = c.status->findChild<QLabel*>(QString("StatusCaption%1").arg(row));
      ASSERT_NE(caption, nullptr);
      // A label counts as whole when its content area is at least as wide as its text's advance in
      // the label's own font.
      EXPECT_GE(caption->contentsRect().width(),
                caption->fontMetrics().horizontalAdvance(caption->text()))
          << caption->text().toStdString();
      QLabel* value = c.status->value(row);
      EXPECT_GE(value->contentsRect().width(),
                value->fontMetrics().horizontalAdvance(value->text()))
          << value->text().toStdString() << " beside " << caption->text().toStdString();
      // Each value also carries its full text as a tooltip.
      EXPECT_EQ(value->toolTip(), value->text());
    }
  }
}

TEST_F(MainWindowTest, LockPagesDisablesAllButThePictureAndTheTransponderTable) {
  auto window = Open();
  // A child added to the tuning page after construction, to show that locking reaches every
  // control of the page and not only the ones the window built.
  auto* tuning_button = new QPushButton(window->channels_page());  // a control of the page
  window->LockPages();
  // A page counts as usable only if it is enabled and not marked locked, because a locked page can
  // keep its tab and its report widgets enabled.
  const auto enabled = [&](const char* name) {
    const QWidget* page = window->findChild<QWidget*>(name);
    return page->isEnabled() && !IsPageLocked(page);
  };
  for (const char* name : {"TabSheet1", "TabSheet2", "TabSheet3", "TabSheet4", "TabSheet5",
                           "TabSheet6", "TabSheet8"}) {
    EXPECT_FALSE(enabled(name)) << name;
  }
  EXPECT_FALSE(tuning_button->isEnabled());
  EXPECT_TRUE(enabled("TabSheet9"));
  EXPECT_TRUE(enabled("TabSheet10"));
  EXPECT_TRUE(window->pages()->tab(0)->isEnabled());  // locked pages can still be looked at
  // Their controls do not react, but what reports on the task stays readable.
  EXPECT_FALSE(window->eeprom_page()->receive_button()->isEnabled());
  EXPECT_FALSE(window->eeprom_page()->grid()->isEnabled());
  EXPECT_FALSE(window->terminal_page()->input()->isEnabled());
  for (QWidget* report : std::initializer_list<QWidget*>{
           window->eeprom_page()->status(), window->eeprom_page()->log(),
           window->firmware_page()->status(), window->firmware_page()->log(),
           window->firmware_page()->progress(), window->jtag_page()->log(),
           window->terminal_page()->pane()}) {
    EXPECT_TRUE(report->isEnabled()) << report->objectName().toStdString();
  }

  // UnlockPages restores every page, including the two that stayed usable, and re-enables the
  // controls that locking had disabled.
  window->UnlockPages();
  for (const char* name : {"TabSheet1", "TabSheet2", "TabSheet3", "TabSheet4", "TabSheet5",
                           "TabSheet6", "TabSheet8", "TabSheet9", "TabSheet10"}) {
    EXPECT_TRUE(enabled(name)) << name;
  }
  EXPECT_TRUE(tuning_button->isEnabled());
  EXPECT_TRUE(window->eeprom_page()->receive_button()->isEnabled());
  EXPECT_TRUE(window->terminal_page()->input()->isEnabled());
}

TEST_F(MainWindowTest, TheWindowCannotShrinkBelowTheLimitOnceShown) {
  // A saved size of 900 × 700, so the window opens larger than the limit.
  data_.Write("Atalaya.ini", "[TForm1]\r\nWindowWidth=900\r\nWindowHeight=700\r\n");
  auto window = Open();
  window->resize(300, 200);  // before showing any size is taken
  EXPECT_EQ(window->size(), QSize(300, 200));
  window->resize(900, 700);
  ShowAndWait(*window);
  // Once the window is shown, its width floors at 756: asking for 755 gives 756. A height of 570
  // is accepted, and asking for 700 × 500 keeps 756 × 570.
  window->resize(755, 700);
  EXPECT_EQ(window->width(), 756);
  window->resize(756, 570);
  EXPECT_EQ(window->size(), QSize(756, 570));
  window->resize(700, 500);
  EXPECT_EQ(window->size(), QSize(756, 570));
}

TEST_F(MainWindowTest, WithoutASettingsFileTheWindowOpensAtTheDefaults) {
  auto window = Open();
  // With no Atalaya.ini the window opens at 736 × 657 at the origin, on the first page, and
  // reports no error.
  EXPECT_EQ(window->size(), QSize(736, 657));
  EXPECT_EQ(window->pos(), QPoint(0, 0));
  EXPECT_EQ(window->pages()->currentIndex(), 0);
  ShowAndWait(*window);
  EXPECT_EQ(window->width(), 736);  // a smaller saved size is kept, not forced up
  EXPECT_TRUE(user_.errors.empty());
}

TEST_F(MainWindowTest, ControlsFollowTheAnchoringRules) {
  auto window = Open();
  ShowAndWait(*window);
  // A size other than the default, so each rule is checked after the anchored edges have moved.
  window->resize(1000, 760);
  QApplication::processEvents();
  struct Case {
    QWidget* page;
    QWidget* control;
    std::function<QRect(QSize)> rule;  // the expected geometry for the page size
  };
  auto* eeprom = window->eeprom_page();
  auto* terminal = window->terminal_page();
  auto* firmware = window->firmware_page();
  auto* jtag = window->jtag_page();
  // For example, on the terminal page the pane fills the width and stops 23 pixels short of the
  // bottom, leaving room for the 21-pixel input line anchored to the bottom edge.
  const std::vector<Case> cases = {
      {terminal, terminal->pane(), [](QSize p) { return QRect(0, 0, p.width(), p.height() - 23); }},
      {terminal, terminal->input(),
       [](QSize p) { return QRect(0, p.height() - 21, p.width(), 21); }},
      {firmware, firmware->log(),
       [](QSize p) { return QRect(175, 0, p.width() - 179, p.height() - 15); }},
      {jtag, jtag->log(), [](QSize p) { return QRect(175, 0, p.width() - 179, p.height() - 15); }},
      {eeprom, eeprom->inner_pages(),
       [](QSize p) { return QRect(0, 0, p.width() - 145, p.height() - 15); }},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.control->geometry(), c.rule(c.page->size()))
        << c.control->objectName().toStdString();
  }
  // Both pages derive from LoggedTaskPage; their status groups sit 134 pixels above the page's
  // bottom.
  for (LoggedTaskPage* page :
       {static_cast<LoggedTaskPage*>(firmware), static_cast<LoggedTaskPage*>(jtag)}) {
    EXPECT_EQ(page->status()->y(), page->height() - 134);
  }
  EXPECT_EQ(eeprom->status()->y(), eeprom->height() - 134);
  // The Eeprom log is anchored inside the hex editor sheet, not the page: it is 102 pixels tall
  // and sits 2 pixels from the sheet's bottom and right edges.
  QWidget* hex_sheet = eeprom->hex_editor_sheet();
  EXPECT_EQ(eeprom->log()->geometry(),
            QRect(0, hex_sheet->height() - 104, hex_sheet->width() - 2, 102));
  AboutPage* about = window->about_page();
  // The about panel must stay centred to within one pixel, which allows for an odd difference in
  // size.
  const QRect panel = about->panel()->geometry();
  EXPECT_LE(std::abs(panel.center().x() - about->rect().center().x()), 1);
  EXPECT_LE(std::abs(panel.center().y() - about->rect().center().y()), 1);
  EXPECT_EQ(window->channels_page()->inner_pages()->width(),
            window->channels_page()->width() - 158);
}

TEST_F(MainWindowTest, LogPaneMenuOffersCopyOnlyWithASelection) {
  auto window = Open();
  for (LogPaneWidget* pane : {window->eeprom_page()->log(), window->terminal_page()->pane(),
                              window->firmware_page()->log(), window->jtag_page()->log()}) {
    EXPECT_TRUE(pane->isReadOnly());
    // PrepareMenu builds the menu as it would be when opened, so Copy's state is checked again
    // after each change of selection.
    QMenu* menu = pane->PrepareMenu();
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), "Guardar como...");
    EXPECT_EQ(items[1]->text(), "Borrar");
    EXPECT_EQ(items[2]->text(), "Copiar");

    pane->Append("%EE?00");
    pane->Append("respuesta");
    EXPECT_FALSE(pane->PrepareMenu()->actions()[2]->isEnabled());
    pane->selectAll();
    EXPECT_TRUE(pane->PrepareMenu()->actions()[2]->isEnabled());
    pane->copy_action()->trigger();
    // Copy puts the selected lines on the clipboard, joined by a newline.
    EXPECT_EQ(QApplication::clipboard()->text(), "%EE?00\nrespuesta");
    pane->clear_action()->trigger();
    EXPECT_TRUE(pane->toPlainText().isEmpty());
  }
}

TEST_F(MainWindowTest, SavingALogPaneWritesCrLfLinesAndReportsFailures) {
  auto window = Open();
  LogPaneWidget* pane = window->terminal_page()->pane();
  const QString empty_file = data_.path() + "/empty.txt";
  // An empty pane still saves, producing a file of zero bytes.
  ASSERT_TRUE(pane->SaveTo(empty_file));
  EXPECT_EQ(data_.Read("empty.txt"), QByteArray());

  pane->Append("%PR?");
  pane->Append("¡ No hay respuesta del decodificador en ese puerto serie !");
  ASSERT_TRUE(pane->SaveTo(data_.path() + "/log.txt"));
  // Every line, the last one included, ends with CR LF.
  const QByteArray written(
      "%PR?\r\n¡ No hay respuesta del decodificador en ese puerto serie !\r\n");
  EXPECT_EQ(data_.Read("log.txt"), written);

  // A path inside a folder that does not exist fails: SaveTo returns false and exactly one error
  // is reported.
  EXPECT_FALSE(pane->SaveTo(data_.path() + "/missing/log.txt"));
  ASSERT_EQ(user_.errors.size(), 1u);
  EXPECT_TRUE(user_.errors[0].starts_with("No se ha podido guardar el archivo :"));
}

TEST_F(MainWindowTest, CreditsScrollOnlyWhileTheAboutPageShows) {
  auto window = Open();
  ShowAndWait(*window);
  ScrollingCredits* credits = window->about_page()->credits();
  // The credits stay still while another page is current and start scrolling when the about page
  // becomes current.
  EXPECT_FALSE(credits->IsScrolling());
  window->pages()->setCurrentWidget(window->about_page());
  EXPECT_TRUE(credits->IsScrolling());
  const int before = credits->offset();
  // 200 ms is enough for the offset to advance; scrolling stops on leaving the page and starts
  // again on coming back.
  QTest::qWait(200);
  EXPECT_GT(credits->offset(), before);
  window->pages()->setCurrentIndex(0);
  EXPECT_FALSE(credits->IsScrolling());
  window->pages()->setCurrentWidget(window->about_page());
  EXPECT_TRUE(credits->IsScrolling());
}

TEST_F(MainWindowTest, TheVersionLabelTakesItsColourWhenTheWindowComesUp) {
  auto window = Open();
  QLabel* version = window->about_page()->version_label();
  // The text is set at construction, while the colour and font are checked only after showing.
  EXPECT_EQ(version->text(), "v4.0 ");
  ShowAndWait(*window);
  EXPECT_EQ(version->palette().color(QPalette::WindowText), QColor(153, 51, 51));
  EXPECT_TRUE(version->font().bold());
  EXPECT_TRUE(version->font().italic());
}

TEST_F(MainWindowTest, ALanguageFileRenamesEveryCaptionThatShowsItsKey) {
  // Idioma0 names the language file Mini.ini, whose [Mini] section translates two keys; captions
  // whose keys it lacks keep their Spanish defaults.
  data_.Write("Atalaya.ini", "[TForm1]\r\nIdioma0=Mini\r\n");
  data_.Write("Mini.ini", "[Mini]\r\ntraduc47=EEPROM\r\ntraduc112=Copy\r\n");
  auto window = Open();
  EXPECT_EQ(window->pages()->tabText(0), "EEPROM");
  EXPECT_EQ(window->pages()->tabText(1), "Firmware (Paralelo+Serie)");
  EXPECT_EQ(window->jtag_page()->log()->copy_action()->text(), "Copy");
  EXPECT_EQ(window->terminal_page()->pane()->save_action()->text(), "Guardar como...");
}

TEST_F(MainWindowTest, ClosingSavesTheSettingsAndTheyComeBack) {
  auto window = Open();
  ShowAndWait(*window);
  window->resize(950, 720);
  // Changes three settings that must survive a close: size, current tab and baud.
  window->pages()->setCurrentIndex(3);
  window->settings().baud = 9;
  EXPECT_TRUE(window->close());
  EXPECT_TRUE(user_.errors.empty());
  const QByteArray saved = data_.Read("Atalaya.ini");
  // The saved file begins with an empty line before [TForm1].
  EXPECT_TRUE(saved.startsWith("\r\n[TForm1]\r\nTop="));
  EXPECT_TRUE(saved.contains("\r\nVelocidad=9\r\n"));
  EXPECT_TRUE(
      saved.contains("\r\nPesta\xF1"
                     "aActiva=3\r\n"));

  // A second window over the same folder reads the file written on close.
  auto again = Open();
  EXPECT_EQ(again->size(), QSize(950, 720));
  EXPECT_EQ(again->pages()->currentIndex(), 3);
  EXPECT_EQ(again->settings().baud, 9);
}

TEST_F(MainWindowTest, ASettingsFileThatCannotBeWrittenIsReportedAndTheWindowCloses) {
  // The settings folder does not exist, so writing the file on close fails; close still succeeds
  // and hides the window, and one error is reported.
  auto window = std::make_unique<MainWindow>(
      MainWindowOptions{data_.folder() + "no-such-folder/", {}, {}, {}}, &user_);
  ShowAndWait(*window);
  EXPECT_TRUE(window->close());
  EXPECT_FALSE(window->isVisible());
  ASSERT_EQ(user_.errors.size(), 1u);
  EXPECT_TRUE(user_.errors[0].starts_with("No se ha podido guardar la configuración"));
}

TEST_F(MainWindowTest, AnUnreadableSettingsFileIsReportedOnceAfterShowing) {
  // A directory named Atalaya.ini makes the settings file unreadable.
  QDir(data_.path()).mkdir("Atalaya.ini");
  auto window = Open();
  // Nothing is reported during construction. The message comes after the window shows, is not
  // repeated when the window is hidden and shown again, and the default settings stay in place.
  EXPECT_TRUE(user_.errors.empty());
  ShowAndWait(*window);
  QTest::qWait(20);
  window->hide();
  ShowAndWait(*window);
  QTest::qWait(20);
  ASSERT_EQ(user_.errors.size(), 1u);
  EXPECT_TRUE(user_.errors[0].starts_with("No se ha podido leer la configuración"));
  EXPECT_EQ(window->settings().parallel_base, 0x378);
}

// The toolkit's own words follow the program's language: Spanish buttons and file dialogs in
// Spanish, English ones in English.
TEST_F(MainWindowTest, TheToolkitsOwnWordsAreInTheChosenLanguage) {
  auto window = Open();
  // Builds a fresh message box and a non-native file dialog on every call, so each call reads the
  // toolkit's words as they stand at that moment; a missing lookInLabel gives an empty string.
  const auto words = [] {
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Cancel | QMessageBox::Abort | QMessageBox::Retry |
                           QMessageBox::Ignore);
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* look_in = dialog.findChild<QLabel*>("lookInLabel");
    return QStringList{box.button(QMessageBox::Cancel)->text(),
                       box.button(QMessageBox::Retry)->text(),
                       look_in != nullptr ? look_in->text() : QString()};
  };
  const QStringList spanish = words();
  EXPECT_EQ(spanish[0], "Cancelar");
  EXPECT_TRUE(spanish[2].startsWith("Ver en")) << spanish[2].toStdString();

  // Choosing the second entry of the language list and reloading the texts turns the toolkit's
  // words to English; choosing index 0 again restores exactly the first set.
  window->settings().languages = {"Español", "English"};
  window->settings().language = 1;
  window->LoadTexts();
  const QStringList english = words();
  EXPECT_EQ(english[0], "Cancel");
  EXPECT_EQ(english[1], "Retry");
  EXPECT_TRUE(english[2].startsWith("Look in")) << english[2].toStdString();

  window->settings().language = 0;
  window->LoadTexts();
  EXPECT_EQ(words(), spanish);
}

}  // namespace
}  // namespace atalaya
