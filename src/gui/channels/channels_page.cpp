/*
 * Runs the channel page: two tabbed tables over a ChannelList, a strip of command buttons, a
 * transponder info box, status check boxes with an encryption list, and a sections box. Most table
 * edits go through RunEdit, which snapshots both tables into history_ before and after, so
 * Undo/Redo can restore them, and then calls Refresh to update the models and the side boxes.
 * Loading, adding and saving files lock all pages through lock_ while they run. RefreshCommands
 * enables the controls from EnabledCommands using the load state, the RAM flag, the shown tab and
 * the clipboard's kind. It runs after these actions, on tab and clipboard changes, and when the
 * page is shown. image_ holds the raw file bytes that the flash list is loaded from and saved
 * into.
 */
#include "gui/channels/channels_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabWidget>

#include "core/channels/channel_status.h"
#include "core/channels/table_export.h"
#include "core/config/text_keys.h"
#include "core/shell/file_limits.h"
#include "gui/channels/channel_dialog.h"
#include "gui/channels/channel_search.h"
#include "gui/channels/list_grid.h"
#include "gui/channels/list_grid_model.h"
#include "gui/channels/transponder_dialog.h"
#include "gui/shell/keep_to_rule.h"
#include "gui/shell/page_lock.h"
#include "platform/files/file_io.h"

namespace atalaya {
namespace {

// The strip of commands right of the tables.
constexpr int kStripWidth = 158;
// The strip's inner width is 158 - 2 * 6 = 146.
constexpr int kStripMargin = 6;
// Controls are kRowHeight - 2 = 22 tall, leaving a 2-pixel gap between rows.
constexpr int kRowHeight = 24;
// The rows of the " Transpondedor " and " Status " groups.
constexpr int kBoxRow = 16;
constexpr int kStatusRow = 18;

// The save dialog's filters, from 0.
constexpr int kTextFilter = 3;
// Filters 3 and 4 export the shown table as text or HTML; any other filter saves the list file.
constexpr int kHtmlFilter = 4;

// The status check boxes, in the order of the group, with the bit each one stands for.
struct StatusBox {
  // Text key of the box's caption.
  int caption;
  // Passed to SetStatusBit when the box is clicked.
  uint8_t bit;
};
// This order must match status_boxes_ and the `checked` array in ShowTransponderBox.
constexpr std::array<StatusBox, 4> kStatusBoxes = {{
    {text_key::kParentalLockFlag, kParentalLockBit},
    {text_key::kActiveFlag, kActiveBit},
    {text_key::kFavouriteFlag, kFavouriteBit},
    {text_key::kUnknownFlag, kUnknownBit},
}};

// Sets no geometry; the page's anchoring lambda positions every button.
QPushButton* AddButton(QWidget* parent, const char* name, int caption, TextBindings& bindings) {
  auto* button = new QPushButton(parent);
  button->setObjectName(name);
  bindings.Caption(button, caption);
  return button;
}

std::string ClipboardText() { return QApplication::clipboard()->text().toStdString(); }

}  // namespace

ChannelsPage::ChannelsPage(PageContext& context, ChannelList& list, std::string& image,
                           Settings& settings, PageLock& lock, QWidget* parent)
    : AnchoredPage(parent),
      context_(context),
      list_(list),
      image_(image),
      settings_(settings),
      lock_(lock) {
  TextBindings& bindings = context.bindings;
  inner_pages_ = new QTabWidget(this);
  inner_pages_->setObjectName("PageControl3");
  channel_sheet_ = AddSheet(inner_pages_, "TabSheet8", text_key::kChannelTableTab, bindings);
  transponder_sheet_ =
      AddSheet(inner_pages_, "TabSheet9", text_key::kTransponderTableTab, bindings);
  // A task locks the channel table and the commands; the transponder table stays usable.
  KeepReadableWhenLocked(transponder_sheet_);
  KeepReadableWhenLocked(inner_pages_->tabBar());

  channel_model_ = new TableGridModel<ChannelTable>(list.channels(), true, this);
  transponder_model_ = new TableGridModel<TransponderTable>(list.transponders(), false, this);
  channel_grid_ = new ListGrid(GridKind::kChannels, channel_model_, channel_sheet_);
  channel_grid_->setObjectName("ChannelGrid");
  transponder_grid_ = new ListGrid(GridKind::kTransponders, transponder_model_, transponder_sheet_);
  transponder_grid_->setObjectName("TransponderGrid");
  // Each grid is resized to fill its whole sheet.
  channel_sheet_->SetAnchoring([this](const QSize& size) { channel_grid_->resize(size); });
  transponder_sheet_->SetAnchoring([this](const QSize& size) { transponder_grid_->resize(size); });

  // These create every control that ConnectGrids, the anchoring lambda and the final
  // RefreshCommands use, so they must run first.
  BuildCommands(bindings);
  BuildTransponderBox(bindings);
  BuildStatusControls(bindings);
  BuildSections(bindings);
  ConnectGrids();

  search_ = new ChannelSearch(bindings, this);
  // FindNext searches from the channel grid's current selection, so repeated searches move
  // forward.
  search_->on_search = [this](const std::string& text) { FindNext(text); };
  // Both dialogs are built once here and reused for each EditRow.
  channel_dialog_ = std::make_unique<ChannelDialog>(list_, settings_, context.texts, bindings,
                                                    context.user, this);
  transponder_dialog_ = std::make_unique<TransponderDialog>(list_, settings_, context.texts,
                                                            bindings, context.user, this);
  // When the language changes, the table headers are retitled and the grids are notified.
  bindings.Add([this](const TextTable& texts) { ApplyTitles(texts); });

  // Ctrl+Z and Ctrl+Y anywhere on the page but in the position field, which undoes its own
  // typing.
  QList<QKeySequence> redo_keys = QKeySequence::keyBindings(QKeySequence::Redo);
  // Ctrl+Y is added for redo unless the platform's redo keys already include it.
  if (!redo_keys.contains(QKeySequence("Ctrl+Y"))) redo_keys.append(QKeySequence("Ctrl+Y"));
  for (const auto& [keys, action] :
       {std::pair{QKeySequence::keyBindings(QKeySequence::Undo), &ChannelsPage::Undo},
        std::pair{redo_keys, &ChannelsPage::Redo}}) {
    for (const QKeySequence& key : keys) {
      // The init-capture copies the member pointer, because a structured binding cannot be
      // captured directly before C++20.
      auto* shortcut = new QShortcut(key, this, [this, action = action] { (this->*action)(); });
      // The shortcuts fire only while focus is inside the page.
      shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    }
  }
  // Which commands are enabled depends on the shown tab and on the kind of rows in the clipboard,
  // so both changes trigger a refresh.
  connect(inner_pages_, &QTabWidget::currentChanged, this, [this] { RefreshCommands(); });
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { RefreshCommands(); });

