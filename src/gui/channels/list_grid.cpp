/*
 * A table view for the channel list's tables. Cells are painted by a light delegate, and only
 * whole rows are selected, as one contiguous range. The grid converts between Qt's model rows
 * (from 0) and the table's rows (from 1) in both directions. Keys, row drags and selection changes
 * go to the page through the three handlers. Each handler runs only when it is set, and a key the
 * page takes never reaches the view's own navigation.
 */
#include "gui/channels/list_grid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

#include "gui/channels/list_grid_model.h"

namespace atalaya {
namespace {

// Paints a cell as the list needs it and no more: its background, its text in its alignment
// and font, the selection colours. The general delegate asks the model for a dozen roles and
// lays out check boxes, icons and elision for every cell; with 2000 rows scrolled by the wheel
// that cost is what the user feels.
class ListCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // The selection colour replaces the row's own background. A cell with no text gets only its
  // background.
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& palette = option.palette;
    const QVariant background = index.data(Qt::BackgroundRole);
    if (selected) {
      painter->fillRect(option.rect, palette.brush(QPalette::Highlight));
    } else if (background.isValid()) {
      painter->fillRect(option.rect, background.value<QColor>());
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty()) return;
    const QVariant font = index.data(Qt::FontRole);
    // Saved and restored, so the font, pen and clip set here do not carry over to the next cell.
    painter->save();
    if (font.isValid()) painter->setFont(font.value<QFont>());
    painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const auto alignment = index.data(Qt::TextAlignmentRole).value<Qt::Alignment>();
    // There is no elision, so the clip is what keeps a long text inside its cell. The text sits 3
    // pixels in from each side.
    painter->setClipRect(option.rect);
    painter->drawText(option.rect.adjusted(3, 0, -3, 0), static_cast<int>(alignment), text);
    painter->restore();
  }
};

}  // namespace

ListGrid::ListGrid(GridKind kind, ListGridModel* model, QWidget* parent)
    : QTableView(parent), kind_(kind) {
  setModel(model);
  setItemDelegate(new ListCellDelegate(this));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  setTabKeyNavigation(false);
  verticalHeader()->hide();
  // Fixed row heights and column widths: the grid never measures its 2000 rows' contents.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Every row is as tall as the font plus 4 pixels.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setHighlightSections(false);
  // With a minimum of 1, the widths set in ApplyColumnWidths are kept as they are, even narrow
  // ones.
  horizontalHeader()->setMinimumSectionSize(1);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

RowRange ListGrid::Selection() const {
  const QModelIndexList rows = selectionModel()->selectedRows();
  if (rows.isEmpty()) {
    // With no row selected, the current cell's row stands in. For example, a current cell in model
    // row 4 gives {5, 5}; with no current cell the result is {1, 1}.
    const int current = currentIndex().isValid() ? currentIndex().row() + 1 : 1;
    return {current, current};
  }
  int top = rows.front().row();
  int bottom = top;
  for (const QModelIndex& index : rows) {
    top = std::min(top, index.row());
    bottom = std::max(bottom, index.row());
  }
  return {top + 1, bottom + 1};
}

void ListGrid::SelectRows(RowRange rows) {
  const int last = model()->rowCount() - 1;
  // Both ends are clamped into the model, and the bottom is never above the top. For example, with
  // 3 rows (last 2), {0, 9} becomes model rows 0 to 2.
  const int top = std::clamp(rows.top - 1, 0, last);
  const int bottom = std::clamp(rows.bottom - 1, top, last);
  if (last < 0) return;
  const QItemSelection range(model()->index(top, 0),
                             model()->index(bottom, model()->columnCount() - 1));
  // The current index moves without touching the selection. ClearAndSelect then replaces the whole
  // selection with the range.
  selectionModel()->setCurrentIndex(model()->index(top, 0), QItemSelectionModel::NoUpdate);
  selectionModel()->select(range, QItemSelectionModel::ClearAndSelect);
  scrollTo(model()->index(top, 0));
}

void ListGrid::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  ApplyColumnWidths();
}

void ListGrid::ApplyColumnWidths() {
  const auto widths = ColumnWidths(kind_, width());
  for (int column = 0; column < kListColumnCount; ++column) {
    // A column is never set narrower than one pixel.
    setColumnWidth(column, std::max(widths[static_cast<size_t>(column)], 1));
  }
}

void ListGrid::keyPressEvent(QKeyEvent* event) {
  if (on_key && on_key(event)) {
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

void ListGrid::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  // A plain left press on a row's number starts a drag and selects that row alone. Clicks with
  // Shift or Ctrl go to the view and select as usual.
  if (event->button() == Qt::LeftButton && index.isValid() && index.column() == 0 &&
      event->modifiers() == Qt::NoModifier) {
    dragged_row_ = index.row() + 1;
    SelectRows({*dragged_row_, *dragged_row_});
    setCursor(Qt::SizeVerCursor);
    event->accept();
    return;
  }
  QTableView::mousePressEvent(event);
}

void ListGrid::mouseMoveEvent(QMouseEvent* event) {
  // While a row is held, moves are swallowed, so the view does not stretch the selection.
  if (dragged_row_) {
    event->accept();
    return;
  }
  QTableView::mouseMoveEvent(event);
}

void ListGrid::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragged_row_) {
    QTableView::mouseReleaseEvent(event);
    return;
  }
  const int from = *dragged_row_;
  // The drag ends on any release. Releasing on the same row, or outside the cells, moves nothing.
  // For example, pressing on table row 3 and releasing on model row 6 calls on_row_dragged(3, 7)
  // and then selects row 7.
  dragged_row_.reset();
  unsetCursor();
  const QModelIndex index = indexAt(event->position().toPoint());
  event->accept();
  if (!index.isValid() || index.row() + 1 == from) return;
  const int to = index.row() + 1;
  if (on_row_dragged) on_row_dragged(from, to);
  SelectRows({to, to});
}

void ListGrid::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  // Reached for every change, whether by mouse, key or SelectRows.
  QTableView::selectionChanged(selected, deselected);
  if (on_selection_changed) on_selection_changed();
}

}  // namespace atalaya
