/*
 * Builds the EEPROM page from a tab widget with its tabs on the right edge, a column of action
 * buttons with a range choice, and a status box over a progress bar along the bottom. The tab
 * widget holds a hex sheet and an interpreted sheet. Each sheet, and the page itself, places its
 * children by fixed pixel geometry in an anchoring callback that receives the current size. The
 * hex sheet is split between the grid and a log pane, and the interpreted sheet is filled by the
 * InterpretedPage. ChosenRange reads the radio buttons back, and ShowHexEditor brings the hex tab
 * forward.
 */
#include "gui/eeprom/eeprom_page.h"

#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/config/text_keys.h"
#include "gui/eeprom/hex_grid.h"
#include "gui/eeprom/interpreted_page.h"

namespace atalaya {
namespace {

// Width of the right-hand column. Starting at page.width() - 141, it ends 4 pixels short of the
// page edge, and the tab widget stops at page.width() - 145, which leaves a 4-pixel gap between
// them.
constexpr int kColumnWidth = 137;

// Creates a named button in the column and gives it its caption through the text bindings rather
// than by setting text directly.
QPushButton* AddButton(QWidget* parent, QVBoxLayout* layout, const char* name, int key,
                       TextBindings& bindings) {
  auto* button = new QPushButton(parent);
  button->setObjectName(name);
  bindings.Caption(button, key);
  layout->addWidget(button);
  return button;
}

}  // namespace

EepromPage::EepromPage(PageContext& context, EepromImage& image, HexEditRules& rules,
                       EepromFields& fields, QWidget* parent)
    : AnchoredPage(parent) {
  inner_pages_ = new QTabWidget(this);
  inner_pages_->setObjectName("PageControl2");
  inner_pages_->setTabPosition(QTabWidget::East);
  hex_sheet_ = AddSheet(inner_pages_, "HexEditorSheet", text_key::kHexEditorTab, context.bindings);
  interpreted_sheet_ =
      AddSheet(inner_pages_, "InterpretedSheet", text_key::kInterpretedTab, context.bindings);

  grid_ = new HexGrid(image, rules, hex_sheet_);
  interpreted_ = new InterpretedPage(context, fields, interpreted_sheet_);
  // The interpreted page is set to cover its whole sheet at every size the sheet reports.
  interpreted_sheet_->SetAnchoring(
      [this](const QSize& sheet) { interpreted_->setGeometry(0, 0, sheet.width(), sheet.height()); });
  log_ = new LogPaneWidget(context.texts, context.bindings, context.dialogs, context.user,
                           hex_sheet_);
  log_->setObjectName("EepromLog");
  hex_sheet_->SetAnchoring([this](const QSize& sheet) {
    // The grid takes all but the bottom 107 pixels, and the log sits 3 pixels below it and is 102
    // pixels high. For a sheet 500 high, the grid covers 0 to 393 and the log 396 to 498.
    grid_->setGeometry(0, 0, sheet.width() - 2, sheet.height() - 107);
    log_->setGeometry(0, sheet.height() - 104, sheet.width() - 2, 102);
  });

  auto* controls = new QWidget(this);
  controls->setObjectName("EepromControls");
  auto* column = new QVBoxLayout(controls);
  column->setContentsMargins(0, 0, 0, 0);
  receive_ = AddButton(controls, column, "ReceiveButton", text_key::kReceive, context.bindings);
  send_ = AddButton(controls, column, "SendButton", text_key::kSend, context.bindings);
  verify_ = AddButton(controls, column, "VerifyButton", text_key::kVerify, context.bindings);
  clear_ = AddButton(controls, column, "ClearButton", text_key::kClear, context.bindings);
  open_ = AddButton(controls, column, "OpenFileButton", text_key::kReadFile, context.bindings);
  save_ = AddButton(controls, column, "SaveFileButton", text_key::kSaveAs, context.bindings);

  auto* range = new QGroupBox(controls);
  range->setObjectName("RangeGroup");
  context.bindings.Caption(range, text_key::kRangeGroup);
  auto* range_layout = new QVBoxLayout(range);
  // The captions need nearly all of the narrow column.
  range_layout->setContentsMargins(2, 2, 0, 2);
  range_all_ = new QRadioButton(range);
  range_low_ = new QRadioButton(range);
  range_row_ = new QRadioButton(range);
  range_all_->setObjectName("RangeAll");
  range_low_->setObjectName("RangeLow");
  range_row_->setObjectName("RangeRow");
  context.bindings.Caption(range_all_, text_key::kRangeAll);
  context.bindings.Caption(range_low_, text_key::kRangeLow);
  context.bindings.Caption(range_row_, text_key::kRangeRow);
  // "All" starts checked, which is also the value ChosenRange falls back to.
  range_all_->setChecked(true);
  for (QRadioButton* choice : {range_all_, range_low_, range_row_}) range_layout->addWidget(choice);
  column->addWidget(range);
  // The stretch keeps the buttons and the range group packed at the top of the column.
  column->addStretch(1);

  progress_ = new QProgressBar(this);
  status_ = new TaskStatusBox(
      {text_key::kStatusGroup,
       {text_key::kStatusTask, text_key::kStatusAddress, text_key::kEepromStatusErrors,
        text_key::kStatusSpeed, text_key::kStatusRemaining}},
      progress_, context.bindings, this);
  progress_->setMaximum(127);

  // For an 800 by 600 page, the tabs are 655 by 585 at the origin and the controls start at x 659
  // with height 458. The status box starts at y 466 and ends at 584, and the progress bar is 15
  // pixels high at y 585 across the full width.
  SetAnchoring([this, controls](const QSize& page) {
    inner_pages_->setGeometry(0, 0, page.width() - 145, page.height() - 15);
    controls->setGeometry(page.width() - 141, 4, kColumnWidth, page.height() - 142);
    status_->setGeometry(page.width() - 141, page.height() - 134, kColumnWidth, 118);
    progress_->setGeometry(0, page.height() - 15, page.width(), 15);
  });
}

// Low is checked first, then the selected row, and anything else, including "all", gives kAll.
TransferRange EepromPage::ChosenRange() const {
  if (range_low_->isChecked()) return TransferRange::kLow;
  if (range_row_->isChecked()) return TransferRange::kSelectedRow;
  return TransferRange::kAll;
}

void EepromPage::ShowHexEditor() { inner_pages_->setCurrentWidget(hex_sheet_); }

}  // namespace atalaya