  // Example with strip x = width - 152: five buttons occupy y 6 to 126. Then Move (94 wide) and
  // the position field (48 wide, 4 pixels to its right) share one row. Four more buttons follow,
  // then the transponder box at y 248 (150 tall) and the status group at y 402. The sections box
  // is pinned 60 pixels above the bottom.
  SetAnchoring([this](const QSize& page) {
    inner_pages_->setGeometry(0, 0, page.width() - kStripWidth, page.height());
    const int strip = page.width() - kStripWidth + kStripMargin;
    const int width = kStripWidth - 2 * kStripMargin;
    int y = kStripMargin;
    for (QPushButton* button : {read_file_, save_as_, add_file_, edit_, delete_}) {
      button->setGeometry(strip, y, width, kRowHeight - 2);
      y += kRowHeight;
    }
    move_->setGeometry(strip, y, width - 52, kRowHeight - 2);
    position_->setGeometry(strip + width - 48, y, 48, kRowHeight - 2);
    y += kRowHeight;
    for (QPushButton* button : {find_, copy_, cut_, paste_}) {
      button->setGeometry(strip, y, width, kRowHeight - 2);
      y += kRowHeight;
    }
    transponder_box_->setGeometry(strip, y + 2, width, 8 * kBoxRow + 22);
    y += 8 * kBoxRow + 28;
    status_group_->setGeometry(strip, y, width, 4 * kStatusRow + 56);
    sections_->setGeometry(strip, page.height() - 60, width, 56);
  });
  RefreshCommands();
}

ChannelsPage::~ChannelsPage() = default;

