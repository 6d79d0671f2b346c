/*
 * Works out what the channel-list page shows and allows from a loaded ChannelList and the
 * Settings: the " Transpondedor " box for a channel row, the enabled commands, the text of the
 * "Mover a" position field and a forward search by name. Row 0 of each table holds the titles, so
 * every row number handled here runs from 1 to RowCount() − 1. Frequencies are shown as FREC plus
 * 1000 times the LNB chosen by the row's 22KHz cell. The functions keep no state and only read the
 * tables.
 */
#include "core/channels/list_page.h"

#include <algorithm>

#include "core/channels/list_records.h"
#include "core/config/settings.h"

namespace atalaya {
namespace {

// Only ASCII a … z are moved to upper case (they lie 32 below A … Z); bytes of multibyte UTF-8
// characters pass unchanged.
char FoldAsciiLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// True when `text` occurs anywhere in `name` under that folding; FindChannel rejects an empty text
// before calling this.
bool ContainsFolded(std::string_view name, std::string_view text) {
  const auto folded_equal = [](char a, char b) { return FoldAsciiLetter(a) == FoldAsciiLetter(b); };
  return std::search(name.begin(), name.end(), text.begin(), text.end(), folded_equal) !=
         name.end();
}

}  // namespace

// Any tone other than exactly "On", "Off" and empty included, takes lnb_low; a setting that is not
// an integer counts as 0, so the shown frequency is then FREC alone.
int64_t LnbOf(std::string_view tone, const Settings& settings) {
  const std::string& text = tone == "On" ? settings.lnb_high : settings.lnb_low;
  return ParseDecimalInteger(text).value_or(0);
}

std::string TransponderFrequencyText(std::string_view frec, std::string_view tone,
                                     const Settings& settings, char decimal_separator) {
  // Example: FREC "1420,5" with ',' and tone "Off" with lnb_low "9750" gives 1420.5 + 9750000,
  // shown as "9751420,5".
  const std::optional<double> tuner = ParseDecimalNumber(frec, decimal_separator);
  if (!tuner) return {};
  return NumberText(*tuner + 1000.0 * static_cast<double>(LnbOf(tone, settings)),
                    decimal_separator);
}

TransponderBox TransponderBoxFor(const ChannelList& list, int channel_row,
                                 const Settings& settings) {
  using T = TransponderColumn;
  const ChannelTable& channels = list.channels();
  const TransponderTable& transponders = list.transponders();
  // A RAM list has no transponders; row 0 holds the titles, so channel rows start at 1.
  if (!list.list_loaded() || list.ram_list() || channel_row < 1 ||
      channel_row >= channels.RowCount()) {
    return {};
  }
  const std::optional<int64_t> t =
      ParseDecimalInteger(channels.Cell(channel_row, ChannelColumn::kTrsp));
  // The channel's TRSP cell names a transponder row; a non-number, 0, a negative value or a row
  // past the table leaves the box empty.
  if (!t || *t < 1 || *t >= transponders.RowCount()) return {};
  // The narrowing is exact because *t is below RowCount(), an int.
  const int row = static_cast<int>(*t);
  return {
      channels.Cell(channel_row, ChannelColumn::kSat),
      TransponderFrequencyText(transponders.Cell(row, T::kFrec), transponders.Cell(row, T::k22KHz),
                               settings, list.decimal_separator()),
      transponders.Cell(row, T::kPol),
      transponders.Cell(row, T::kFec),
      transponders.Cell(row, T::kSr),
      transponders.Cell(row, T::kCan),
      transponders.Cell(row, T::kBanda),
      std::to_string(row)};
}

// Example: a loaded RAM list with the transponder sheet shown gives save and status only; find,
// the table edits, paste, add_file and transponder_sheet are all false.
ListCommands EnabledCommands(const ListState& state) {
  ListCommands commands;
  const bool loaded = state.list_loaded;
  const bool transponders = state.transponder_sheet_shown;
  // The transponder table of a RAM list is not the list's: nothing may edit it.
  const bool table_usable = loaded && !(transponders && state.ram_list);
  commands.find = loaded && !transponders;
  commands.save = loaded;
  commands.copy = commands.cut = commands.move = commands.remove = commands.edit = table_usable;
  const ClipboardKind wanted =
      transponders ? ClipboardKind::kTransponderRows : ClipboardKind::kChannelRows;
  commands.paste = table_usable && state.clipboard == wanted;
  // Adding the tables of a second flash image makes no sense for a RAM list.
  commands.add_file = loaded && !state.ram_list;
  // With nothing loaded the sheet can still be opened.
  commands.transponder_sheet = !(loaded && state.ram_list);
  commands.status = loaded;
  return commands;
}

// Example: "a1b2" becomes "12"; "" or "x" becomes "1".
std::string PositionAfterChange(std::string_view text) {
  std::string digits;
  for (const char c : text) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return digits.empty() ? "1" : digits;
}

std::string PositionAfterLeaving(std::string_view text, int row_count) {
  const std::optional<int64_t> value = ParseDecimalInteger(text);
  // Only the upper bound is checked: "0" or "-5" stays as typed, while "abc" or a value of
  // row_count or more becomes "1".
  if (!value || *value >= row_count) return "1";
  return std::string(text);
}

// Example with row_count 500: "499" gives 499, "500", "0" and "x" give nothing; "+3" gives 3.
std::optional<int> PositionInTable(std::string_view typed, int row_count) {
  const std::optional<int64_t> value = ParseDecimalInteger(typed);
  if (!value || *value <= 0 || *value >= row_count) return std::nullopt;
  return static_cast<int>(*value);
}

// 1001 rows give 4 digits, exactly 1000 give 3.
int PositionFieldLength(int channel_row_count) { return channel_row_count > 1000 ? 4 : 3; }

std::optional<int> FindChannel(const ChannelTable& channels, int selected_top,
                               std::string_view text) {
  if (text.empty()) return std::nullopt;
  // The scan starts one below the selection and never before row 1, so the title row and a
  // negative selected_top are skipped.
  for (int row = std::max(selected_top + 1, 1); row < channels.RowCount(); ++row) {
    if (ContainsFolded(channels.Cell(row, ChannelColumn::kNombre), text)) return row;
  }
  return std::nullopt;
}

}  // namespace atalaya
