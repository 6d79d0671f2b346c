#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/channels/channel_list.h"
#include "core/channels/channel_status.h"

namespace atalaya {

struct Settings;

// What the channel dialog "Información del canal" and the transponder dialog "Información de
// los Transpondedores" show of a row and write back on "Ok".

// The rules of a numeric edit: digits only (a tuner frequency also one decimal separator), a
// text for an emptied edit, and a ceiling checked when the edit is left.
struct NumberEditRule {
  int max_length = 5;
  std::string when_emptied;
  int64_t ceiling = 65535;
  std::string above_ceiling;
  bool decimal = false;
};
// After every change: the characters that are not digits removed (and a second separator).
std::string NumberAfterChange(std::string_view text, const NumberEditRule& rule,
                              char decimal_separator = ',');
std::string NumberAfterLeaving(std::string_view text, const NumberEditRule& rule);

// The channel dialog's eight edits, in the order of the row's fields.
inline constexpr std::array<ChannelColumn, 8> kChannelDialogFields = {
    ChannelColumn::kNombre, ChannelColumn::kTrsp, ChannelColumn::kSid,  ChannelColumn::kVpid,
    ChannelColumn::kApid,   ChannelColumn::kVecm, ChannelColumn::kAecm, ChannelColumn::kPcr};
inline constexpr int kChannelNameLength = 16;
NumberEditRule ChannelTransponderRule(const Settings& settings);
NumberEditRule PidRule();

struct ChannelDialogValues {
  std::array<std::string, 8> fields;  // NOMBRE, TRSP, SID, VPID, APID, VECM, AECM, PCR
  StatusView status;
  // " Información del transpondedor : ", empty when the channel has no transponder row.
  std::string frequency, polarisation, satellite;
};
ChannelDialogValues OpenChannelDialog(const ChannelList& list, int row, const Settings& settings);
// The channel rows on the transponder typed into the dialog (compared as numbers).
std::vector<int> ChannelsOnTransponderNumber(const ChannelTable& channels, std::string_view trsp);
// "Ok": the eight fields and a new STA into `row`; SAT stays.
void ApplyChannelDialog(ChannelTable& channels, int row, const ChannelDialogValues& values);

// The transponder dialog.
NumberEditRule TunerFrequencyRule();
NumberEditRule TransponderIdRule();
NumberEditRule NetworkIdRule();
NumberEditRule ChannelCountRule();

struct TransponderDialogValues {
  std::string transponder_frequency;  // read only: FREC + 1000 × LNB
  std::string frec, trsp, net, can, fec, pol, tone, symbol_rate, band;
  int satellite = 0;  // 0 satellite A, 1 satellite B
};
TransponderDialogValues OpenTransponderDialog(const ChannelList& list, int row,
                                              const Settings& settings);
// The channel rows on transponder row `row`.
std::vector<int> ChannelsOnTransponderRow(const ChannelTable& channels, int row);
// The symbol rates the dialog offers: the table's non-zero entries in code order.
std::vector<std::string> OfferedSymbolRates(const Settings& settings);

// Leaving the tuner frequency: the edit brought inside 11700000 … 12700000 kHz of transponder
// frequency with the LNB of `tone` (the row's 22KHz in the table); none when it is not a
// number.
std::optional<std::string> LimitTunerFrequency(std::string_view frec, std::string_view tone,
                                               const Settings& settings, char decimal_separator);

// "Ok": the fields into `row`; a new satellite is carried to every channel on the transponder.
void ApplyTransponderDialog(ChannelList& list, int row, const TransponderDialogValues& values,
                            const Settings& settings);

}  // namespace atalaya