void ChannelsPage::BuildCommands(TextBindings& bindings) {
  read_file_ = AddButton(this, "Button13", text_key::kReadFile, bindings);
  save_as_ = AddButton(this, "Button15", text_key::kSaveAs, bindings);
  add_file_ = AddButton(this, "Button6", text_key::kAddFile, bindings);
  edit_ = AddButton(this, "Button19", text_key::kEdit, bindings);
  delete_ = AddButton(this, "Button18", text_key::kLogClear, bindings);
  move_ = AddButton(this, "Button17", text_key::kMoveTo, bindings);
  // The move position starts at row 1.
  position_ = new QLineEdit("1", this);
  position_->setObjectName("Edit6");
  position_->setMaxLength(PositionFieldLength(list_.channels().RowCount()));
  find_ = AddButton(this, "Button14", text_key::kFind, bindings);
  copy_ = AddButton(this, "Button16", text_key::kCopy, bindings);
  cut_ = AddButton(this, "Button26", text_key::kCut, bindings);
  paste_ = AddButton(this, "Button20", text_key::kPaste, bindings);

  connect(read_file_, &QPushButton::clicked, this, [this] {
    int filter = 0;
    const QString path =
        context_.dialogs.AskOpenFile(this, context_.texts.Text(text_key::kListFileFilter), filter);
    // The second filter (index 1) loads the file as a RAM list; any other filter loads it as a
    // flash image.
    if (!path.isEmpty()) LoadListFile(path, filter == 1);
  });
  connect(add_file_, &QPushButton::clicked, this, [this] {
    int filter = 0;
    const QString path =
        context_.dialogs.AskOpenFile(this, context_.texts.Text(text_key::kAddFileFilter), filter);
    if (!path.isEmpty()) AddListFile(path);
  });
  connect(save_as_, &QPushButton::clicked, this, [this] {
    // The same save_filter_ member is passed to the dialog and then to SaveListAs, so it decides
    // how the file is written.
    const QString path = context_.dialogs.AskSaveFile(
        this, context_.texts.Text(text_key::kListSaveFilter), save_filter_, "txt");
    if (!path.isEmpty()) SaveListAs(path, save_filter_);
  });
  connect(edit_, &QPushButton::clicked, this, [this] { EditRow(); });
  connect(delete_, &QPushButton::clicked, this, [this] { DeleteRows(); });
  connect(move_, &QPushButton::clicked, this, [this] { MoveRows(); });
  connect(find_, &QPushButton::clicked, this, [this] {
    // Raising and activating also bring an already open search window to the front.
    search_->show();
    search_->raise();
    search_->activateWindow();
  });
  connect(copy_, &QPushButton::clicked, this, [this] { CopyRows(); });
  connect(cut_, &QPushButton::clicked, this, [this] { CutRows(); });
  connect(paste_, &QPushButton::clicked, this, [this] { PasteRows(); });

  // Typing is kept to the position rule as it happens. On leaving the field, the text is rewritten
  // against the row count of the table currently shown.
  KeepToRule(position_, [](const std::string& text) { return PositionAfterChange(text); });
  connect(position_, &QLineEdit::editingFinished, this, [this] {
    const int rows =
        TransponderSheetShown() ? list_.transponders().RowCount() : list_.channels().RowCount();
    position_->setText(
        QString::fromStdString(PositionAfterLeaving(position_->text().toStdString(), rows)));
  });
}

void ChannelsPage::BuildTransponderBox(TextBindings& bindings) {
  transponder_box_ = new QGroupBox(this);
  transponder_box_->setObjectName("GroupBox13");
  bindings.Caption(transponder_box_, text_key::kTransponderBoxGroup);
  constexpr std::array<int, 8> kCaptions = {text_key::kSatelliteLabel, text_key::kBoxFrequency,
                                            text_key::kBoxPolarity,    text_key::kBoxFec,
                                            text_key::kBoxSymbolRate,  text_key::kBoxChannels,
                                            text_key::kBandLabel,      text_key::kBoxNumber};
  constexpr std::array<const char*, 8> kValueNames = {
      "BoxSatellite",  "BoxFrequency", "BoxPolarity", "BoxFec",
      "BoxSymbolRate", "BoxChannels",  "BoxBand",     "BoxNumber"};
  // Caption i and value label i share a row at y 18 + i * 16, so the eight rows end at 146 inside
  // the box.
  for (size_t i = 0; i < kCaptions.size(); ++i) {
    auto* label = new QLabel(transponder_box_);
    bindings.Caption(label, kCaptions[i]);
    label->setGeometry(4, 18 + static_cast<int>(i) * kBoxRow, 88, kBoxRow);
    // The order of box_values_ must match the `values` array in ShowTransponderBox.
    box_values_[i] = new QLabel(transponder_box_);
    box_values_[i]->setObjectName(kValueNames[i]);
    box_values_[i]->setGeometry(92, 18 + static_cast<int>(i) * kBoxRow, 52, kBoxRow);
  }
}

