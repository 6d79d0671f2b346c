#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/channels/channel_list.h"
#include "core/channels/row_text.h"
#include "core/channels/table_edits.h"

namespace atalaya {

struct Settings;

// The rules of the "Sintonización" page that are not edits of the tables: what the commands
// allow, what the " Transpondedor " box shows, the position field and the channel search.

// The LNB frequency (MHz) a transponder is received with: the high one when its 22KHz is "On".
int64_t LnbOf(std::string_view tone, const Settings& settings);
// A tuner frequency (FREC) as the transponder's own: FREC + 1000 × LNB in FREC's number form;
// empty when FREC is not a number.
std::string TransponderFrequencyText(std::string_view frec, std::string_view tone,
                                     const Settings& settings, char decimal_separator);

// The eight values of the " Transpondedor " box for a channel row; all empty when no flash list
// is loaded or the channel names no transponder row.
struct TransponderBox {
  std::string satellite, frequency, polarity, fec, symbol_rate, channels, band, number;
  bool operator==(const TransponderBox&) const = default;
};
TransponderBox TransponderBoxFor(const ChannelList& list, int channel_row,
                                 const Settings& settings);

// Which commands of the page can be used now.
struct ListState {
  bool list_loaded = false;
  bool ram_list = false;
  bool transponder_sheet_shown = false;
  ClipboardKind clipboard = ClipboardKind::kNeither;
};
struct ListCommands {
  bool find = false, save = false, copy = false, cut = false, move = false, remove = false,
       edit = false, paste = false, add_file = false;
  bool transponder_sheet = true;  // a RAM list has no transponders to show
  bool status = false;            // the four check boxes and the encryption list
  bool operator==(const ListCommands&) const = default;
};
ListCommands EnabledCommands(const ListState& state);

// The position field of "Mover a": digits only, an emptied field reads "1"; on leaving, a
// value not below the table's row count reads "1".
std::string PositionAfterChange(std::string_view text);
std::string PositionAfterLeaving(std::string_view text, int row_count);
// The row a "Mover a" position names: 1 … row_count − 1; none for any other text, which the
// move takes as 1 and the field then shows.
std::optional<int> PositionInTable(std::string_view typed, int row_count);
// Three digits, or four while the channel table has more than 1000 rows.
int PositionFieldLength(int channel_row_count);

// The first channel row below `selected_top` whose NOMBRE contains `text`, the letters a … z
// compared without case (any other character, accented letters included, exactly). The search
// does not wrap around; an empty text finds nothing.
std::optional<int> FindChannel(const ChannelTable& channels, int selected_top,
                               std::string_view text);

}  // namespace atalaya
