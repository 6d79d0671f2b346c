/*
 * Shows an EepromImage as an editable hex table. A model maps Qt's zero-based rows and columns to
 * the image's one-based cells, a delegate limits each edit to two upper-cased characters, and
 * HexGrid joins them and shares its width among the columns. An edit passes through HexEditRules
 * in three steps: BeginEdit when an editor opens, CommitEdit through setData when the delegate
 * writes back, and CancelEdit when an editor is destroyed without a commit. Changes in the image
 * come back through its change listener as dataChanged, and moving the current cell reports the
 * row to the rules through Select.
 */
#include "gui/eeprom/hex_grid.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>

#include "core/service/checksum.h"

namespace atalaya {
namespace {

// Fixed height in pixels for every row.
constexpr int kRowHeight = 16;

}  // namespace

EepromTableModel::EepromTableModel(EepromImage& image, HexEditRules& rules, QObject* parent)
    : QAbstractTableModel(parent), image_(image), rules_(rules) {
  image_.SetChangeListener([this](int first_row, int last_row) {
    // The image reports one-based first and last rows, and subtracting 1 gives model rows across
    // all columns. Image rows 3 to 4 become model rows 2 to 3.
    emit dataChanged(index(first_row - 1, 0), index(last_row - 1, EepromImage::kColumns - 1));
  });
}

int EepromTableModel::rowCount(const QModelIndex& parent) const {
  // A valid parent would mean a child item, so the table answers 0 there and stays flat.
  return parent.isValid() ? 0 : EepromImage::kRows;
}

int EepromTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : EepromImage::kColumns;
}

QVariant EepromTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole || role == Qt::EditRole) {
    // The display and edit roles read the same cell text, and the +1 on each axis converts to the
    // image's one-based addressing.
    return QString::fromStdString(image_.Cell(index.row() + 1, index.column() + 1));
  }
  if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
  return {};
}

QVariant EepromTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role == Qt::DisplayRole) {
    // Column headers come from HexDigits of the column index with width 1, and row headers come
    // from RowAddressText.
    return QString::fromStdString(orientation == Qt::Horizontal ? HexDigits(section, 1)
                                                                : RowAddressText(section));
  }
  if (role == Qt::FontRole) return QFontDatabase::systemFont(QFontDatabase::FixedFont);
  if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
  return {};
}

Qt::ItemFlags EepromTableModel::flags(const QModelIndex& index) const {
  return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

bool EepromTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  // The text goes to the rules as typed, and the model emits nothing itself, so any redraw comes
  // from the image's change listener.
  rules_.CommitEdit(index.row() + 1, index.column() + 1, value.toString().toStdString());
  return true;
}

HexCellDelegate::HexCellDelegate(HexEditRules& rules, QObject* parent)
    : QStyledItemDelegate(parent), rules_(rules) {}

QWidget* HexCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                       const QModelIndex& index) const {
  // The rules are told an edit has started before the editor exists, and committed_ is cleared so
  // that destroyEditor can tell a commit from an abandoned edit.
  rules_.BeginEdit(index.row() + 1, index.column() + 1);
  committed_ = false;
  auto* editor = new QLineEdit(parent);
  editor->setObjectName("HexCellEditor");
  editor->setMaxLength(2);
  editor->setAlignment(Qt::AlignCenter);
  // The validator accepts up to two letters or digits of any kind. The textEdited handler
  // upper-cases the text and puts the cursor back, because setText moves the cursor to the end.
  editor->setValidator(
      new QRegularExpressionValidator(QRegularExpression("[0-9A-Za-z]{0,2}"), editor));
  QObject::connect(editor, &QLineEdit::textEdited, editor, [editor](const QString& text) {
    const int cursor = editor->cursorPosition();
    editor->setText(text.toUpper());
    editor->setCursorPosition(cursor);
  });
  return editor;
}

void HexCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                   const QModelIndex& index) const {
  // The flag is set before setData, so that destroyEditor, which Qt runs after a commit, does not
  // also cancel.
  committed_ = true;
  model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
}

void HexCellDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
  // An editor closed without setModelData, for example by Escape, cancels the edit, and the flag
  // is reset for the next editor.
  if (!committed_) rules_.CancelEdit(index.row() + 1, index.column() + 1);
  committed_ = false;
  QStyledItemDelegate::destroyEditor(editor, index);
}

HexGrid::HexGrid(EepromImage& image, HexEditRules& rules, QWidget* parent) : QTableView(parent) {
  setObjectName("HexGrid");
  model_ = new EepromTableModel(image, rules, this);
  delegate_ = new HexCellDelegate(rules, this);
  setModel(model_);
  setItemDelegate(delegate_);
  // The columns are sized to fill the viewport, so no horizontal bar is needed. Keeping the
  // vertical bar always shown keeps the viewport width from changing as the bar appears or
  // disappears.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // With AnyKeyPressed, typing on a cell opens its editor straight away.
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  // Tab moves to the next control, as everywhere else in the window; the arrow keys move
  // between cells.
  setTabKeyNavigation(false);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(kRowHeight);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setMinimumSectionSize(8);
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          [&rules](const QModelIndex& current) {
            // The current row is reported to the rules one-based.
            if (current.isValid()) rules.Select(current.row() + 1);
          });
}

void HexGrid::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  // The widths are recomputed after the base resize, so the viewport width is already the new one.
  ShareColumnWidths();
}

void HexGrid::ShareColumnWidths() {
  // Splits the viewport plus header width into kColumns + 1 equal shares. The header and every
  // column but the last take one share, and the last column gets the remainder so rounding leaves
  // no gap. If kColumns were 16, a width of 500 would give shares of 29 and a last column of 500 -
  // 16 * 29 = 36.
  const int width = viewport()->width() + verticalHeader()->width();
  // The floor of 8 matches the header's minimum section size.
  const int share = std::max(8, width / (EepromImage::kColumns + 1));
  verticalHeader()->setFixedWidth(share);
  int used = share;
  for (int column = 0; column < EepromImage::kColumns - 1; ++column) {
    setColumnWidth(column, share);
    used += share;
  }
  setColumnWidth(EepromImage::kColumns - 1, std::max(8, width - used));
}

}  // namespace atalaya