void ChannelsPage::BuildStatusControls(TextBindings& bindings) {
  status_group_ = new QGroupBox(this);
  status_group_->setObjectName("GroupBox22");
  bindings.Caption(status_group_, text_key::kStatusFlagsGroup);
  constexpr std::array<const char*, 4> kNames = {"ParentalLockBox", "ActiveBox", "FavouriteBox",
                                                 "UnknownBox"};
  for (size_t i = 0; i < kStatusBoxes.size(); ++i) {
    auto* box = new QCheckBox(status_group_);
    box->setObjectName(kNames[i]);
    bindings.Caption(box, kStatusBoxes[i].caption);
    box->setGeometry(6, 18 + static_cast<int>(i) * kStatusRow, 136, kStatusRow);
    status_boxes_[i] = box;
    // The box has just toggled: the rows take the state it now shows.
    connect(box, &QCheckBox::clicked, this, [this, i](bool checked) {
      // The selection is read when the click happens. The edit lambda captures it by reference,
      // which works because RunEdit calls it before returning.
      const RowRange rows = channel_grid_->Selection();
      RunEdit([&] {
        SetStatusBit(list_.channels(), rows, kStatusBoxes[i].bit, !checked);
        return std::nullopt;
      });
    });
  }
  auto* label = new QLabel(status_group_);
  bindings.Caption(label, text_key::kEncryptionLabel);
  label->setGeometry(6, 18 + 4 * kStatusRow, 136, 17);
  encryption_ = new QComboBox(status_group_);
  encryption_->setObjectName("EncryptionList");
  for (const std::string_view name : kEncryptionNames) encryption_->addItem(ToQt(name));
  bindings.ListEntry(encryption_, 0, text_key::kEncryptionUnchanged);
  encryption_->setGeometry(6, 18 + 4 * kStatusRow + 17, 136, 22);
  // `activated` fires only when the user chooses an entry. The setCurrentIndex call in
  // ShowTransponderBox does not trigger it.
  connect(encryption_, &QComboBox::activated, this, [this](int entry) {
    const RowRange rows = channel_grid_->Selection();
    RunEdit([&] {
      SetEncryption(list_.channels(), rows, entry);
      return std::nullopt;
    });
  });
}

void ChannelsPage::BuildSections(TextBindings& bindings) {
  sections_ = new QGroupBox(this);
  sections_->setObjectName("GroupBox10");
  bindings.Caption(sections_, text_key::kActiveSectionsGroup);
  const std::array<int, 2> captions = {text_key::kChannelSectionLabel,
                                       text_key::kTransponderSectionLabel};
  // Pointers to the two member pointers let the loop create both value labels.
  const std::array<QLabel**, 2> values = {&tcs_value_, &tpt_value_};
  for (size_t i = 0; i < 2; ++i) {
    auto* label = new QLabel(sections_);
    bindings.Caption(label, captions[i]);
    label->setGeometry(6, 16 + static_cast<int>(i) * 18, 82, 17);
    *values[i] = new QLabel(sections_);
    (*values[i])->setGeometry(86, 16 + static_cast<int>(i) * 18, 58, 17);
  }
  tcs_value_->setObjectName("TcsSection");
  tpt_value_->setObjectName("TptSection");
}

void ChannelsPage::ConnectGrids() {
  // The handlers return true when they consumed the key.
  channel_grid_->on_key = [this](QKeyEvent* event) { return ChannelKey(event); };
  transponder_grid_->on_key = [this](QKeyEvent* event) { return TransponderKey(event); };
  channel_grid_->on_selection_changed = [this] {
    ShowTransponderBox(channel_grid_->Selection().top);
  };
  channel_grid_->on_row_dragged = [this](int from, int to) {
    RunEdit([&] {
      DragChannelRow(list_.channels(), from, to);
      return std::nullopt;
    });
  };
  transponder_grid_->on_row_dragged = [this](int from, int to) {
    // Dragging transponder rows is ignored when no list is loaded or when the list is a RAM list.
    if (!list_.list_loaded() || list_.ram_list()) return;
    RunEdit([&] {
      DragTransponderRow(list_.transponders(), list_.channels(), from, to);
      return std::nullopt;
    });
  };
  // Double-click editing requires a loaded list. On the transponder grid it also requires a list
  // that is not a RAM list.
  connect(channel_grid_, &QAbstractItemView::doubleClicked, this, [this] {
    if (list_.list_loaded()) EditRow();
  });
  connect(transponder_grid_, &QAbstractItemView::doubleClicked, this, [this] {
    if (list_.list_loaded() && !list_.ram_list()) EditRow();
  });
}

