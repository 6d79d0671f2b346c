/*
 * Builds the main window and owns what its pages share: the settings and their store, the text
 * table and its bindings, the EEPROM image, the channel list and the serial session. The
 * constructor loads settings, builds the eight pages, applies window settings and texts, then
 * wires the serial tasks and opens the port; each step reads what an earlier one made.
 * Parallel-port and JTAG work goes through a task runner with a copy of the settings, and results
 * come back through completion callbacks on the window. Errors found before the first show wait in
 * a list until then, and closing saves the settings unless a task is running.
 */
#include "gui/main/main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/config/cp1252.h"
#include "core/config/text_keys.h"
#include "core/jtag/firmware_checksum.h"
#include "core/service/terminal.h"
#include "core/shell/file_limits.h"
#include "gui/channels/channels_page.h"
#include "gui/config/config_page.h"
#include "gui/eeprom/eeprom_page.h"
#include "gui/eeprom/interpreted_page.h"
#include "gui/image/picture_page.h"
#include "gui/jtag/jtag_page.h"
#include "gui/lpt/firmware_page.h"
#include "gui/main/about_page.h"
#include "gui/service/terminal_page.h"
#include "gui/shell/logged_task_page.h"
#include "gui/shell/message_box_operator.h"
#include "gui/shell/page_lock.h"
#include "gui/shell/wheel_guard.h"
#include "platform/files/file_io.h"
#include "platform/lpt/port_for_run.h"
#include "platform/lpt/trap_file.h"

namespace atalaya {
namespace {

// `texts` is only stored by the message boxes, so it may still be unbuilt here.
Operator& ChooseUser(Operator* given, std::unique_ptr<Operator>& own, const TextTable& texts,
                     QWidget* window) {
  // A given operator is used as is and own stays empty; otherwise the window builds and owns a
  // message-box operator.
  if (given) return *given;
  own = std::make_unique<MessageBoxOperator>(texts, window);
  return *own;
}

// Numbers are shown as the user writes them; a separator outside ASCII falls back to the point.
char LocaleDecimalSeparator() {
  const QString point = QLocale().decimalPoint();
  // A locale with "," gives ','; a separator longer than one character or outside ASCII gives '.'.
  if (point.size() == 1 && point[0].unicode() < 0x80) return static_cast<char>(point[0].unicode());
  return '.';
}

// Saved sizes and positions come from a text file: keep them within what a screen can take.
int ScreenInt(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, -32000, 32000)); }

}  // namespace

// dialogs_ and context_ are handed settings_ and texts_ before either is loaded; the body fills
// them afterwards.
MainWindow::MainWindow(MainWindowOptions options, Operator* user)
    : user_(ChooseUser(user, own_user_, texts_, this)),
      store_(std::move(options.data_folder)),
      dialogs_(settings_.open_dialog_dir, settings_.save_dialog_dir),
      context_{texts_, bindings_, dialogs_, user_},
      lpt_(std::move(options.lpt)),
      trap_path_(TrapFilePath(options.trap, QCoreApplication::applicationDirPath().toStdString())) {
  setObjectName("TForm1");
  WheelGuard::Install();
  setWindowTitle("Atalaya v4.0 (FINAL)");

  std::vector<std::string> ports = std::move(options.serial_ports);
  const bool extra_port = !options.extra_port.empty();
  // The extra port is added only when absent, so the list given to Load holds it exactly once.
  if (extra_port && std::find(ports.begin(), ports.end(), options.extra_port) == ports.end()) {
    ports.push_back(options.extra_port);
  }
  settings_ = store_.Load(ports);
  // The saved choice is kept apart so closeEvent can put it back.
  port_from_file_ = settings_.port;
  if (extra_port) {
    // The index is found by search because the port may already have been in the list: ports {A,
    // B} with extra port B give 1.
    settings_.port =
        static_cast<int>(std::find(ports.begin(), ports.end(), options.extra_port) - ports.begin());
    extra_port_chosen_ = true;
  }
  // The file dialogs start in the data folder until the user picks another.
  std::string data_folder = store_.data_folder();
  // A trailing slash is dropped, so "x/" becomes "x".
  if (data_folder.ends_with('/')) data_folder.pop_back();
  if (settings_.open_dialog_dir.empty()) settings_.open_dialog_dir = data_folder;
  if (settings_.save_dialog_dir.empty()) settings_.save_dialog_dir = data_folder;

  // Needs settings_ loaded and is built before the pages, which hold it.
  channel_list_ = std::make_unique<ChannelList>(settings_, texts_, user_, LocaleDecimalSeparator());
  BuildPages();
  // Window settings come after the pages because they select the saved tab.
  ApplyWindowSettings();
  LoadTexts();
  // Reports read from texts_, so they come after LoadTexts; the serial tasks need the pages' logs,
  // and the port opens last, once the session exists.
  ReportRefusedFlashTypes();
  ConnectSerialTasks();
  OpenSerialPort();
}

