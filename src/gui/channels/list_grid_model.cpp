/*
 * Presents a table to the grids. Table row 0 holds the column titles and becomes the horizontal
 * header, so model row r is table row r + 1. Texts and colours come from TableRows, TableRow and
 * TableColour. RowsChanged repaints when the row count stays the same; Reset serves when it
 * changes.
 */
#include "gui/channels/list_grid_model.h"

#include <QColor>
#include <QFontDatabase>

namespace atalaya {

ListGridModel::ListGridModel(bool channel_rows, QObject* parent)
    : QAbstractTableModel(parent),
      channel_rows_(channel_rows),
      fixed_font_(QFontDatabase::systemFont(QFontDatabase::FixedFont)) {}

int ListGridModel::rowCount(const QModelIndex& parent) const {
  // The titles row is not counted. For example, 2001 table rows give 2000 grid rows.
  return parent.isValid() ? 0 : TableRows() - 1;
}

int ListGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kListColumnCount;
}

QVariant ListGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int row = index.row() + 1;
  const auto column = static_cast<size_t>(index.column());
  switch (role) {
    case Qt::DisplayRole: {
      const std::string& text = TableRow(row)[column];
      return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    case Qt::TextAlignmentRole:
      // In channel rows only the name column is left-aligned, and the number column uses the
      // system's fixed-width font.
      if (channel_rows_ && column == static_cast<size_t>(ChannelColumn::kNombre)) {
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
      }
      return QVariant::fromValue(Qt::AlignCenter);
    case Qt::FontRole:
      if (channel_rows_ && column == 0) return fixed_font_;
      return {};
    case Qt::BackgroundRole:
      // A row without a colour returns nothing, so the delegate paints no background.
      if (const std::optional<Rgb> colour = TableColour(row)) {
        return QColor(colour->red, colour->green, colour->blue);
      }
      return {};
    default:
      return {};
  }
}

QVariant ListGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Anything but a horizontal title in range, or a table with no rows, falls back to Qt's default
  // header.
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= kListColumnCount || TableRows() == 0) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  return QString::fromStdString(TableRow(0)[static_cast<size_t>(section)]);
}

void ListGridModel::RowsChanged() {
  // The range is skipped when the model has no rows, since index(-1, …) would be invalid.
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, kListColumnCount - 1));
  emit headerDataChanged(Qt::Horizontal, 0, kListColumnCount - 1);
}

void ListGridModel::Reset() {
  beginResetModel();
  endResetModel();
}

void ChannelGroupModel::Show(const ChannelTable& channels, const std::vector<int>& rows,
                             bool blank_when_none) {
  beginResetModel();
  // Row 0 supplies the titles. Its placeholder colour keeps colours_ indexed like rows_. Listed
  // rows follow in order, so a duplicate is shown twice.
  rows_.assign(1, channels.Row(0));
  colours_.assign(1, Rgb{});
  for (const int row : rows) {
    rows_.push_back(channels.Row(row));
    colours_.push_back(channels.Colour(row));
  }
  if (rows.empty() && blank_when_none) {
    rows_.emplace_back();
    colours_.emplace_back();
  }
  endResetModel();
}

}  // namespace atalaya
