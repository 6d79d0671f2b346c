#pragma once

#include <QString>
#include <array>
#include <memory>
#include <string>

#include "core/channels/channel_list.h"
#include "core/channels/list_history.h"
#include "core/channels/list_page.h"
#include "core/config/settings.h"
#include "core/shell/task_status.h"
#include "gui/shell/anchored_page.h"
#include "gui/shell/page_context.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace atalaya {

class ChannelDialog;
class ChannelSearch;
class ListGrid;
class ListGridModel;
class TransponderDialog;

// The "Sintonización" page: the channel and transponder tables on inner pages, the list
// commands to their right. Every command is a core edit of the list's tables; the page picks
// the rows, asks what must be asked and repaints.
class ChannelsPage : public AnchoredPage {
 public:
  // `image` is the flash (or RAM) image the loaded list came from and is written back into.
  ChannelsPage(PageContext& context, ChannelList& list, std::string& image, Settings& settings,
               PageLock& lock, QWidget* parent = nullptr);
  ~ChannelsPage() override;

  QTabWidget* inner_pages() const { return inner_pages_; }
  AnchoredPage* channel_sheet() const { return channel_sheet_; }
  AnchoredPage* transponder_sheet() const { return transponder_sheet_; }
  ListGrid* channel_grid() const { return channel_grid_; }
  ListGrid* transponder_grid() const { return transponder_grid_; }
  ChannelSearch* search_window() const { return search_; }
  ChannelDialog* channel_dialog() const { return channel_dialog_.get(); }
  TransponderDialog* transponder_dialog() const { return transponder_dialog_.get(); }

  // The file commands once a file is chosen (the buttons ask for it first). `ram`: the file
  // holds a RAM table. `filter`: the save dialog's filter, from 0 (BIN, RCU, RCS, TXT, HTM, all).
  void LoadListFile(const QString& path, bool ram);
  void AddListFile(const QString& path);
  void SaveListAs(const QString& path, int filter);

  // The settings changed the tables' row counts: the grids follow, a loaded list keeps its
  // rows and gains blank ones.
  void TableSizesChanged();

  // The satellite names changed on the configuration page: the SAT cells follow, as one step
  // of the undo history.
  void RenameSatellites();

  // A list received over JTAG was loaded into the tables (or a flash table was not found).
  void ListReceived();

  // The " Transpondedor " box and the status controls for channel row `row`.
  void ShowTransponderBox(int row);

  // Enables the commands as the list, the inner page shown and the clipboard allow. While the
  // pages are locked for a task nothing changes; unlocking calls this again.
  void RefreshCommands();

  // The commands of the buttons and keys, on the table of the inner page shown.
  void CopyRows();
  void CutRows();
  void PasteRows();
  void DeleteRows();
  void MoveRows();
  void EditRow();
  void Undo();
  void Redo();
  // The search window's "Buscar".
  void FindNext(const std::string& text);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildCommands(TextBindings& bindings);
  void BuildTransponderBox(TextBindings& bindings);
  void BuildStatusControls(TextBindings& bindings);
  void BuildSections(TextBindings& bindings);
  void ConnectGrids();
  bool TransponderSheetShown() const;
  ListGrid* ShownGrid() const;
  // After the tables changed: repaint both grids and the box, show the sections.
  void Refresh();
  // Runs one edit of the tables as one step of the undo history, then repaints; a PID that
  // is not a number is named once the edit is done.
  void RunEdit(const std::function<std::optional<ConversionError>()>& edit);
  void SayConversionError(const ConversionError& error);
  // The keys both grids share (copy, cut, paste, delete, edit); true when the key was one.
  bool TableKey(QKeyEvent* event);
  bool ChannelKey(QKeyEvent* event);
  bool TransponderKey(QKeyEvent* event);
  // The whole file, or nothing once the user was told why it cannot be read.
  std::optional<std::string> ReadListFile(const QString& path);
  // Loads the image as a flash list (replacing); on failure the list is dropped.
  void LoadFlashImage();
  void ApplyTitles(const TextTable& texts);
  bool AskPasteLoss(int rows_lost, bool transponders);

  PageContext& context_;
  ChannelList& list_;
  std::string& image_;
  Settings& settings_;
  PageLock& lock_;
  ListHistory history_;
  int save_filter_ = 0;

  QTabWidget* inner_pages_;
  AnchoredPage* channel_sheet_;
  AnchoredPage* transponder_sheet_;
  ListGridModel* channel_model_;
  ListGridModel* transponder_model_;
  ListGrid* channel_grid_;
  ListGrid* transponder_grid_;

  QPushButton* read_file_;  // Button13
  QPushButton* save_as_;    // Button15
  QPushButton* add_file_;   // Button6
  QPushButton* edit_;       // Button19
  QPushButton* delete_;     // Button18
  QPushButton* move_;       // Button17
  QLineEdit* position_;     // Edit6
  QPushButton* find_;       // Button14
  QPushButton* copy_;       // Button16
  QPushButton* cut_;        // Button26
  QPushButton* paste_;      // Button20
  QGroupBox* sections_;     // GroupBox10
  QLabel* tcs_value_;
  QLabel* tpt_value_;
  QGroupBox* transponder_box_;  // GroupBox13
  std::array<QLabel*, 8> box_values_{};
  QGroupBox* status_group_;  // GroupBox22
  std::array<QCheckBox*, 4> status_boxes_{};
  QComboBox* encryption_;
  ChannelSearch* search_;
  std::unique_ptr<ChannelDialog> channel_dialog_;
  std::unique_ptr<TransponderDialog> transponder_dialog_;
};

}  // namespace atalaya
