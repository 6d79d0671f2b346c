#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

#include "core/channels/list_tables.h"

namespace atalaya {

// Undo and redo of the table edits. Each step keeps only the rows it changed (before and
// after), so a step costs what it touched, not two whole tables.
class ListHistory {
 public:
  static constexpr size_t kDepth = 50;

  // Before an edit: remembers the tables as they are.
  void Begin(const ChannelTable& channels, const TransponderTable& transponders);
  // After it: keeps what changed as one step and forgets what could be redone. An edit that
  // changed nothing leaves no step.
  void Commit(const ChannelTable& channels, const TransponderTable& transponders);

  bool CanUndo() const { return !done_.empty(); }
  bool CanRedo() const { return !undone_.empty(); }
  // Puts the rows of the last step back; the first row it touched in each table, or none when
  // there was nothing to undo.
  struct Touched {
    std::optional<int> channel_row;
    std::optional<int> transponder_row;
  };
  std::optional<Touched> Undo(ChannelTable& channels, TransponderTable& transponders);
  std::optional<Touched> Redo(ChannelTable& channels, TransponderTable& transponders);
  // A new list, or tables of another size: the old steps no longer apply.
  void Clear();

 private:
  struct RowChange {
    bool transponder = false;
    int row = 0;
    ListRow before, after;
    Rgb colour_before, colour_after;
  };
  struct Step {
    int channel_rows = 0;
    int transponder_rows = 0;
    std::vector<RowChange> changes;
  };
  std::optional<Touched> Apply(std::deque<Step>& from, std::deque<Step>& to, bool undo,
                               ChannelTable& channels, TransponderTable& transponders);

  std::optional<ChannelTable> channels_before_;
  std::optional<TransponderTable> transponders_before_;
  std::deque<Step> done_;
  std::deque<Step> undone_;
};

}  // namespace atalaya
