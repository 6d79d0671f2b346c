#include "core/channels/list_history.h"

namespace atalaya {

// Both snapshots are copies of the whole tables. They live only until the next Commit or Clear.
void ListHistory::Begin(const ChannelTable& channels, const TransponderTable& transponders) {
  channels_before_ = channels;
  transponders_before_ = transponders;
}

void ListHistory::Commit(const ChannelTable& channels, const TransponderTable& transponders) {
  // A Commit without a Begin before it is ignored.
  if (!channels_before_ || !transponders_before_) return;
  Step step{channels.RowCount(), transponders.RowCount(), {}};
  const ChannelTable& old_channels = *channels_before_;
  const TransponderTable& old_transponders = *transponders_before_;
  // When either row count changed, no rows are compared. The step then stays empty and is dropped
  // below, so the redo list survives. Older steps, recorded at the old sizes, fail the size check
  // in Apply, which clears them.
  if (old_channels.RowCount() == channels.RowCount() &&
      old_transponders.RowCount() == transponders.RowCount()) {
    // Rows are compared from 1, row 0 excluded. Changes are recorded in ascending order, channels
    // first.
    for (int row = 1; row < channels.RowCount(); ++row) {
      if (old_channels.Row(row) != channels.Row(row) ||
          old_channels.Colour(row) != channels.Colour(row)) {
        step.changes.push_back({false, row, old_channels.Row(row), channels.Row(row),
                                old_channels.Colour(row), channels.Colour(row)});
      }
    }
    for (int row = 1; row < transponders.RowCount(); ++row) {
      if (old_transponders.Row(row) != transponders.Row(row)) {
        step.changes.push_back(
            {true, row, old_transponders.Row(row), transponders.Row(row), {}, {}});
      }
    }
  }
  channels_before_.reset();
  transponders_before_.reset();
  // The snapshots are dropped before this return, so every edit needs its own Begin.
  if (step.changes.empty()) return;
  // A new step makes the redo list invalid.
  undone_.clear();
  done_.push_back(std::move(step));
  // Only the last kDepth (50) steps are kept; the oldest one is dropped.
  if (done_.size() > kDepth) done_.pop_front();
}

std::optional<ListHistory::Touched> ListHistory::Undo(ChannelTable& channels,
                                                      TransponderTable& transponders) {
  return Apply(done_, undone_, true, channels, transponders);
}

std::optional<ListHistory::Touched> ListHistory::Redo(ChannelTable& channels,
                                                      TransponderTable& transponders) {
  return Apply(undone_, done_, false, channels, transponders);
}

void ListHistory::Clear() {
  done_.clear();
  undone_.clear();
  channels_before_.reset();
  transponders_before_.reset();
}

std::optional<ListHistory::Touched> ListHistory::Apply(std::deque<Step>& from, std::deque<Step>& to,
                                                       bool undo, ChannelTable& channels,
                                                       TransponderTable& transponders) {
  if (from.empty()) return std::nullopt;
  // A step recorded at other table sizes would write rows to the wrong places, so both histories
  // are cleared instead.
  if (from.back().channel_rows != channels.RowCount() ||
      from.back().transponder_rows != transponders.RowCount()) {
    Clear();
    return std::nullopt;
  }
  Touched touched;
  for (const RowChange& change : from.back().changes) {
    const ListRow& cells = undo ? change.before : change.after;
    if (change.transponder) {
      transponders.Row(change.row) = cells;
      // Only the first change of each table is reported, which is that table's lowest changed row.
      if (!touched.transponder_row) touched.transponder_row = change.row;
    } else {
      channels.Row(change.row) = cells;
      channels.SetColour(change.row, undo ? change.colour_before : change.colour_after);
      if (!touched.channel_row) touched.channel_row = change.row;
    }
  }
  // The step moves to the other list, so an Undo followed by a Redo applies the same step again.
  to.push_back(std::move(from.back()));
  from.pop_back();
  return touched;
}

}  // namespace atalaya