void ChannelsPage::ApplyTitles(const TextTable& texts) {
  // The tables rewrite their own header texts, and then both models are notified.
  list_.channels().ApplyTitles(texts);
  list_.transponders().ApplyTitles(texts);
  channel_model_->RowsChanged();
  transponder_model_->RowsChanged();
}

bool ChannelsPage::TransponderSheetShown() const {
  return inner_pages_->currentWidget() == transponder_sheet_;
}

ListGrid* ChannelsPage::ShownGrid() const {
  return TransponderSheetShown() ? transponder_grid_ : channel_grid_;
}

// The commands are recomputed each time the page appears, so they reflect clipboard or list
// changes made elsewhere.
void ChannelsPage::showEvent(QShowEvent* event) {
  AnchoredPage::showEvent(event);
  RefreshCommands();
}

void ChannelsPage::RefreshCommands() {
  // While the page is locked, the controls keep whatever state they have.
  if (IsPageLocked(this)) return;
  const ListCommands commands =
      EnabledCommands({list_.list_loaded(), list_.ram_list(), TransponderSheetShown(),
                       ClipboardKindOf(ClipboardText())});
  find_->setEnabled(commands.find);
  save_as_->setEnabled(commands.save);
  copy_->setEnabled(commands.copy);
  cut_->setEnabled(commands.cut);
  move_->setEnabled(commands.move);
  position_->setEnabled(commands.move);
  delete_->setEnabled(commands.remove);
  edit_->setEnabled(commands.edit);
  paste_->setEnabled(commands.paste);
  add_file_->setEnabled(commands.add_file);
  // The RAM list's transponders are not its own: their page cannot be opened.
  inner_pages_->setTabEnabled(inner_pages_->indexOf(transponder_sheet_),
                              commands.transponder_sheet);
  for (QCheckBox* box : status_boxes_) box->setEnabled(commands.status);
  encryption_->setEnabled(commands.status);
  // Recomputed because the row count can change after loads and resizes.
  position_->setMaxLength(PositionFieldLength(list_.channels().RowCount()));
}

void ChannelsPage::Refresh() {
  channel_model_->RowsChanged();
  transponder_model_->RowsChanged();
  tcs_value_->setText(ToQt(list_.tcs_section_text()));
  tpt_value_->setText(ToQt(list_.tpt_section_text()));
  // The box and the status controls follow the top row of the channel selection.
  ShowTransponderBox(channel_grid_->Selection().top);
}

void ChannelsPage::RunEdit(const std::function<std::optional<ConversionError>()>& edit) {
  // The transponder table stays in view while a task runs, but nothing changes the list then.
  if (IsPageLocked(this)) return;
  history_.Begin(list_.channels(), list_.transponders());
  // Edits that cannot fail return std::nullopt.
  const std::optional<ConversionError> error = edit();
  // Begin and Commit bracket the edit, so one undo step covers everything it changed in either
  // table.
  history_.Commit(list_.channels(), list_.transponders());
  Refresh();
  // The error is shown after Refresh, so the tables already show what the edit did.
  if (error) SayConversionError(*error);
}

void ChannelsPage::SayConversionError(const ConversionError& error) {
  context_.user.ShowError(ConversionErrorText(error, context_.texts));
}

