#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "core/channels/list_records.h"
#include "core/shell/operator.h"

namespace atalaya {

// The sections a user named for the channel (TCS) and transponder (TPT) tables, as section
// numbers (1D is the section at 1D0000), before the list is loaded from a flash image.
struct SectionChoice {
  std::optional<size_t> tcs;
  std::optional<size_t> tpt;
};

// What an image holds of one table against the section named for it.
struct TableChoice {
  std::string_view marker;     // kChannelMarker or kTransponderMarker
  std::vector<size_t> copies;  // where each copy starts, in image order
  // A section was named and holds none of the copies, where that matters: always when the
  // section must hold the copy read, otherwise only when there are several to choose from.
  bool named_section_empty = false;
  // Several copies and none of them in a named section: the list cannot be loaded unasked.
  bool needs_choice = false;
};

// Checks the choice for both tables, channels first. `required` says whether a section named
// for a table with a single copy must hold it (reading a list) or may name where the table goes
// (rebuilding it elsewhere). The choice is complete when no entry is empty or needs a choice.
std::array<TableChoice, 2> CheckSectionChoice(std::string_view image, const SectionChoice& choice,
                                              bool required);
bool ChoiceComplete(const std::array<TableChoice, 2>& tables);

// The section number a table starting at `position` lies in.
inline constexpr size_t SectionNumberOf(size_t position) { return position / kSectionSize; }

// The row of the section chooser that lies in the section named for its table, or none.
std::optional<size_t> ChosenSectionRow(const std::vector<SectionRow>& rows,
                                       const SectionChoice& choice);

}  // namespace atalaya
