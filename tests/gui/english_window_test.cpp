// The window in English, as a user who chose the shipped English language file sees it: every
// page, dialog, file dialog and message box, and the lines and messages of real operations on
// the virtual decoder. Every text shown must be English: neither a Spanish text of the table
// whose English differs, nor a text with words only Spanish uses.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <map>
#include <set>

#include "support/spanish_words.h"
#include "core/config/text_keys.h"
#include "core/config/text_table.h"
#include "gui/channels/channel_search.h"
#include "gui/channels/channels_page.h"
#include "gui/channels/list_grid.h"
#include "gui/config/config_page.h"
#include "gui/eeprom/eeprom_page.h"
#include "gui/image/picture_page.h"
#include "gui/jtag/jtag_page.h"
#include "gui/main/main_window.h"
#include "gui/shell/log_pane_widget.h"
#include "gui/shell/page_lock.h"
#include "gui/shell/scrolling_credits.h"
#include "sim/channel_image.h"
#include "support/virtual_decoder_process.h"
#include "test_support.h"

namespace atalaya {
namespace {

// A text as the eye compares it: without the shortcut marks, the surrounding spaces and the
// space Spanish puts before a colon ("FEC :" and "FEC:" read the same).
QString Normalized(QString text) {
  text.remove('&');
  text = text.trimmed();
  text.replace(" :", ":");
  return text;
}

// Where a text is shown: the object names from the window down, class names where none is set.
std::string PathOf(const QObject* object) {
  std::string path;
  for (; object != nullptr; object = object->parent()) {
    const QString name = object->objectName();
    path = (name.isEmpty() ? object->metaObject()->className() : name.toStdString()) +
           (path.empty() ? "" : "/" + path);
  }
  return path;
}

// Every text the window shows, each with the widget that shows it.
class ShownTexts {
 public:
  // `root` and everything in it, shown or not: a page's hidden controls are shown at times.
  void Collect(QWidget* root) {
    Take(root);
    for (QWidget* widget : root->findChildren<QWidget*>()) Take(widget);
  }

  // Each line of `text` as shown by `where`.
  void Add(const QObject* where, const QString& text) {
    for (const QString& line : text.split('\n')) {
      if (line.contains(QRegularExpression("[A-Za-z]"))) texts_.emplace(PathOf(where), line);
    }
  }

  bool Contains(const QString& text) const {
    return std::any_of(texts_.begin(), texts_.end(),
                       [&](const auto& shown) { return shown.second == text; });
  }

  // Fails naming each text that is Spanish: a Spanish text of the table whose English
  // differs, or a text with a word only Spanish uses.
  void ExpectEnglish(const TextTable& english) const {
    const TextTable spanish;
    std::map<QString, std::string> untranslated;  // Spanish text → its key
    for (const TextDefault& entry : kTextDefaults) {
      const QString text = Normalized(ToQt(spanish.Text(entry.key)));
      if (text != Normalized(ToQt(english.Text(entry.key)))) {
        untranslated.emplace(text, TextKeyName(entry.key));
      }
    }
    for (int i = 0; i < kExtraTextCount; ++i) {
      const auto extra = static_cast<ExtraText>(i);
      const QString text = Normalized(ToQt(spanish.Text(extra)));
      if (text != Normalized(ToQt(english.Text(extra)))) {
        untranslated.emplace(text, ExtraTextKeyName(extra));
      }
    }
    for (const auto& [where, text] : texts_) {
      const auto found = untranslated.find(Normalized(text));
      if (found != untranslated.end()) {
        ADD_FAILURE() << where << " shows the Spanish text of " << found->second << ": \""
                      << text.toStdString() << '"';
      }
      const std::vector<std::string> words = SpanishWordsIn(text.toStdString());
      if (!words.empty()) {
        ADD_FAILURE() << where << " shows the Spanish word \"" << words.front() << "\": \""
                      << text.toStdString() << '"';
      }
    }
  }

 private:
  void Take(QWidget* widget) {
    if (widget->isWindow()) Add(widget, widget->windowTitle());
    Add(widget, widget->toolTip());
    for (const QAction* action : widget->actions()) Add(widget, action->text());
    if (auto* label = qobject_cast<QLabel*>(widget)) Add(label, label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) Add(button, button->text());
    if (auto* group = qobject_cast<QGroupBox*>(widget)) Add(group, group->title());
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) Add(edit, edit->placeholderText());
    if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
      for (int i = 0; i < tabs->count(); ++i) Add(tabs, tabs->tabText(i));
    }
    // The language list names each language in its own tongue: "Español" stays.
    if (auto* list = qobject_cast<QComboBox*>(widget); list && list->objectName() != "ComboBox10") {
      for (int i = 0; i < list->count(); ++i) Add(list, list->itemText(i));
    }
    // Column titles; the cells hold the user's data (channel names, file names).
    if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && view->model()) {
      for (int column = 0; column < view->model()->columnCount(); ++column) {
        Add(view, view->model()->headerData(column, Qt::Horizontal).toString());
      }
    }
    if (auto* pane = qobject_cast<QPlainTextEdit*>(widget)) Add(pane, pane->toPlainText());
    if (auto* pane = qobject_cast<QTextEdit*>(widget)) Add(pane, pane->toPlainText());
    if (auto* credits = dynamic_cast<ScrollingCredits*>(widget)) {
      Add(credits, credits->lines().join('\n'));
    }
  }

  std::set<std::pair<std::string, QString>> texts_;
};