void ChannelsPage::ShowTransponderBox(int row) {
  const TransponderBox box = TransponderBoxFor(list_, row, settings_);
  const std::array<const std::string*, 8> values = {&box.satellite, &box.frequency,   &box.polarity,
                                                    &box.fec,       &box.symbol_rate, &box.channels,
                                                    &box.band,      &box.number};
  for (size_t i = 0; i < values.size(); ++i) box_values_[i]->setText(ToQt(*values[i]));
  // An empty TransponderBox means the row has nothing to show, so the status controls are left
  // unchanged.
  if (box == TransponderBox{}) return;  // the status controls keep what they showed
  const StatusView status = ViewOfStatus(list_.channels().Cell(row, ChannelColumn::kSta));
  const std::array<bool, 4> checked = {status.parental_lock, status.active, status.favourite,
                                       status.unknown};
  for (size_t i = 0; i < status_boxes_.size(); ++i) {
    // Signals are blocked while the boxes are set from the row, so setting them does not write
    // back to the list.
    const QSignalBlocker block(status_boxes_[i]);
    status_boxes_[i]->setChecked(checked[i]);
  }
  const QSignalBlocker block(encryption_);
  encryption_->setCurrentIndex(status.encryption);
}

void ChannelsPage::LoadListFile(const QString& path, bool ram) {
  // The pages stay locked through the read and the load. The read-failure path unlocks before
  // returning.
  lock_.LockPages();
  std::optional<std::string> file = ReadListFile(path);
  if (!file) {
    lock_.UnlockPages();
    return;
  }
  image_ = std::move(*file);
  // The old snapshots describe the previous list, so they cannot be undone into the new one.
  history_.Clear();
  if (ram) {
    list_.LoadRamList(image_);
    // A RAM list has no usable transponder tab, so the channel tab is shown.
    inner_pages_->setCurrentWidget(channel_sheet_);
  } else {
    LoadFlashImage();
  }
  Refresh();
  lock_.UnlockPages();
  // The commands are recomputed for the new list after the pages are unlocked.
  RefreshCommands();
}

std::optional<std::string> ChannelsPage::ReadListFile(const QString& path) {
  // Files larger than kMemoryImageLimit are not read in full, and the failure message mentions the
  // limit.
  FileReadResult file = ReadWholeFile(path.toStdString(), kMemoryImageLimit);
  if (file.status == FileReadResult::Status::kOk) return std::move(file.bytes);
  context_.user.ShowError(
      context_.texts.Text(text_key::kFileInUse) + "\n" +
      ReadFailureMessage(context_.texts, path.toStdString(), file, kMemoryImageLimit));
  return std::nullopt;
}

void ChannelsPage::LoadFlashImage() {
  // On any result except kLoaded, the image is dropped and both tables are emptied. A failure with
  // no text key shows no message.
  const LoadResult result = list_.LoadFlashList(image_, false);
  if (result == LoadResult::kLoaded) return;
  if (const std::optional<int> key = LoadFailureTextKey(result)) {
    context_.user.ShowError(context_.texts.Text(*key));
  }
  image_.clear();
  list_.set_list_loaded(false);
  ClearTables(list_.channels(), list_.transponders());
}

void ChannelsPage::AddListFile(const QString& path) {
  lock_.LockPages();
  const std::optional<std::string> file = ReadListFile(path);
  if (!file) {
    lock_.UnlockPages();
    return;
  }
  // The append becomes one undo step. The tables are refreshed whether or not it failed.
  history_.Begin(list_.channels(), list_.transponders());
  const LoadResult result = list_.AppendFlashList(*file);
  history_.Commit(list_.channels(), list_.transponders());
  if (const std::optional<int> key = LoadFailureTextKey(result)) {
    context_.user.ShowError(context_.texts.Text(*key));
  }
  Refresh();
  lock_.UnlockPages();
  RefreshCommands();
}

void ChannelsPage::SaveListAs(const QString& path, int filter) {
  lock_.LockPages();
  const std::string file = path.toStdString();
  const bool transponders = TransponderSheetShown();
  // Text and HTML exports write only the shown table and leave the list unchanged, so they skip
  // Refresh.
  if (filter == kTextFilter || filter == kHtmlFilter) {
    const TextTable& texts = context_.texts;
    std::string text;
    if (filter == kTextFilter) {
      text = transponders ? TableText(list_.transponders()) : TableText(list_.channels());
    } else {
      text = transponders
                 ? TableHtml(list_.transponders(), texts.Text(text_key::kTransponderTableTab))
                 : TableHtml(list_.channels(), texts.Text(text_key::kChannelTableTab));
    }
    WriteFileOrSay(file, text, texts, context_.user);
  } else {
    // The whole list is built from image_ and written through WriteFileAtomically.
    list_.SaveListFile(file, image_, [](const std::string& to, const std::string& bytes) {
      return WriteFileAtomically(to, bytes);
    });
    // Building may have moved a table to the section its setting chose.
    Refresh();
  }
  lock_.UnlockPages();
  RefreshCommands();
}