MainWindow::~MainWindow() {
  // Hidden first, while every page is there: leaving the configuration page renames the
  // satellites on the tuning page. Then the pages, which hold references to the window's
  // members (the channel list, the image, the settings), go while those are still there.
  hide();
  delete pages_;
}

void MainWindow::BuildPages() {
  pages_ = new PageControl(this);
  pages_->setObjectName("PageControl1");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(pages_);

  eeprom_page_ = new EepromPage(context_, image_, rules_, fields_);
  firmware_page_ = new FirmwarePage(context_, settings_);
  jtag_page_ = new JtagPage(context_, settings_);
  terminal_page_ = new TerminalPage(context_);
  channels_page_ = new ChannelsPage(context_, *channel_list_, list_image_, settings_, *this);
  picture_page_ = new PicturePage(context_, settings_);
  // Lets the picture page widen the window; the height stays.
  picture_page_->on_window_width = [this](int width) { resize(width, height()); };
  // The callbacks let the configuration page reapply the serial line, reload texts, resize or
  // rename on the tuning page, report refused flash types and find the parallel-port route.
  config_page_ = new ConfigPage(
      context_, settings_, store_.Reader(),
      ConfigActions{[this] { ApplySerialSettings(); }, [this] { LoadTexts(); },
                    [this] { channels_page_->TableSizesChanged(); },
                    [this] { channels_page_->RenameSatellites(); },
                    [this] { ReportRefusedFlashTypes(); },
                    [this] { return ParallelPortRoute(lpt_, settings_.parallel_base, texts_); }});
  about_page_ = new AboutPage(context_);

  struct PageEntry {
    QWidget* page;
    const char* name;
    int caption;
  };
  // Tab order; the sheet numbers are the pages' long-standing names.
  const PageEntry entries[] = {
      {eeprom_page_, "TabSheet1", text_key::kEepromTab},
      {firmware_page_, "TabSheet3", text_key::kFirmwareTab},
      {jtag_page_, "TabSheet2", text_key::kJtagTab},
      {terminal_page_, "TabSheet6", text_key::kTerminalTab},
      {channels_page_, "TabSheet7", text_key::kTuningTab},
      {picture_page_, "TabSheet10", text_key::kPictureTab},
      {config_page_, "TabSheet5", text_key::kConfigurationTab},
      {about_page_, "TabSheet4", text_key::kAboutTab},
  };
  // Each tab's caption starts empty; the bindings fill it when LoadTexts applies the texts.
  for (const PageEntry& entry : entries) {
    entry.page->setObjectName(entry.name);
    pages_->addTab(entry.page, QString());
    bindings_.Tab(pages_, entry.page, entry.caption);
  }
}