// Collects and closes every window the program puts up over the main one: modal dialogs and
// message boxes as Cancel or Esc would close them (the section chooser, which has no Cancel,
// with its Ok), and the message boxes that stay up beside the window.
class WindowWatcher {
 public:
  explicit WindowWatcher(ShownTexts& shown) : shown_(shown) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Check(); });
    timer_.start(10);
  }

  // Runs `action` and waits for the window it puts up, which must be named `name`, to be
  // collected and closed.
  void ExpectCloses(const std::string& name, const std::function<void()>& action) {
    const size_t before = closed_.size();
    action();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed_.size() > before; }, 30000)) << name;
    EXPECT_EQ(closed_[before], name);
  }

 private:
  void Check() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      Close(modal);
      return;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (qobject_cast<QMessageBox*>(window) && window->isVisible()) Close(window);
    }
  }

  void Close(QWidget* window) {
    shown_.Collect(window);
    const QString name = window->objectName();
    closed_.push_back(name.isEmpty() ? window->metaObject()->className() : name.toStdString());
    if (window->objectName() == "TForm4") {
      window->findChild<QPushButton*>("OkButton")->click();
    } else if (auto* dialog = qobject_cast<QDialog*>(window)) {
      dialog->reject();
    } else {
      window->close();
    }
  }

  ShownTexts& shown_;
  QTimer timer_;
  // The object name, or else the class name, of each window closed so far.
  std::vector<std::string> closed_;
};

// How the user came to English.
enum class Choice { kInTheSettingsFile, kInTheLanguageList };

class EnglishWindowTest : public ::testing::TestWithParam<Choice> {
 protected:
  EnglishWindowTest() {
    // The shipped data folder, whose language list holds "Español" then "English". The source's
    // own copy: the one beside the programs keeps the choices of whoever ran the window there.
    const QDir shipped(ATALAYA_SOURCE_DIR "/data/INIs");
    for (const QString& name : shipped.entryList(QDir::Files)) {
      QFile::copy(shipped.filePath(name), data_.path() + "/" + name);
    }
    settings_file_ = data_.Read("Atalaya.ini");
    EXPECT_TRUE(settings_file_.contains("Idioma1=English")) << "the shipped Atalaya.ini";
  }

  // The window with English chosen as `choice` says; `port` and `lpt` reach the decoder.
  std::unique_ptr<MainWindow> Open(Choice choice, const QString& port = {},
                                   const QString& lpt = {}) {
    data_.Write("Atalaya.ini",
                settings_file_ + (choice == Choice::kInTheSettingsFile ? "Idioma=1\r\n" : ""));
    auto window = std::make_unique<MainWindow>(
        MainWindowOptions{data_.folder(), {}, port.toStdString(), lpt.toStdString(), {}});
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    if (choice == Choice::kInTheLanguageList) {
      window->pages()->setCurrentWidget(window->config_page());
      Choose(window->config_page()->findChild<QComboBox*>("ComboBox10"), 1);
    }
    EXPECT_EQ(window->texts().Text(text_key::kReceive), "Receive");
    return window;
  }

  // An image whose channel table has copies in three sections, so loading it asks which.
  QString ListWithCopies() {
    std::string image = sim::MakeFlashImageWithChannels(64, 12);
    const std::string table = image.substr(sim::kSimChannelTable, 68 + 999 * 30);
    image.replace(0x30000, table.size(), table);
    image.replace(0x60000, table.size(), table);
    data_.Write("copies.bin", QByteArray::fromStdString(image));
    return data_.path() + "/copies.bin";
  }

  DataFolder data_;
  QByteArray settings_file_;
  ShownTexts shown_;
  // From before the window opens: a message it gives as it starts is checked too.
  WindowWatcher watcher_{shown_};
};

