/*
 * Turns a grid width or a dialog size into pixel positions and widths. It is pure arithmetic, so
 * the functions keep no state and can be called in any order.
 */
#include "core/channels/grid_layout.h"

#include <cmath>
#include <numeric>

namespace atalaya {
namespace {

// Under the default rounding mode, nearbyint sends 2.5 to 2 and 3.5 to 4.
int Share(int width, double divisor) {
  // Halves go to the even neighbour, as the rest of the program rounds.
  return static_cast<int>(std::nearbyint(width / divisor));
}

}  // namespace

std::array<int, kListColumnCount> ColumnWidths(GridKind kind, int width) {
  // Columns 0 … 9 take fixed shares of the width and column 10 takes the rest. For a transponder
  // grid 900 wide: 40, 91 (from 90.9), six columns of 80, 73 (from 72.76) and 80. Together these
  // make 764, so column 10 gets 900 − 764 − 31 = 105.
  std::array<int, kListColumnCount> widths{};
  if (kind == GridKind::kChannels) {
    widths[0] = Share(width, 20.181818);
    widths[1] = Share(width, 4.723404);
    for (size_t column = 2; column <= 8; ++column) widths[column] = Share(width, 13.058823);
    widths[9] = Share(width, 17.76);
  } else {
    widths[0] = Share(width, 22.5);
    widths[1] = Share(width, 9.9);
    for (size_t column = 2; column <= 7; ++column) widths[column] = Share(width, 11.25);
    widths[8] = Share(width, 12.37);
    widths[9] = Share(width, 11.25);
  }
  // The sum covers only the ten computed columns, begin() through begin() + 10.
  widths[10] = width - std::accumulate(widths.begin(), widths.begin() + 10, 0) - 31;
  return widths;
}

DialogSize DesignSize(DialogKind kind) {
  return kind == DialogKind::kChannel ? DialogSize{430, 379} : DialogSize{430, 358};
}

// Integer arithmetic throughout. A channel dialog of 430 × 379 gets a 406 × 126 grid and puts its
// lower panel 280 from the top. A panel 200 wide starts at 215 − 100 − 4 = 111.
DialogLayout LayOutDialog(DialogKind kind, int width, int height, int upper_panel_width,
                          int lower_panel_width) {
  const bool channel = kind == DialogKind::kChannel;
  DialogLayout layout;
  layout.grid_width = width - 24;
  layout.grid_height = height - (channel ? 253 : 228);
  layout.upper_panel_left = width / 2 - upper_panel_width / 2 - 4;
  layout.lower_panel_left = width / 2 - lower_panel_width / 2 - 4;
  layout.lower_panel_top = height - (channel ? 99 : 58);
  return layout;
}

}  // namespace atalaya