void MainWindow::ConnectSerialTasks() {
  port_ = std::make_unique<QtSerialPort>(texts_, this);
  // The EEPROM page's log and status and the terminal pane receive the session's output.
  session_ = std::make_unique<ServiceSession>(
      *port_, reply_timer_, image_,
      ServiceSessionSinks{*eeprom_page_->log(), *eeprom_page_->status(), *terminal_page_->pane(),
                          *this, user_, texts_, clock_});
  FeedLink(*port_, reply_timer_, session_->link());
  // Said once, beside the window: the user may be typing in the terminal when an idle port goes.
  // The terminal pane, which shows the port's traffic, keeps it too. A task in progress ends at
  // its time-out.
  port_->on_lost = [this](std::string message) {
    terminal_page_->pane()->Append(message);
    user_.ShowNotice(message);
  };
  EepromTransfer& transfer = session_->eeprom();
  transfer.on_interpret = [this] { Interpret(); };
  transfer.on_show_hex_editor = [this] { eeprom_page_->ShowHexEditor(); };
  transfer.decimal_separator = LocaleDecimalSeparator();

  connect(eeprom_page_->receive_button(), &QPushButton::clicked, this,
          [this] { StartTransfer(TransferKind::kRead); });
  connect(eeprom_page_->send_button(), &QPushButton::clicked, this,
          [this] { StartTransfer(TransferKind::kWrite); });
  connect(eeprom_page_->verify_button(), &QPushButton::clicked, this,
          [this] { StartTransfer(TransferKind::kVerify); });
  // Clearing refreshes the interpreted view at once, so it never shows the old contents.
  connect(eeprom_page_->clear_button(), &QPushButton::clicked, this, [this] {
    image_.FillFF();
    Interpret();
  });
  connect(eeprom_page_->open_button(), &QPushButton::clicked, this, [this] {
    // Each open starts with the program's own format chosen; the save dialog keeps its last.
    eeprom_open_filter_ = 0;
    const QString path =
        dialogs_.AskOpenFile(this, texts_.Text(text_key::kEepromFileFilter), eeprom_open_filter_);
    // The chosen filter's index is cast straight to EepromFileFormat, so the filter entries must
    // follow that enum's order.
    if (!path.isEmpty()) LoadEepromFile(path, static_cast<EepromFileFormat>(eeprom_open_filter_));
  });
  connect(eeprom_page_->save_button(), &QPushButton::clicked, this, [this] {
    const QString path = dialogs_.AskSaveFile(this, texts_.Text(text_key::kEepromFileFilter),
                                              eeprom_save_filter_, "txt");
    if (!path.isEmpty()) SaveEepromFile(path, static_cast<EepromFileFormat>(eeprom_save_filter_));
  });
  connect(terminal_page_->input(), &QLineEdit::returnPressed, this, [this] { SendTerminalLine(); });
  ConnectUpload();
  ConnectJtag();
}

void MainWindow::ConnectUpload() {
  runner_ = std::make_unique<TaskRunner>(*this, user_, texts_, this);
  FirmwareUpload& upload = session_->EnableUpload(
      FirmwareUploadSinks{*firmware_page_->status(), *firmware_page_->log(),
                          *terminal_page_->pane(), *this, user_, texts_, clock_},
      ParallelSide{[this] { return MakeParallelPort(); }, [this] { return DelaysOf(settings_); }});
  // Taken once, when the upload is set up; a locale change later does not reach it.
  upload.decimal_separator = LocaleDecimalSeparator();
  // The bytes go on a worker thread while the window stays alive; the upload goes on on the
  // serial link afterwards, so the pages stay locked until it ends.
  upload.set_transfer_runner([this](FirmwareUpload::Work work, std::function<void()> then) {
    if (runner_->running()) {
      // Cannot happen while the pages are locked; should it, the upload still ends properly.
      then();
      return;
    }
    runner_->Start(*firmware_page_->status(), *firmware_page_->log(), std::move(work),
                   std::move(then), TaskRunner::PagesAfter::kLeave);
  });
  connect(firmware_page_->send_button(), &QPushButton::clicked, this, [this] { SendFirmware(); });
  connect(firmware_page_->check_button(), &QPushButton::clicked, this,
          [this] { session_->upload()->StartLptCheck(); });
}

void MainWindow::ConnectJtag() {
  connect(jtag_page_->cpu_button(), &QPushButton::clicked, this, [this] {
    // The CPU check reads neither the address, the length nor the settings.
    RunJtag([](const JtagContext& c, PortIo& port, const Settings&) { IdentifyCpu(port, c); });
  });
  connect(jtag_page_->receive_button(), &QPushButton::clicked, this, [this] { ReceiveJtag(); });
  connect(jtag_page_->send_button(), &QPushButton::clicked, this, [this] { SendJtag(); });
  connect(jtag_page_->erase_button(), &QPushButton::clicked, this, [this] { EraseJtagChip(); });
}

TrapSetup MainWindow::TrapForRun() {
  return TrapSetupForRun(trap_state_, settings_, trap_path_, lpt_);
}

