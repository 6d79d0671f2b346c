/*
 * Compares the sections a user named with where each table's copies lie in a flash image.
 * CheckSectionChoice gives the two entries ChoiceComplete reads; ChosenSectionRow matches chooser
 * rows, whose positions are hex text, against the same choice.
 */
#include "core/channels/section_choice.h"

#include "core/eeprom/hex_value.h"

namespace atalaya {

std::array<TableChoice, 2> CheckSectionChoice(std::string_view image, const SectionChoice& choice,
                                              bool required) {
  std::array<TableChoice, 2> tables;
  const std::array<std::string_view, 2> markers = {kChannelMarker, kTransponderMarker};
  for (size_t i = 0; i < markers.size(); ++i) {
    TableChoice& table = tables[i];
    table.marker = markers[i];
    table.copies = FindTableCopies(table.marker, image);
    // Entry 0 is the channel table and reads the TCS section; entry 1 reads the TPT one.
    const std::optional<size_t>& chosen = i == 0 ? choice.tcs : choice.tpt;
    bool found = false;
    for (const size_t copy : table.copies) {
      // With no section named, found stays false, so a table with several copies then needs a
      // choice.
      found = found || (chosen && SectionNumberOf(copy) == *chosen);
    }
    // A table the image lacks is the loader's to report, named section or not.
    table.named_section_empty =
        chosen && !found && !table.copies.empty() && (required || table.copies.size() > 1);
    table.needs_choice = table.copies.size() > 1 && !found;
  }
  return tables;
}

bool ChoiceComplete(const std::array<TableChoice, 2>& tables) {
  for (const TableChoice& table : tables) {
    if (table.named_section_empty || table.needs_choice) return false;
  }
  return true;
}

std::optional<size_t> ChosenSectionRow(const std::vector<SectionRow>& rows,
                                       const SectionChoice& choice) {
  for (size_t i = 0; i < rows.size(); ++i) {
    // Any marker other than the channel one is matched against the TPT section.
    const std::optional<size_t>& wanted =
        rows[i].marker == kChannelMarker ? choice.tcs : choice.tpt;
    const int64_t position = HexValue(rows[i].position);
    // A negative value from HexValue never matches, so such a row is skipped.
    if (wanted && position >= 0 && SectionNumberOf(static_cast<size_t>(position)) == *wanted) {
      return i;
    }
  }
  return std::nullopt;
}

}  // namespace atalaya
