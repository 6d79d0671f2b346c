/*
 * Supports the channel and transponder dialogs. Opening a dialog copies a row's cells into a
 * values struct, and closing it with Ok writes the struct back into the tables. While the user
 * types, NumberAfterChange filters each numeric edit, and when an edit is left, NumberAfterLeaving
 * caps it. The tuner frequency is bounded instead by LimitTunerFrequency, which adds the tone's
 * LNB. A satellite change in the transponder dialog is carried to every channel whose TRSP equals
 * that transponder's row number.
 */
#include "core/channels/list_dialogs.h"

#include "core/channels/list_page.h"
#include "core/channels/list_records.h"
#include "core/config/settings.h"

namespace atalaya {
namespace {

using CC = ChannelColumn;
using TC = TransponderColumn;

// Bounds for FREC + 1000 × LNB, in kHz, the same quantity the dialog shows as read only.
constexpr double kLowestTransponderFrequency = 11700000;
constexpr double kHighestTransponderFrequency = 12700000;

}  // namespace

std::string NumberAfterChange(std::string_view text, const NumberEditRule& rule,
                              char decimal_separator) {
  std::string kept;
  bool separator_seen = false;
  // Characters other than digits are dropped. Only the first separator is kept, and only when the
  // rule is decimal. With ',' as separator, "12a,5,3" becomes "12,53", while a non-decimal rule
  // turns "1,5" into "15". max_length is not enforced here.
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      kept += c;
    } else if (rule.decimal && c == decimal_separator && !separator_seen) {
      kept += c;
      separator_seen = true;
    }
  }
  return kept.empty() ? rule.when_emptied : kept;
}

std::string NumberAfterLeaving(std::string_view text, const NumberEditRule& rule) {
  // A decimal edit has its own limits (LimitTunerFrequency).
  if (rule.decimal) return std::string(text);
  // An empty edit passes as it is. Otherwise a value above the ceiling, or one too large for 64
  // bits, is replaced: "300" under ChannelCountRule becomes "255", and "99999" under PidRule
  // becomes "65535".
  const std::optional<int64_t> value = ParseDecimalInteger(text);
  // Digits beyond what 64 bits hold are above any ceiling too.
  if (!text.empty() && (!value || *value > rule.ceiling)) return rule.above_ceiling;
  return std::string(text);
}

NumberEditRule ChannelTransponderRule(const Settings& settings) {
  // Fields in order: max_length, when_emptied, ceiling, above_ceiling. The ceiling is one less
  // than the setting's transponder row count.
  return {3, "1", settings.transponder_row_count - 1, "1"};
}
NumberEditRule PidRule() { return {5, "65535", 65535, "65535"}; }
// The INT64_MAX ceiling never acts, because a decimal rule skips the check in NumberAfterLeaving.
NumberEditRule TunerFrequencyRule() { return {11, "1", INT64_MAX, "", true}; }
NumberEditRule TransponderIdRule() { return {3, "1", 65535, "65535"}; }
NumberEditRule NetworkIdRule() { return {5, "1", 65535, "65535"}; }
NumberEditRule ChannelCountRule() { return {2, "0", 255, "255"}; }

ChannelDialogValues OpenChannelDialog(const ChannelList& list, int row, const Settings& settings) {
  const ChannelTable& channels = list.channels();
  ChannelDialogValues values;
  for (size_t i = 0; i < kChannelDialogFields.size(); ++i) {
    // Cells are copied in kChannelDialogFields order, which is the order ApplyChannelDialog writes
    // them back.
    values.fields[i] = channels.Cell(row, kChannelDialogFields[i]);
  }
  values.status = ViewOfStatus(channels.Cell(row, CC::kSta));
  const std::optional<int64_t> t = ParseDecimalInteger(channels.Cell(row, CC::kTrsp));
  const TransponderTable& transponders = list.transponders();
  // Transponder details are filled only for a TRSP that is a row number from 1 to RowCount − 1,
  // and never for a RAM list. In every other case the three strings stay empty.
  if (t && *t >= 1 && *t < transponders.RowCount() && !list.ram_list()) {
    const int trsp = static_cast<int>(*t);
    values.frequency = TransponderFrequencyText(transponders.Cell(trsp, TC::kFrec),
                                                transponders.Cell(trsp, TC::k22KHz), settings,
                                                list.decimal_separator());
    values.polarisation = transponders.Cell(trsp, TC::kPol);
    values.satellite = transponders.Cell(trsp, TC::kSat);
  }
  return values;
}

std::vector<int> ChannelsOnTransponderNumber(const ChannelTable& channels, std::string_view trsp) {
  std::vector<int> rows;
  const std::optional<int64_t> wanted = ParseDecimalInteger(trsp);
  if (!wanted) return rows;
  // Row 0 is skipped. A TRSP cell that does not parse gives nullopt, which never equals a parsed
  // value, so such a row never matches.
  for (int row = 1; row < channels.RowCount(); ++row) {
    if (ParseDecimalInteger(channels.Cell(row, CC::kTrsp)) == wanted) rows.push_back(row);
  }
  return rows;
}