void ChannelsPage::TableSizesChanged() {
  // The tables change size, so the snapshots are dropped, the position is reset to 1, and the
  // models are reset instead of just notified.
  ResizeTables(list_.channels(), list_.transponders(), list_.list_loaded(), list_.ram_list(),
               settings_);
  history_.Clear();
  position_->setText("1");
  channel_model_->Reset();
  transponder_model_->Reset();
  Refresh();
  RefreshCommands();
}

void ChannelsPage::RenameSatellites() {
  // Running the rename inside RunEdit makes it undoable.
  RunEdit([this] {
    atalaya::RenameSatellites(list_.channels(), list_.transponders(),
                              settings_.previous_satellite_names, settings_.sat_a, settings_.sat_b);
    return std::nullopt;
  });
}

void ChannelsPage::ListReceived() {
  history_.Clear();
  // A received list replaces the old one, so the history is cleared. A RAM list switches to the
  // channel tab, and a failed receive empties both tables.
  if (list_.list_loaded() && list_.ram_list()) inner_pages_->setCurrentWidget(channel_sheet_);
  if (!list_.list_loaded()) ClearTables(list_.channels(), list_.transponders());
  Refresh();
  RefreshCommands();
}

bool ChannelsPage::AskPasteLoss(int rows_lost, bool transponders) {
  // If no rows would be lost, the user is not asked.
  if (rows_lost == 0) return true;
  const TextTable& texts = context_.texts;
  // The question is the loss text, a space, the count, a newline, then the "paste anyway" text;
  // for example, losing 3 rows gives "<loss text> 3".
  const std::string question = texts.Text(transponders ? ExtraText::kPasteLosesTransponders
                                                       : ExtraText::kPasteLosesChannels) +
                               " " + std::to_string(rows_lost) + "\n" +
                               texts.Text(ExtraText::kPasteAnyway);
  return context_.user.AskOkCancel(question, true);
}

void ChannelsPage::CopyRows() {
  const RowRange rows = ShownGrid()->Selection();
  // The clipboard gets the text of the selection's rows from top to bottom in the shown table.
  const std::string text = TransponderSheetShown()
                               ? RowText(list_.transponders(), rows.top, rows.bottom)
                               : RowText(list_.channels(), rows.top, rows.bottom);
  QApplication::clipboard()->setText(QString::fromStdString(text));
  RefreshCommands();
}

void ChannelsPage::CutRows() {
  // Copying first keeps the rows on the clipboard. The delete runs through RunEdit, so undo brings
  // the rows back.
  CopyRows();
  DeleteRows();
}

void ChannelsPage::PasteRows() {
  if (IsPageLocked(this)) return;
  const std::string text = ClipboardText();
  const ClipboardKind kind = ClipboardKindOf(text);
  const bool transponders = TransponderSheetShown();
  // Only rows of the shown table's kind are pasted; anything else on the clipboard is ignored.
  if (kind != (transponders ? ClipboardKind::kTransponderRows : ClipboardKind::kChannelRows)) {
    return;
  }
  const RowLines lines = SplitRowText(text);
  const int count = static_cast<int>(lines.size());
  const int top = ShownGrid()->Selection().top;
  if (transponders) {
    // Counts the rows that the paste would push past the table's end, and asks before losing them.
    if (!AskPasteLoss(TranspondersPushedOff(list_.transponders(), top, count), true)) return;
    RunEdit([&] {
      PasteTransponderRows(list_.transponders(), list_.channels(), top, lines);
      return std::nullopt;
    });
  } else {
    if (!AskPasteLoss(ChannelsPushedOff(list_.channels(), top, count), false)) return;
    RunEdit([&] { return PasteChannelRows(list_.channels(), top, lines); });
  }
  // The pasted rows end up selected. For example, 3 lines pasted at top 5 select rows 5 to 7.
  ShownGrid()->SelectRows({top, top + count - 1});
}

