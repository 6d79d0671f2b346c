#pragma once

#include <QAbstractTableModel>
#include <QFont>
#include <optional>
#include <vector>

#include "core/channels/list_tables.h"

namespace atalaya {

// A table of the channel list as a grid sees it: model row i is row i + 1 of the table (row 0
// holds the titles, which the grid shows in its header). The model keeps no copy of the texts;
// the grids paint only the rows they show.
class ListGridModel : public QAbstractTableModel {
 public:
  // `channel_rows`: NOMBRE left-aligned and the row numbers in a fixed-pitch font.
  ListGridModel(bool channel_rows, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // After the table's texts changed: every row repainted, the selection kept.
  void RowsChanged();
  // After the table's row count changed.
  void Reset();

 protected:
  virtual int TableRows() const = 0;  // the title row included
  virtual const ListRow& TableRow(int row) const = 0;
  virtual std::optional<Rgb> TableColour(int row) const = 0;

 private:
  bool channel_rows_;
  QFont fixed_font_;
};

// A whole table of the list.
template <typename Table>
class TableGridModel : public ListGridModel {
 public:
  TableGridModel(Table& table, bool channel_rows, QObject* parent = nullptr)
      : ListGridModel(channel_rows, parent), table_(table) {}

 protected:
  int TableRows() const override { return table_.RowCount(); }
  const ListRow& TableRow(int row) const override { return table_.Row(row); }
  std::optional<Rgb> TableColour(int row) const override {
    if constexpr (std::is_same_v<Table, ChannelTable>) return table_.Colour(row);
    return std::nullopt;
  }

 private:
  Table& table_;
};

// Copies of some channel rows with their colours, under the channel table's titles: the
// dialogs' "Canales en ese transpondedor" grid.
class ChannelGroupModel : public ListGridModel {
 public:
  explicit ChannelGroupModel(QObject* parent = nullptr) : ListGridModel(true, parent) {}

  // The rows `rows` of `channels`; with `blank_when_none` one empty row stands for none.
  void Show(const ChannelTable& channels, const std::vector<int>& rows, bool blank_when_none);

 protected:
  int TableRows() const override { return static_cast<int>(rows_.size()); }
  const ListRow& TableRow(int row) const override { return rows_[static_cast<size_t>(row)]; }
  std::optional<Rgb> TableColour(int row) const override {
    return colours_[static_cast<size_t>(row)];
  }

 private:
  std::vector<ListRow> rows_ = {ListRow{}};  // row 0: the titles
  std::vector<Rgb> colours_ = {Rgb{}};
};

}  // namespace atalaya