void ApplyChannelDialog(ChannelTable& channels, int row, const ChannelDialogValues& values) {
  for (size_t i = 0; i < kChannelDialogFields.size(); ++i) {
    channels.SetCell(row, kChannelDialogFields[i], values.fields[i]);
  }
  // The STA is built again from the view, so codes without an entry are lost. For example, "35"
  // (code 3, odd) opens as entry 0 and is saved as "05".
  channels.SetCell(row, CC::kSta, StatusText(values.status));
}

TransponderDialogValues OpenTransponderDialog(const ChannelList& list, int row,
                                              const Settings& settings) {
  const TransponderTable& transponders = list.transponders();
  const auto cell = [&](TC column) { return transponders.Cell(row, column); };
  TransponderDialogValues values;
  values.transponder_frequency = TransponderFrequencyText(cell(TC::kFrec), cell(TC::k22KHz),
                                                          settings, list.decimal_separator());
  values.frec = cell(TC::kFrec);
  values.trsp = cell(TC::kTrsp);
  values.net = cell(TC::kNet);
  values.can = cell(TC::kCan);
  values.fec = cell(TC::kFec);
  // Any other text falls back to V, and likewise Off and C below. The satellite is 0 only on an
  // exact match with the first previous name.
  values.pol = cell(TC::kPol) == "H" ? "H" : "V";
  values.tone = cell(TC::k22KHz) == "On" ? "On" : "Off";
  values.symbol_rate = cell(TC::kSr);
  values.band = cell(TC::kBanda) == "Ku" ? "Ku" : "C";
  values.satellite = cell(TC::kSat) == settings.previous_satellite_names[0] ? 0 : 1;
  return values;
}

std::vector<int> ChannelsOnTransponderRow(const ChannelTable& channels, int row) {
  // Compared as numbers, as the image stores them: a TRSP typed or pasted as "01" is on
  // transponder 1 and must follow its satellite too.
  return ChannelsOnTransponderNumber(channels, std::to_string(row));
}

std::vector<std::string> OfferedSymbolRates(const Settings& settings) {
  std::vector<std::string> rates;
  for (const auto rate : settings.symbol_rates) {
    // Zero entries are left out and the order of the rest is kept.
    if (rate != 0) rates.push_back(std::to_string(rate));
  }
  return rates;
}

std::optional<std::string> LimitTunerFrequency(std::string_view frec, std::string_view tone,
                                               const Settings& settings, char decimal_separator) {
  const std::optional<double> tuner = ParseDecimalNumber(frec, decimal_separator);
  if (!tuner) return std::nullopt;
  // With an LNB term of 9750000, a tuner value of 3000000 sums to 12750000. That is above the
  // highest bound, so the result is 2950000.
  const double lnb = 1000.0 * static_cast<double>(LnbOf(tone, settings));
  if (*tuner + lnb > kHighestTransponderFrequency) {
    return NumberText(kHighestTransponderFrequency - lnb, decimal_separator);
  }
  if (*tuner + lnb < kLowestTransponderFrequency) {
    return NumberText(kLowestTransponderFrequency - lnb, decimal_separator);
  }
  return std::string(frec);
}

void ApplyTransponderDialog(ChannelList& list, int row, const TransponderDialogValues& values,
                            const Settings& settings) {
  TransponderTable& transponders = list.transponders();
  transponders.SetCell(row, TC::kFrec, values.frec);
  transponders.SetCell(row, TC::kTrsp, values.trsp);
  transponders.SetCell(row, TC::kNet, values.net);
  transponders.SetCell(row, TC::kCan, values.can);
  transponders.SetCell(row, TC::kFec, values.fec);
  transponders.SetCell(row, TC::kPol, values.pol);
  transponders.SetCell(row, TC::kSr, values.symbol_rate);
  transponders.SetCell(row, TC::k22KHz, values.tone);
  transponders.SetCell(row, TC::kBanda, values.band);
  // Satellite index 0 picks the first name and any other index picks the second.
  const std::string& satellite =
      settings.previous_satellite_names[static_cast<size_t>(values.satellite == 0 ? 0 : 1)];
  // The comparison must come before the SAT cell is overwritten. Afterwards the two would always
  // be equal and the channels would never follow.
  if (satellite != transponders.Cell(row, TC::kSat)) {
    for (const int channel : ChannelsOnTransponderRow(list.channels(), row)) {
      list.channels().SetCell(channel, CC::kSat, satellite);
    }
  }
  transponders.SetCell(row, TC::kSat, satellite);
}

}  // namespace atalaya