void ChannelsPage::DeleteRows() {
  const RowRange rows = ShownGrid()->Selection();
  if (TransponderSheetShown()) {
    RunEdit([&] {
      return DeleteTransponderRows(list_.transponders(), list_.channels(), rows, settings_);
    });
  } else {
    RunEdit([&] { return DeleteChannelRows(list_.channels(), rows, settings_); });
    // Deleting changes which channel sits at the old top row, so the box is shown again for that
    // row.
    ShowTransponderBox(rows.top);
  }
}

void ChannelsPage::MoveRows() {
  const RowRange rows = ShownGrid()->Selection();
  const int row_count =
      TransponderSheetShown() ? list_.transponders().RowCount() : list_.channels().RowCount();
  // If the text is not a valid position, the field is reset to "1" and row 1 is used.
  const std::optional<int> position = PositionInTable(position_->text().toStdString(), row_count);
  if (!position) position_->setText("1");
  // MoveTarget turns the position into a target row, given the selection and the row count.
  const int target = MoveTarget(position.value_or(1), rows, row_count);
  if (TransponderSheetShown()) {
    RunEdit([&] {
      MoveTransponderRows(list_.transponders(), list_.channels(), rows, target);
      return std::nullopt;
    });
  } else {
    RunEdit([&] { return MoveChannelRows(list_.channels(), rows, target); });
    ShowTransponderBox(rows.top);
  }
}

void ChannelsPage::EditRow() {
  // The dialogs are modal, so the history snapshots are taken here around the dialog instead of
  // through RunEdit. Commit runs whether or not the user chose Ok.
  if (!list_.list_loaded() || IsPageLocked(this)) return;
  if (TransponderSheetShown()) {
    // Transponders of a RAM list cannot be edited.
    if (list_.ram_list()) return;
    const int row = transponder_grid_->Selection().top;
    history_.Begin(list_.channels(), list_.transponders());
    transponder_dialog_->Edit(row);
  } else {
    const int row = channel_grid_->Selection().top;
    history_.Begin(list_.channels(), list_.transponders());
    channel_dialog_->Edit(row);
  }
  history_.Commit(list_.channels(), list_.transponders());
  Refresh();
}

void ChannelsPage::Undo() {
  if (IsPageLocked(this)) return;
  // Refresh runs only when history_ actually restored a state.
  if (history_.Undo(list_.channels(), list_.transponders())) Refresh();
}

void ChannelsPage::Redo() {
  if (IsPageLocked(this)) return;
  if (history_.Redo(list_.channels(), list_.transponders())) Refresh();
}

void ChannelsPage::FindNext(const std::string& text) {
  // An empty search text finds nothing, but it still updates the box.
  if (!text.empty()) {
    if (const std::optional<int> row =
            FindChannel(list_.channels(), channel_grid_->Selection().top, text)) {
      channel_grid_->SelectRows({*row, *row});
    } else {
      context_.user.ShowError(context_.texts.Text(text_key::kNoChannelWithName));
    }
  }
  ShowTransponderBox(channel_grid_->Selection().top);
}

// Handles the key combinations shared by both grids. It returns false for any other key so the
// grid can handle it.
bool ChannelsPage::TableKey(QKeyEvent* event) {
  const bool control = event->modifiers() & Qt::ControlModifier;
  if (control && event->key() == Qt::Key_C) {
    CopyRows();
  } else if (control && event->key() == Qt::Key_X) {
    CutRows();
  } else if (control && event->key() == Qt::Key_V) {
    PasteRows();
  } else if (event->key() == Qt::Key_Backspace) {
    DeleteRows();
  } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    EditRow();
  } else {
    return false;
  }
  return true;
}

bool ChannelsPage::ChannelKey(QKeyEvent* event) {
  // No key does anything until a list is loaded.
  if (!list_.list_loaded()) return false;
  if (TableKey(event)) return true;
  // "1" … "5" choose an encryption system for the selected channels, "6" none.
  const int entry =
      event->text().size() == 1 ? EncryptionEntryOfKey(event->text()[0].toLatin1()) : -1;
  if (entry < 0) return false;
  const RowRange rows = channel_grid_->Selection();
  RunEdit([&] {
    SetEncryption(list_.channels(), rows, entry);
    return std::nullopt;
  });
  return true;
}

bool ChannelsPage::TransponderKey(QKeyEvent* event) {
  // Transponder keys work only on a loaded list that is not a RAM list.
  if (!list_.list_loaded() || list_.ram_list()) return false;
  return TableKey(event);
}

}  // namespace atalaya
