/*
 * Carries out the row edits of the channel and transponder tables. Moves, drags and deletes are
 * built as an order vector (new row → old row) that Reorder applies to columns 1 onward, so column
 * 0 keeps its numbers. Channel edits carry each row's colour along and then recolour the rows from
 * VPID and APID. Transponder edits also rewrite the channels' TRSP cells so each channel still
 * names the same transponder, through FollowTransponders or by shifting the numbers directly.
 */
#include "core/channels/table_edits.h"

#include <algorithm>
#include <string>

#include "core/config/settings.h"

namespace atalaya {
namespace {

using CC = ChannelColumn;

constexpr size_t kFirstField = 1;  // column 0 is the row number, which stays with the row

template <typename Column>
void Renumber(ListTable<Column>& table) {
  // Column 0 of row r becomes r, overwriting whatever number a pasted line brought.
  for (int row = 1; row < table.RowCount(); ++row) table.Row(row)[0] = std::to_string(row);
}

void CopyFields(const ListRow& from, ListRow& to) {
  // Both iterators skip column 0, so `to` keeps its own row number.
  std::copy(from.begin() + kFirstField, from.end(), to.begin() + kFirstField);
}

// Rows laid out again: new row r takes the fields of old row order[r]; column 0 stays.
template <typename Column>
void Reorder(ListTable<Column>& table, const std::vector<int>& order) {
  // All rows, the title row included, are copied first: a row may be read after its own place was
  // written, and keeping row 0 makes old[i] row i. order needs at least RowCount entries. Example:
  // order {0, 2, 3, 1} gives rows 1, 2, 3 the fields of old rows 2, 3, 1.
  std::vector<ListRow> old;
  old.reserve(order.size());
  for (int row = 0; row < table.RowCount(); ++row) old.push_back(table.Row(row));
  for (int row = 1; row < table.RowCount(); ++row) {
    CopyFields(old[static_cast<size_t>(order[static_cast<size_t>(row)])], table.Row(row));
  }
}

void ReorderChannels(ChannelTable& channels, const std::vector<int>& order) {
  std::vector<Rgb> colours;
  // Reorder moves only text, so the colours are saved by row and applied through the same order.
  for (int row = 0; row < channels.RowCount(); ++row) colours.push_back(channels.Colour(row));
  Reorder(channels, order);
  for (int row = 1; row < channels.RowCount(); ++row) {
    channels.SetColour(row, colours[static_cast<size_t>(order[static_cast<size_t>(row)])]);
  }
}

std::optional<int64_t> TransponderOf(const ChannelTable& channels, int row) {
  return ParseDecimalInteger(channels.Cell(row, CC::kTrsp));
}

// After transponders moved: each channel names its transponder's new row, or 0 when it named
// none. `order` is the transponders' new order (new row → old row).
void FollowTransponders(ChannelTable& channels, const std::vector<int>& order) {
  // Inverts order: the transponder at old row order[r] is now at r. With order {0, 2, 3, 1},
  // new_row is {0, 3, 1, 2}.
  std::vector<int> new_row(order.size(), 0);
  for (size_t row = 1; row < order.size(); ++row)
    new_row[static_cast<size_t>(order[row])] = static_cast<int>(row);
  const auto last = static_cast<int64_t>(order.size()) - 1;
  for (int row = 1; row < channels.RowCount(); ++row) {
    const std::optional<int64_t> t = TransponderOf(channels, row);
    // Numbers outside 1 … last, and text that is not a number, are written as 0, so new_row is
    // never indexed out of range.
    const int moved = t && *t >= 1 && *t <= last ? new_row[static_cast<size_t>(*t)] : 0;
    channels.SetCell(row, CC::kTrsp, std::to_string(moved));
  }
}

std::vector<int> Identity(int row_count) {
  std::vector<int> order(static_cast<size_t>(row_count));
  for (int row = 0; row < row_count; ++row) order[static_cast<size_t>(row)] = row;
  return order;
}

// The order "Mover a" gives: the block t … b starts at `target`, the rows it passes close up.
std::vector<int> MoveOrder(int row_count, RowRange rows, int target) {
  std::vector<int> order = Identity(row_count);
  const auto begin = order.begin();
  // Moving up: the block rotates to the front of target … bottom, and rows target … top − 1 shift
  // down by its size.
  if (target < rows.top) {
    std::rotate(begin + target, begin + rows.top, begin + rows.bottom + 1);
  } else if (target > rows.top) {
    // Example, 8 rows, block 2 … 3, target 5: order becomes {0, 1, 4, 5, 6, 2, 3, 7}, so rows 5
    // and 6 take old rows 2 and 3 and old rows 4 … 6 close up to 2 … 4. target + Count must not
    // pass row_count, which MoveTarget ensures.
    std::rotate(begin + rows.top, begin + rows.bottom + 1, begin + target + rows.Count());
  }
  return order;
}

std::vector<int> DragOrder(int row_count, int from, int to) {
  std::vector<int> order = Identity(row_count);
  const auto begin = order.begin();
  // Example, from 2 to 4: positions 2 … 4 become {3, 4, 2}, so old row 2 lands on 4 and rows 3 and
  // 4 move up; from 4 to 2 they become {4, 2, 3}.
  if (from < to) std::rotate(begin + from, begin + from + 1, begin + to + 1);
  if (to < from) std::rotate(begin + to, begin + from, begin + from + 1);
  return order;
}

// The rows a paste would lose: those written over (by a pasted line or a row moving down) that
// did not move down themselves. Rows top … move_last − n move down by n.
template <typename Table, typename IsEmpty>
std::vector<int> PasteLosses(const Table& table, int top, int line_count, int move_last,
                             IsEmpty is_empty) {
  std::vector<int> lost;
  const int last = table.RowCount() - 1;
  // An empty paste, or a top outside rows 1 … last, loses nothing.
  if (line_count <= 0 || top < 1 || top > last) return lost;
  // Rows are written up to the last pasted line or the last row a moved row reaches, whichever is
  // further.
  const int written_last = std::max(std::min(top + line_count - 1, last), move_last);
  for (int row = top; row <= written_last; ++row) {
    // A row counts as moved when its fields land at row + line_count within move_last. Example,
    // last 10, top 8, 2 lines, move_last 10: row 8 moves to 10, rows 9 and 10 are lost unless
    // empty.
    const bool moved = row + line_count <= move_last;
    if (!moved && !is_empty(table, row)) lost.push_back(row);
  }
  return lost;
}

int TransponderMoveLast(const TransponderTable& transponders, int line_count) {
  const int last = transponders.RowCount() - 1;
  // The rows in use end just above the first empty row and shift down by line_count, capped at the
  // last row; e.g. first empty row 6, 2 lines, last row 20 gives 7.
  return std::min(FirstEmptyTransponderRow(transponders) - 1 + line_count, last);
}

template <typename Column>
void PasteLines(ListTable<Column>& table, int top, const RowLines& lines) {
  for (size_t k = 0; k < lines.size(); ++k) {
    const int row = top + static_cast<int>(k);
    if (row >= table.RowCount()) break;
    const std::vector<std::string>& fields = lines[k];
    // Extra fields are ignored; a line with fewer fields leaves the row's later cells as they
    // were.
    const size_t count = std::min(fields.size(), static_cast<size_t>(kListColumnCount));
    for (size_t column = 0; column < count; ++column) table.Row(row)[column] = fields[column];
  }
  Renumber(table);
}

}  // namespace

std::optional<ConversionError> RecolourChannels(ChannelTable& channels) {
  std::optional<ConversionError> first;
  for (int row = 1; row < channels.RowCount(); ++row) {
    const std::string& vpid_text = channels.Cell(row, CC::kVpid);
    const std::string& apid_text = channels.Cell(row, CC::kApid);
    const std::optional<int64_t> vpid = ParseDecimalInteger(vpid_text);
    const std::optional<int64_t> apid = ParseDecimalInteger(apid_text);
    if (vpid && apid) {
      channels.SetColour(row, ChannelColour(*vpid, *apid));
    } else if (!first) {
      // The VPID text is reported when VPID fails, else the APID text; e.g. VPID "x" and APID "y"
      // report "x".
      first = ConversionError{ConversionError::Kind::kInteger, vpid ? apid_text : vpid_text};
    }
  }
  return first;
}

void ClearTables(ChannelTable& channels, TransponderTable& transponders) {
  for (int row = 1; row < channels.RowCount(); ++row) {
    std::fill(channels.Row(row).begin() + kFirstField, channels.Row(row).end(), std::string());
    channels.SetColour(row, kEmptyColour);
  }
  for (int row = 1; row < transponders.RowCount(); ++row) {
    std::fill(transponders.Row(row).begin() + kFirstField, transponders.Row(row).end(),
              std::string());
  }
}

int ChannelsPushedOff(const ChannelTable& channels, int top, int line_count) {
  const int last = channels.RowCount() - 1;
  // Every channel row below the paste shifts, so the shift reaches the last row.
  return static_cast<int>(PasteLosses(channels, top, line_count, last, IsEmptyChannelRow).size());
}

int TranspondersPushedOff(const TransponderTable& transponders, int top, int line_count) {
  return static_cast<int>(PasteLosses(transponders, top, line_count,
                                      TransponderMoveLast(transponders, line_count),
                                      IsEmptyTransponderRow)
                              .size());
}

std::optional<ConversionError> PasteChannelRows(ChannelTable& channels, int top,
                                                const RowLines& lines) {
  const int n = static_cast<int>(lines.size());
  if (n == 0 || top < 1 || top >= channels.RowCount()) return std::nullopt;
  // Copied bottom up so each source row is read before it is overwritten; the last n rows' old
  // fields are dropped. When top + n passes the end, nothing shifts.
  for (int row = channels.RowCount() - 1; row >= top + n; --row) {
    CopyFields(channels.Row(row - n), channels.Row(row));
  }
  PasteLines(channels, top, lines);
  // Shifted rows still have the colour of their old place until this call.
  return RecolourChannels(channels);
}

void PasteTransponderRows(TransponderTable& transponders, ChannelTable& channels, int top,
                          const RowLines& lines) {
  const int n = static_cast<int>(lines.size());
  if (n == 0 || top < 1 || top >= transponders.RowCount()) return;
  const int move_last = TransponderMoveLast(transponders, n);
  // Taken before anything moves, while row numbers still match the channels' TRSP cells.
  const std::vector<int> lost = PasteLosses(transponders, top, n, move_last, IsEmptyTransponderRow);
  for (int row = move_last; row >= top + n; --row) {
    CopyFields(transponders.Row(row - n), transponders.Row(row));
  }
  PasteLines(transponders, top, lines);
  // Channels follow their transponders down; those whose transponder is gone name none.
  for (int row = 1; row < channels.RowCount(); ++row) {
    const std::optional<int64_t> t = TransponderOf(channels, row);
    if (!t) continue;
    // A lost row is one that did not shift, so it never meets the next test as well. Example, top
    // 3, 2 lines, move_last 7: a channel on 4 moves to 6.
    if (std::find(lost.begin(), lost.end(), *t) != lost.end()) {
      channels.SetCell(row, CC::kTrsp, "0");
    } else if (*t >= top && *t <= move_last - n) {
      channels.SetCell(row, CC::kTrsp, std::to_string(*t + n));
    }
  }
}

std::optional<ConversionError> DeleteChannelRows(ChannelTable& channels, RowRange rows,
                                                 const Settings& settings) {
  const int count = rows.Count();
  const int last = channels.RowCount() - 1;
  std::vector<int> order = Identity(channels.RowCount());
  // Rotating the block to the end closes the gap: with rows 0 … 9 and rows 3 … 4 deleted, order is
  // {0, 1, 2, 5, 6, 7, 8, 9, 3, 4}, and rows 8 and 9 are then blanked.
  std::rotate(order.begin() + rows.top, order.begin() + rows.bottom + 1, order.end());
  ReorderChannels(channels, order);
  for (int row = last - count + 1; row <= last; ++row) SetBlankChannelRow(channels, row, settings);
  return RecolourChannels(channels);
}

std::optional<ConversionError> DeleteTransponderRows(TransponderTable& transponders,
                                                     ChannelTable& channels, RowRange rows,
                                                     const Settings& settings) {
  const int count = rows.Count();
  // The channels on the deleted transponders go; the others close up in their order.
  std::vector<int> kept = {0};
  for (int row = 1; row < channels.RowCount(); ++row) {
    const std::optional<int64_t> t = TransponderOf(channels, row);
    if (!(t && *t >= rows.top && *t <= rows.bottom)) kept.push_back(row);
  }
  const int kept_last = static_cast<int>(kept.size()) - 1;
  // The padding names row 0 only to give order its full length; those rows are blanked next.
  kept.resize(static_cast<size_t>(channels.RowCount()), 0);
  ReorderChannels(channels, kept);
  for (int row = kept_last + 1; row < channels.RowCount(); ++row) {
    SetBlankChannelRow(channels, row, settings);
  }
  const int last = transponders.RowCount() - 1;
  for (int row = 1; row < channels.RowCount(); ++row) {
    const std::optional<int64_t> t = TransponderOf(channels, row);
    // Channels still name old transponder numbers; those past the deleted block move up by its
    // size, e.g. deleting 3 … 4 turns 6 into 4, while numbers below the block stay.
    if (t && *t > rows.bottom && *t <= last) {
      channels.SetCell(row, CC::kTrsp, std::to_string(*t - count));
    }
  }
  std::vector<int> order = Identity(transponders.RowCount());
  std::rotate(order.begin() + rows.top, order.begin() + rows.bottom + 1, order.end());
  Reorder(transponders, order);
  for (int row = last - count + 1; row <= last; ++row) {
    SetBlankTransponderRow(transponders, row, settings);
  }
  return RecolourChannels(channels);
}

int MoveTarget(int position, RowRange rows, int row_count) {
  const int last = row_count - 1;
  if (position <= 0 || position > last) position = 1;
  // Example, 11 rows (last 10), block 2 … 4, position 9: 9 + 2 passes 10, so the block starts at 8
  // and ends at 10. A block moved up never needs this cap.
  if (position > rows.top && position + (rows.bottom - rows.top) > last) {
    position = last - (rows.bottom - rows.top);
  }
  return position;
}

std::optional<ConversionError> MoveChannelRows(ChannelTable& channels, RowRange rows, int target) {
  ReorderChannels(channels, MoveOrder(channels.RowCount(), rows, target));
  return RecolourChannels(channels);
}

void MoveTransponderRows(TransponderTable& transponders, ChannelTable& channels, RowRange rows,
                         int target) {
  const std::vector<int> order = MoveOrder(transponders.RowCount(), rows, target);
  Reorder(transponders, order);
  // The channels are renumbered with the same order the transponders took.
  FollowTransponders(channels, order);
}

void ResizeTables(ChannelTable& channels, TransponderTable& transponders, bool list_loaded,
                  bool ram_list, const Settings& settings) {
  channels.Resize(settings.channel_row_count);
  transponders.Resize(settings.transponder_row_count);
  if (!list_loaded) return;
  for (int row = FirstEmptyChannelRow(channels); row < channels.RowCount(); ++row) {
    SetBlankChannelRow(channels, row, settings);
  }
  RecolourChannels(channels);
  if (ram_list) return;
  for (int row = FirstEmptyTransponderRow(transponders); row < transponders.RowCount(); ++row) {
    SetBlankTransponderRow(transponders, row, settings);
  }
}

void RenameSatellites(ChannelTable& channels, TransponderTable& transponders,
                      std::array<std::string, 2>& previous, const std::string& name_a,
                      const std::string& name_b) {
  // Both names are looked up in the cells as they were, so names that trade places keep every
  // row on its own satellite rather than merging them.
  const auto renamed = [&](std::string& cell) {
    if (cell == previous[0]) {
      cell = name_a;
    } else if (cell == previous[1]) {
      cell = name_b;
    }
  };
  for (int row = 1; row < channels.RowCount(); ++row) {
    renamed(channels.Row(row)[static_cast<size_t>(CC::kSat)]);
  }
  for (int row = 1; row < transponders.RowCount(); ++row) {
    renamed(transponders.Row(row)[static_cast<size_t>(TransponderColumn::kSat)]);
  }
  // The new names become the ones the next rename looks for.
  previous = {name_a, name_b};
}

void DragChannelRow(ChannelTable& channels, int from, int to) {
  ReorderChannels(channels, DragOrder(channels.RowCount(), from, to));
}

void DragTransponderRow(TransponderTable& transponders, ChannelTable& channels, int from, int to) {
  const std::vector<int> order = DragOrder(transponders.RowCount(), from, to);
  Reorder(transponders, order);
  // Channels follow the dragged transponder and the ones it passed.
  FollowTransponders(channels, order);
}

}  // namespace atalaya
