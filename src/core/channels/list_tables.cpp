/*
 * Supplies the behaviour both list tables share: column titles in row 0 from the text table, a
 * channel's colour from its video and audio PIDs, finding empty rows and filling a new blank row.
 * A row counts as empty when its three key cells are all "" or all "0". The FirstEmpty functions
 * search from row 1 and return RowCount() when no row is empty, which DecodeTransponders and
 * DecodeChannels rely on when appending. A blank transponder row sets FREC, TRSP and NET to "0",
 * so it counts as empty.
 */
#include "core/channels/list_tables.h"

#include "core/config/settings.h"
#include "core/config/text_keys.h"
#include "core/config/text_table.h"

namespace atalaya {
namespace {

// Column 0 of the title row is left as it is; keys[i] titles column i + 1.
template <typename Column>
void SetTitles(ListTable<Column>& table, const TextTable& texts, const std::array<int, 10>& keys) {
  for (size_t column = 1; column < kListColumnCount; ++column) {
    table.Row(0)[column] = texts.Text(keys[column - 1]);
  }
}

// The three cells must agree: "", "0", "0" is not an empty row.
template <typename Table, typename Column>
bool KeyCellsEmpty(const Table& table, int row, Column a, Column b, Column c) {
  const auto all = [&](std::string_view text) {
    return table.Cell(row, a) == text && table.Cell(row, b) == text && table.Cell(row, c) == text;
  };
  return all("") || all("0");
}

}  // namespace

void ChannelTable::ApplyTitles(const TextTable& texts) {
  SetTitles(*this, texts,
            {text_key::kChannelName, text_key::kChannelTransponder, text_key::kChannelSid,
             text_key::kChannelVideoPid, text_key::kChannelAudioPid, text_key::kChannelVideoEcm,
             text_key::kChannelAudioEcm, text_key::kChannelPcr, text_key::kChannelStatus,
             text_key::kSatelliteColumn});
}

void TransponderTable::ApplyTitles(const TextTable& texts) {
  SetTitles(
      *this, texts,
      {text_key::kTransponderFrequency, text_key::kTransponderNumber, text_key::kTransponderNetwork,
       text_key::kTransponderFec, text_key::kTransponderPolarity, text_key::kTransponderSymbolRate,
       text_key::kTransponderTone, text_key::kTransponderChannels, text_key::kBandColumn,
       text_key::kSatelliteColumn});
}

// Example: vpid 65535 with apid 101 is radio, both 65535 is data, vpid 0 with apid 101 is a
// service and both 0 is empty.
Rgb ChannelColour(int64_t vpid, int64_t apid) {
  if (vpid == 65535 && apid != 65535) return kRadioColour;
  if (vpid == 65535 && apid == 65535) return kDataColour;
  if (vpid != 0 || apid != 0) return kServiceColour;
  return kEmptyColour;
}

bool IsEmptyChannelRow(const ChannelTable& table, int row) {
  return KeyCellsEmpty(table, row, ChannelColumn::kTrsp, ChannelColumn::kSid, ChannelColumn::kVpid);
}

bool IsEmptyTransponderRow(const TransponderTable& table, int row) {
  return KeyCellsEmpty(table, row, TransponderColumn::kFrec, TransponderColumn::kTrsp,
                       TransponderColumn::kNet);
}

// RowCount() is one past the last row, so a loop starting there runs zero times.
int FirstEmptyChannelRow(const ChannelTable& table) {
  for (int row = 1; row < table.RowCount(); ++row) {
    if (IsEmptyChannelRow(table, row)) return row;
  }
  return table.RowCount();
}

int FirstEmptyTransponderRow(const TransponderTable& table) {
  for (int row = 1; row < table.RowCount(); ++row) {
    if (IsEmptyTransponderRow(table, row)) return row;
  }
  return table.RowCount();
}

void SetBlankChannelRow(ChannelTable& table, int row, const Settings& settings) {
  ListRow& cells = table.Row(row);
  const std::string zero = "0";
  // Columns 2 up to the one before the last become "0"; then NOMBRE is emptied and SAT gets the
  // first satellite name.
  for (size_t column = 2; column < kListColumnCount - 1; ++column) cells[column] = zero;
  table.SetCell(row, ChannelColumn::kNombre, "");
  table.SetCell(row, ChannelColumn::kSat, settings.previous_satellite_names[0]);
}

// The defaults are texts the encoders read back as zero flag bits, FEC code 0 and the first symbol
// rate.
void SetBlankTransponderRow(TransponderTable& table, int row, const Settings& settings) {
  using C = TransponderColumn;
  table.SetCell(row, C::kFrec, "0");
  table.SetCell(row, C::kTrsp, "0");
  table.SetCell(row, C::kNet, "0");
  table.SetCell(row, C::kFec, "1/2");
  table.SetCell(row, C::kPol, "V");
  table.SetCell(row, C::kSr, std::to_string(settings.symbol_rates[0]));
  table.SetCell(row, C::k22KHz, "Off");
  table.SetCell(row, C::kCan, "0");
  table.SetCell(row, C::kBanda, "Ku");
  table.SetCell(row, C::kSat, settings.previous_satellite_names[0]);
}

}  // namespace atalaya
