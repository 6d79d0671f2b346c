#pragma once

#include <QTableView>
#include <functional>
#include <optional>

#include "core/channels/grid_layout.h"
#include "core/channels/table_edits.h"

namespace atalaya {

class ListGridModel;

// A grid of the channel list: whole rows, one contiguous range selected, nothing edited in
// place. A row is dragged to another place by its number (column 0). The columns take their
// shares of the width after every resize. Rows here are the table's (from 1).
class ListGrid : public QTableView {
 public:
  ListGrid(GridKind kind, ListGridModel* model, QWidget* parent = nullptr);

  // The selected range; row 1 when nothing is selected.
  RowRange Selection() const;
  void SelectRows(RowRange rows);

  // The page's handlers. A key's text (one character) or its key code for Enter, Backspace and
  // the Ctrl combinations; true when the key was used.
  std::function<bool(QKeyEvent*)> on_key;
  std::function<void(int from, int to)> on_row_dragged;
  std::function<void()> on_selection_changed;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

 private:
  void ApplyColumnWidths();

  GridKind kind_;
  std::optional<int> dragged_row_;  // the table row held by its number
};

}  // namespace atalaya