TEST_P(EnglishWindowTest, EveryPageDialogAndMessageIsInEnglish) {
  auto window = Open(GetParam());

  // Every page and inner page, as the user goes through them.
  PageControl* pages = window->pages();
  for (int i = 0; i < pages->count(); ++i) {
    pages->setCurrentIndex(i);
    auto* inner = pages->widget(i)->findChild<QTabWidget*>();
    for (int j = 0; j < (inner ? inner->count() : 1); ++j) {
      if (inner) inner->setCurrentIndex(j);
      QApplication::processEvents();
      shown_.Collect(pages->widget(i));
    }
  }

  // The tuning page: the section chooser, both row dialogs and the search window.
  ChannelsPage* tuning = window->channels_page();
  pages->setCurrentWidget(tuning);
  tuning->inner_pages()->setCurrentWidget(tuning->channel_sheet());
  watcher_.ExpectCloses("TForm4", [&] { tuning->LoadListFile(ListWithCopies(), false); });
  ASSERT_TRUE(window->channel_list().list_loaded());
  auto* edit = tuning->findChild<QPushButton*>("Button19");
  tuning->channel_grid()->SelectRows({2, 2});
  watcher_.ExpectCloses("TForm2", [&] { edit->click(); });
  tuning->inner_pages()->setCurrentWidget(tuning->transponder_sheet());
  tuning->transponder_grid()->SelectRows({2, 2});
  watcher_.ExpectCloses("TForm3", [&] { edit->click(); });
  tuning->inner_pages()->setCurrentWidget(tuning->channel_sheet());
  tuning->findChild<QPushButton*>("Button14")->click();
  ChannelSearch* search = tuning->search_window();
  ASSERT_TRUE(search->isVisible());
  shown_.Collect(search);
  QTest::keyClicks(search->name(), "zzqqxx");
  watcher_.ExpectCloses("QMessageBox", [&] {  // no such channel
    QTest::keyClick(search->name(), Qt::Key_Return);
  });
  QTest::keyClick(search->name(), Qt::Key_Escape);

  // The file dialogs: each offers its files in English.
  const std::pair<QWidget*, const char*> file_buttons[] = {
      {window->eeprom_page(), "OpenFileButton"},
      {window->eeprom_page(), "SaveFileButton"},
      {tuning, "Button13"},
      {tuning, "Button15"},
      {tuning, "Button6"},
      {window->picture_page(), "Button22"}};
  for (const auto& [page, name] : file_buttons) {
    pages->setCurrentWidget(page);
    watcher_.ExpectCloses("QFileDialog", [&] { page->findChild<QPushButton*>(name)->click(); });
  }

  // A capture file too short for its picture is shown with a message; then it can be saved.
  pages->setCurrentWidget(window->picture_page());
  data_.Write("short.bin", QByteArray(1000, '\0'));
  watcher_.ExpectCloses("QMessageBox",
                        [&] { window->picture_page()->LoadCapture(data_.path() + "/short.bin"); });
  watcher_.ExpectCloses("QFileDialog", [&] { window->picture_page()->save_button()->click(); });

  // Erasing a chip asks first; Cancel leaves the chip alone.
  pages->setCurrentWidget(window->jtag_page());
  watcher_.ExpectCloses("QMessageBox", [&] { window->jtag_page()->erase_button()->click(); });
  EXPECT_FALSE(IsPageLocked(window->jtag_page()));

  shown_.Collect(window.get());
  EXPECT_TRUE(shown_.Contains("Channel Table"));  // the English file was read
  shown_.ExpectEnglish(window->texts());
}

INSTANTIATE_TEST_SUITE_P(Chosen, EnglishWindowTest,
                         ::testing::Values(Choice::kInTheSettingsFile, Choice::kInTheLanguageList));

// Operations on the virtual decoder report in English: the EEPROM read over the serial port and
// the CPU code over JTAG, with their status rows, log lines and messages.
TEST_F(EnglishWindowTest, OperationsReportInEnglish) {
  VirtualDecoderProcess decoder({"--strict"});
  ASSERT_TRUE(decoder.started());
  auto window = Open(Choice::kInTheSettingsFile, decoder.device(), decoder.lpt());

  PageControl* pages = window->pages();
  pages->setCurrentWidget(window->eeprom_page());
  watcher_.ExpectCloses("QMessageBox", [&] { window->eeprom_page()->receive_button()->click(); });
  EXPECT_TRUE(shown_.Contains("Eeprom read successfully!"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !IsPageLocked(window->eeprom_page()); }, 5000));

  pages->setCurrentWidget(window->jtag_page());
  window->jtag_page()->cpu_button()->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !IsPageLocked(window->jtag_page()); }, 30000));
  EXPECT_TRUE(window->jtag_page()->log()->toPlainText().contains("CPU Type:"));

  shown_.Collect(window.get());
  shown_.ExpectEnglish(window->texts());
}

}  // namespace
}  // namespace atalaya