// The snapshot is copied when the button is pressed, so settings changed during the task never
// reach the worker. texts_ and clock_ are reached through this, so the window must outlive the
// task, which closeEvent keeps by refusing to close while one runs.
void MainWindow::RunJtag(std::function<void(const JtagContext&, PortIo&, const Settings&)> work,
                         std::function<void()> done) {
  // What the worker uses is its own: the port, and the settings as the button found them.
  std::shared_ptr<PortIo> port = MakeParallelPort();
  auto snapshot = std::make_shared<const Settings>(settings_);
  // The separator is read here, on the window's thread, and handed to the worker by value.
  const char separator = LocaleDecimalSeparator();
  runner_->Start(
      *jtag_page_->status(), *jtag_page_->log(),
      [this, port, snapshot, separator, work = std::move(work)](TaskStatus& status, LogPane& log,
                                                                Operator& user) {
        JtagContext context{status, log, user, texts_, clock_};
        TakeJtagSettings(*snapshot, context);
        context.decimal_separator = separator;
        work(context, *port, *snapshot);
      },
      std::move(done));
}

void MainWindow::ReceiveJtag() {
  const JtagSource source = jtag_page_->source();
  // EEPROM data is read into its own image rather than a MemoryImage, so it takes its own branch
  // and never reaches HandOver.
  if (source == JtagSource::kEeprom) {
    const uint32_t offset = jtag_page_->address();
    const uint32_t count = jtag_page_->length();
    // The worker fills the shared optional and the completion callback reads it; both hold it, so
    // it outlives either.
    auto received = std::make_shared<std::optional<std::string>>();
    RunJtag(
        [=, trap = TrapForRun()](const JtagContext& c, PortIo& port, const Settings&) mutable {
          *received = ReceiveEeprom(port, offset, count, trap, c);
        },
        [=, this] {
          // An empty result leaves the EEPROM image and the current tab as they were.
          if (!*received) return;
          const std::string& bytes = **received;
          // The received bytes land at the chosen offset, so the rest of the image keeps its
          // contents.
          image_.LoadBytes(reinterpret_cast<const uint8_t*>(bytes.data()), offset, bytes.size());
          Interpret();
          pages_->setCurrentWidget(eeprom_page_);
        });
    return;
  }
  QString path;
  if (source == JtagSource::kFile) {
    // The destination is asked for before the transfer, so cancelling costs no read.
    int filter = 0;
    path = dialogs_.AskSaveFile(this, texts_.Text(text_key::kJtagFileFilter), filter, "bin");
    if (path.isEmpty()) return;
  }
  // The list kind is set before the read starts, so later sends can tell a RAM list from a FLASH
  // list.
  if (source == JtagSource::kRamTable) channel_list_->set_ram_list(true);
  if (source == JtagSource::kFlashTable) channel_list_->set_ram_list(false);
  const uint32_t address = jtag_page_->address();
  const uint32_t count = jtag_page_->length();
  auto received = std::make_shared<std::optional<MemoryImage>>();
  RunJtag(
      [=](const JtagContext& c, PortIo& port, const Settings& settings) {
        *received = ReceiveMemory(port, source, address, count, settings, c);
      },
      [=, this] {
        // HandOver runs on the window's thread once the worker has ended, and only when something
        // was received.
        if (*received) HandOver(source, path, count, std::move(**received));
      });
}

void MainWindow::HandOver(JtagSource source, const QString& path, uint32_t count,
                          MemoryImage image) {
  std::string bytes = ReceivedBytes(source, image, count);
  switch (source) {
    case JtagSource::kRamTable:
      list_image_ = std::move(bytes);
      channel_list_->LoadRamList(list_image_);
      channels_page_->ListReceived();
      pages_->setCurrentWidget(channels_page_);
      return;
    case JtagSource::kFlashTable: {
      list_image_ = std::move(bytes);
      // On failure the error text, when the result has one, is shown, and the page is still told a
      // list arrived.
      const LoadResult result = channel_list_->LoadFlashList(list_image_, false);
      if (result != LoadResult::kLoaded) {
        if (const std::optional<int> key = LoadFailureTextKey(result)) {
          user_.ShowError(texts_.Text(*key));
        }
        // The list the tables held was replaced by what was received: nothing is loaded now.
        list_image_.clear();
        channel_list_->set_list_loaded(false);
      }
      channels_page_->ListReceived();
      // The tuning page is brought forward only on a successful load.
      if (result == LoadResult::kLoaded) pages_->setCurrentWidget(channels_page_);
      return;
    }
    case JtagSource::kCapture:
      picture_page_->ShowFrame(bytes);
      pages_->setCurrentWidget(picture_page_);
      return;
    case JtagSource::kFile:
      WriteFileOrSay(path.toStdString(), bytes, texts_, user_);
      return;
    case JtagSource::kEeprom:
      // EEPROM reads are handled in ReceiveJtag before any MemoryImage is made, so nothing is done
      // here.
      return;
  }
}

