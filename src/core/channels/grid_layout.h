#pragma once

#include <array>

#include "core/channels/list_tables.h"

namespace atalaya {

// The column widths of the channel and transponder grids for a grid `width` pixels wide:
// fixed shares of the width, the last column taking what is left less 31 pixels (the scroll
// bar and the grid lines).
enum class GridKind { kChannels, kTransponders };
std::array<int, kListColumnCount> ColumnWidths(GridKind kind, int width);

// Where the parts of the channel (or transponder) dialog go for a dialog of `width` × `height`:
// the grid of channels on the transponder stretches, the field panel and the button panel stay
// centred, the button panel at a fixed distance from the bottom.
struct DialogLayout {
  int grid_width = 0;
  int grid_height = 0;
  int upper_panel_left = 0;
  int lower_panel_left = 0;
  int lower_panel_top = 0;
};
enum class DialogKind { kChannel, kTransponder };
// The sizes the dialogs are designed for and never go below.
struct DialogSize {
  int width;
  int height;
};
DialogSize DesignSize(DialogKind kind);
DialogLayout LayOutDialog(DialogKind kind, int width, int height, int upper_panel_width,
                          int lower_panel_width);

}  // namespace atalaya
