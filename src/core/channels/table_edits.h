#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/channels/list_records.h"
#include "core/channels/list_tables.h"
#include "core/channels/row_text.h"

namespace atalaya {

struct Settings;

// The edits of the "Sintonización" page on the two tables. Each works on the text rows; the
// channel edits colour the rows again afterwards and return the first VPID or APID that is not
// a number (the other rows are coloured all the same).

// The selected rows of a grid: one contiguous range, top ≤ bottom, both from 1.
struct RowRange {
  int top = 1;
  int bottom = 1;
  int Count() const { return bottom - top + 1; }
};

// Every channel row takes the colour of its VPID and APID. A row whose VPID or APID is not a
// number keeps its colour; the first such text is returned.
std::optional<ConversionError> RecolourChannels(ChannelTable& channels);

// Empties columns 1 … 10 of every row; channel rows turn white.
void ClearTables(ChannelTable& channels, TransponderTable& transponders);

// How many rows holding a channel (or a transponder) a paste of `line_count` rows at `top` would
// push off the end of the table: they are lost unless the user is asked first.
int ChannelsPushedOff(const ChannelTable& channels, int top, int line_count);
int TranspondersPushedOff(const TransponderTable& transponders, int top, int line_count);

// Inserts the lines at `top`: the rows below move down by the number of lines, the last rows of
// the table fall off, each line's fields go into columns 0, 1, … of its row, column 0 is
// numbered again. Lines beyond the last row are dropped.
std::optional<ConversionError> PasteChannelRows(ChannelTable& channels, int top,
                                                const RowLines& lines);
// The same for transponders; only the rows in use move down (up to the first empty one) and the
// channels follow their transponders. Channels whose transponder was pushed off the end get 0.
void PasteTransponderRows(TransponderTable& transponders, ChannelTable& channels, int top,
                          const RowLines& lines);

// Removes the rows: those below close up, blank rows fill the end.
std::optional<ConversionError> DeleteChannelRows(ChannelTable& channels, RowRange rows,
                                                 const Settings& settings);
// Removes the transponders and every channel on them; the remaining channels close up and
// follow their transponders' new numbers.
std::optional<ConversionError> DeleteTransponderRows(TransponderTable& transponders,
                                                     ChannelTable& channels, RowRange rows,
                                                     const Settings& settings);

// "Mover a": the row the moved block starts at, from the position typed. A position outside
// the table is 1; a block that would run past the end stops at the last row.
int MoveTarget(int position, RowRange rows, int row_count);
// Moves the rows' cells (column 0 keeps its numbers) so the block starts at `target`
// (from MoveTarget).
std::optional<ConversionError> MoveChannelRows(ChannelTable& channels, RowRange rows, int target);
// Transponders move with their channels' numbers; a number naming no transponder becomes 0.
void MoveTransponderRows(TransponderTable& transponders, ChannelTable& channels, RowRange rows,
                         int target);

// The settings changed the tables' row counts: the tables take them, and with a list loaded the
// rows from the first empty one to the end become blank rows (the transponders only for a
// flash list: a RAM list's transponder table is not its own).
void ResizeTables(ChannelTable& channels, TransponderTable& transponders, bool list_loaded,
                  bool ram_list, const Settings& settings);

// The satellite names changed on the configuration page: every SAT cell of both tables that
// reads a previous name exactly takes that satellite's new name, and the new names become the
// previous ones.
void RenameSatellites(ChannelTable& channels, TransponderTable& transponders,
                      std::array<std::string, 2>& previous, const std::string& name_a,
                      const std::string& name_b);

// A row dragged from `from` to `to` with the mouse: the rows between shift by one.
void DragChannelRow(ChannelTable& channels, int from, int to);
void DragTransponderRow(TransponderTable& transponders, ChannelTable& channels, int from, int to);

}  // namespace atalaya