void MainWindow::SendJtag() {
  const JtagSource source = jtag_page_->source();
  const uint32_t address = jtag_page_->address();
  std::shared_ptr<MemoryImage> image;
  switch (source) {
    case JtagSource::kCapture:
      return;  // a picture is only ever read
    case JtagSource::kEeprom:
      SendJtagEeprom();
      return;
    case JtagSource::kFlashTable: {
      // A FLASH send needs a loaded list that is not a RAM list.
      if (!channel_list_->list_loaded() || channel_list_->ram_list()) {
        user_.ShowError(texts_.Text(text_key::kNoListLoaded));
        return;
      }
      // refusal stays -1 when FlashTableData refuses without a message, and then nothing is shown.
      int refusal = -1;
      std::optional<std::vector<uint8_t>> table =
          FlashTableData(*channel_list_, list_image_, refusal);
      if (!table) {
        if (refusal >= 0) user_.ShowError(texts_.Text(refusal));
        return;
      }
      SendJtagToFlash(std::move(*table), address, FlashCaller::kFlashTable);
      return;
    }
    case JtagSource::kRamTable: {
      if (!channel_list_->list_loaded() || !channel_list_->ram_list()) {
        user_.ShowError(texts_.Text(text_key::kNoListLoaded));
        return;
      }
      // The RAM table is built to the size the settings give and copied into a send image of that
      // size.
      const uint32_t size = RamTableSize(settings_);
      const std::optional<std::string> table = channel_list_->BuildRamTable(size);
      if (!table) return;
      image = std::make_shared<MemoryImage>(MemoryImage::ForSend(size));
      std::copy(table->begin(), table->end(), image->data());
      break;
    }
    case JtagSource::kFile: {
      int filter = 0;
      const QString path =
          dialogs_.AskOpenFile(this, texts_.Text(text_key::kFirmwareFileFilter), filter);
      if (path.isEmpty()) return;
      std::optional<std::string> bytes =
          ReadFileOrSay(path.toStdString(), kMaxUploadLength, texts_, user_);
      if (!bytes) return;
      // A file aimed inside the flash chip takes the flash path; anywhere else it is copied into a
      // RAM image and sent below.
      if (InFlashChip(address, settings_)) {
        // The checksum goes into the image sent, never into the file.
        if (ChecksumApplies(address, bytes->size(), settings_)) {
          AddFirmwareChecksum(*bytes, *eeprom_page_->log());
        }
        SendJtagToFlash(std::vector<uint8_t>(bytes->begin(), bytes->end()), address,
                        FlashCaller::kFile);
        return;
      }
      image = std::make_shared<MemoryImage>(MemoryImage::ForSend(bytes->size()));
      std::copy(bytes->begin(), bytes->end(), image->data());
      break;
    }
  }
  // Only the RAM-table and file-to-RAM cases reach here; every other case has returned.
  RunJtag([image, address](const JtagContext& c, PortIo& port, const Settings&) {
    SendMemoryToRam(port, *image, address, c);
  });
}

void MainWindow::SendJtagToFlash(std::vector<uint8_t> image, uint32_t address, FlashCaller caller) {
  auto bytes = std::make_shared<const std::vector<uint8_t>>(std::move(image));
  RunJtag([=, trap = TrapForRun()](const JtagContext& c, PortIo& port,
                                   const Settings& settings) mutable {
    SendToFlash(port, *bytes, address, caller, settings, trap, c);
  });
}

void MainWindow::SendJtagEeprom() {
  if (!image_.CheckCells(texts_, user_)) return;
  // The image is checked first, then copied by value into the task, so later edits to image_ do
  // not reach the worker.
  const std::array<uint8_t, EepromImage::kSize> eeprom = *image_.Bytes();
  const uint32_t offset = jtag_page_->address();
  const uint32_t count = jtag_page_->length();
  RunJtag([=, trap = TrapForRun()](const JtagContext& c, PortIo& port, const Settings&) mutable {
    SendEeprom(port, eeprom, offset, count, trap, c);
  });
}

void MainWindow::EraseJtagChip() {
  if (!user_.AskOkCancel(EraseChipWarning(texts_), true)) return;
  // Address and erase method are read before the task starts, not by the worker.
  const uint32_t address = jtag_page_->address();
  const bool by_blocks = jtag_page_->erase_by_blocks();
  RunJtag([=, trap = TrapForRun()](const JtagContext& c, PortIo& port,
                                   const Settings& settings) mutable {
    EraseFlashChip(port, address, by_blocks, settings, trap, c);
  });
}

std::unique_ptr<PortIo> MainWindow::MakeParallelPort() {
  return ParallelPortForRun(lpt_, settings_, texts_);
}

void MainWindow::SendFirmware() {
  std::vector<uint8_t> data;
  // A refused table ends the send, with the refusal text when there is one.
  if (firmware_page_->FlashTableChosen()) {
    int refusal = -1;
    std::optional<std::vector<uint8_t>> image =
        FlashTableData(*channel_list_, list_image_, refusal);
    if (!image) {
      if (refusal >= 0) user_.ShowError(texts_.Text(refusal));
      return;
    }
    data = std::move(*image);
  } else {
    int filter = 0;
    const QString path =
        dialogs_.AskOpenFile(this, texts_.Text(text_key::kFirmwareFileFilter), filter);
    if (path.isEmpty()) return;
    std::optional<std::string> bytes =
        ReadFileOrSay(path.toStdString(), kMaxUploadLength, texts_, user_);
    if (!bytes) return;
    data.assign(bytes->begin(), bytes->end());
  }
  // The upload options are read from the settings at the moment of sending.
  session_->upload()->Start(std::move(data), UploadOptionsOf(settings_));
}

void MainWindow::OpenSerialPort() {
  // The line settings are applied even with no port chosen (index below 0), so a later open uses
  // them.
  port_->Apply(SerialLineOf(settings_));
  if (settings_.port < 0) return;
  // The window is not shown yet during construction, so the open error waits for the first show.
  if (auto error = port_->Open()) ReportWhenShown(std::move(*error));
}

void MainWindow::ApplySerialSettings() {
  port_->Apply(SerialLineOf(settings_));
  // An open port is left open; only a closed one is opened, and its error is shown at once.
  if (settings_.port < 0 || port_->IsOpen()) return;
  if (auto error = port_->Open()) user_.ShowError(*error);
}

void MainWindow::StartTransfer(TransferKind kind) {
  session_->eeprom().Start(kind, eeprom_page_->ChosenRange(), rules_.selected_row());
}

void MainWindow::SendTerminalLine() {
  QLineEdit* input = terminal_page_->input();
  // The decoder speaks 8-bit text; characters it cannot take go out as "?".
  if (SendTypedLine(session_->link(), Utf8ToCp1252(input->text().toStdString()),
                    settings_.checksum)) {
    terminal_page_->Remember(input->text());
    input->clear();
  }
}

bool MainWindow::LoadEepromFile(const QString& path, EepromFileFormat format) {
  const std::optional<std::string> bytes =
      ReadFileOrSay(path.toStdString(), kEepromFileLimit, texts_, user_);
  // Interpret runs even when reading or loading fails, so the view always matches what image_
  // holds.
  const bool loaded = bytes && atalaya::LoadEepromFile(format, *bytes, image_, texts_, user_);
  Interpret();
  return loaded;
}

bool MainWindow::SaveEepromFile(const QString& path, EepromFileFormat format) {
  return WriteFileOrSay(path.toStdString(), atalaya::SaveEepromFile(format, image_), texts_, user_);
}

void MainWindow::Interpret() { eeprom_page_->interpreted()->Refresh(); }

void MainWindow::ReportRefusedFlashTypes() {
  // Each refused type is reported once; clearing the list keeps a later call from repeating it.
  for (const std::string& name : settings_.refused_flash_types) {
    ReportWhenShown(texts_.Text(ExtraText::kFlashTypeRefused) + " " + name);
  }
  settings_.refused_flash_types.clear();
}

void MainWindow::ReportWhenShown(std::string message) {
  if (activated_) {
    // Once shown, the box is posted with a zero-delay timer so it opens after the current event
    // ends.
    QTimer::singleShot(0, this, [this, message] { user_.ShowError(message); });
  } else {
    pending_reports_.push_back(std::move(message));
  }
}

void MainWindow::LoadTexts() {
  // Texts are loaded first, then the toolkit's own language is switched, then every bound caption
  // is rewritten.
  store_.LoadTexts(settings_, texts_);
  toolkit_language_.Use(LanguageCode(SettingsStore::ChosenLanguage(settings_)));
  bindings_.Apply(texts_);
}

void MainWindow::ApplyWindowSettings() {
  move(ScreenInt(settings_.left), ScreenInt(settings_.top));
  resize(ScreenInt(settings_.window_width), ScreenInt(settings_.window_height));
  // A negative saved index leaves the tab chosen by default.
  if (settings_.active_page >= 0) pages_->setCurrentIndex(settings_.active_page);
}

void MainWindow::CollectWindowSettings() {
  settings_.left = pos().x();
  settings_.top = pos().y();
  settings_.window_width = width();
  settings_.window_height = height();
  settings_.active_page = pages_->currentIndex();
}

void MainWindow::LockPages() { SetPagesEnabled(false); }
void MainWindow::UnlockPages() { SetPagesEnabled(true); }

void MainWindow::SetPagesEnabled(bool enabled) {
  // The task's status group and the logs stay readable on the locked pages.
  for (QWidget* page :
       {static_cast<QWidget*>(eeprom_page_), static_cast<QWidget*>(jtag_page_),
        static_cast<QWidget*>(firmware_page_), static_cast<QWidget*>(about_page_),
        static_cast<QWidget*>(config_page_), static_cast<QWidget*>(terminal_page_)}) {
    // The locking itself is done by SetPageLocked, with the same call on each page.
    SetPageLocked(page, !enabled);
  }
  // The transponder table stays usable while a task runs: on the tuning page everything but
  // it (and the tabs that reach it) follows the lock.
  SetPageLocked(channels_page_, !enabled);
  // Commands on the tuning page are refreshed only when unlocking.
  if (enabled) channels_page_->RefreshCommands();
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Runs once: later shows, as after a minimise, do not repeat the activation.
  if (activated_) return;
  activated_ = true;
  // The first minimum is computed from a zero minimum and the window's size as first shown.
  minimum_ = NextMinimumSize({0, 0}, {width(), height()});
  setMinimumSize(minimum_.width, minimum_.height);
  Activate();
}

void MainWindow::Activate() {
  image_.FillFF();
  // The version label is coloured here rather than when the About page is built.
  about_page_->ColourVersionLabel();
  Interpret();
  if (const auto& error = store_.read_error()) {
    // The settings read error is put first, so it is shown before the other reports.
    pending_reports_.insert(
        pending_reports_.begin(),
        texts_.Text(ExtraText::kSettingsNotRead) + " " + store_.SettingsPath() + "\n" + *error);
  }
  // activated_ is already true, so each message is posted at once, in list order; the moved-from
  // strings are then cleared.
  for (std::string& message : pending_reports_) ReportWhenShown(std::move(message));
  pending_reports_.clear();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!activated_) return;
  // After the first show, every resize recomputes the minimum from the previous minimum and the
  // new size.
  minimum_ = NextMinimumSize(minimum_, {width(), height()});
  setMinimumSize(minimum_.width, minimum_.height);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A task on the parallel port holds the port and may be waiting for an answer: the window
  // stays until it has ended.
  if (runner_ && runner_->running()) {
    event->ignore();
    return;
  }
  // Window geometry and tab are collected just before saving.
  CollectWindowSettings();
  // A device given on the command line is for this run; the saved choice stays.
  if (extra_port_chosen_) settings_.port = port_from_file_;
  if (const auto error = store_.Save(settings_)) {
    // A failed save is shown, but the window still closes.
    user_.ShowError(texts_.Text(ExtraText::kSettingsNotSaved) + " " + store_.SettingsPath() + "\n" +
                    *error);
  }
  event->accept();
}

}  // namespace atalaya
