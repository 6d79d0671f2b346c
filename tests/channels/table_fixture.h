/*
 * Builds a ChannelList from the fixture's Settings, TextTable and RecordingUser and marks it
 * loaded, so edits behave as on a loaded list. The constructor sets row counts, symbol rates and
 * satellite names before the list is made. Fill can then blank every row from 1 and write
 * recognisable ones. The accessors read a single cell by row number.
 */
#pragma once

#include <memory>
#include <string>

#include "core/channels/channel_list.h"
#include "core/channels/list_tables.h"
#include "core/config/settings.h"
#include "core/config/text_table.h"
#include "support/recording_sinks.h"

namespace atalaya {

// A loaded flash list built straight into the tables: transponders 1 … `transponders` named
// by their frequency, channels 1 … `channels` named "C<row>" and spread over the transponders
// in turn, so a test sees at once where a row came from.
class TableFixture {
 public:
  // Both counts include the title row 0, so the defaults give channel rows 1 … 999 and transponder
  // rows 1 … 99.
  explicit TableFixture(int channel_rows = 1000, int transponder_rows = 100) {
    settings.channel_row_count = channel_rows;
    settings.transponder_row_count = transponder_rows;
    settings.symbol_rates = {27500, 22000, 0, 30000};
    settings.previous_satellite_names = {"Astra", "Hotbird"};
    list = std::make_unique<ChannelList>(settings, texts, user, ',');
    list->set_list_loaded(true);
  }

  // Every row from 1 is blanked first, so calling Fill again resets a table an earlier edit
  // changed. For example, Fill(10, 6) puts channel 9 on transponder 1 + 8 % 6 = 3, and zero
  // transponders give TRSP 0.
  void Fill(int channels, int transponders) {
    for (int row = 1; row < Transponders().RowCount(); ++row) {
      SetBlankTransponderRow(Transponders(), row, settings);
    }
    for (int row = 1; row <= transponders; ++row) {
      using T = TransponderColumn;
      Transponders().SetCell(row, T::kFrec, std::to_string(1000000 + row));
      Transponders().SetCell(row, T::kTrsp, std::to_string(row));
      Transponders().SetCell(row, T::kNet, "1");
    }
    for (int row = 1; row < Channels().RowCount(); ++row) {
      SetBlankChannelRow(Channels(), row, settings);
    }
    for (int row = 1; row <= channels; ++row) {
      using C = ChannelColumn;
      Channels().SetCell(row, C::kNombre, "C" + std::to_string(row));
      Channels().SetCell(row, C::kTrsp,
                         std::to_string(transponders == 0 ? 0 : 1 + (row - 1) % transponders));
      Channels().SetCell(row, C::kSid, std::to_string(row));
      Channels().SetCell(row, C::kVpid, "100");
      Channels().SetCell(row, C::kApid, "101");
      Channels().SetCell(row, C::kSta, "04");
    }
  }

  ChannelTable& Channels() { return list->channels(); }
  TransponderTable& Transponders() { return list->transponders(); }
  std::string Name(int row) { return Channels().Cell(row, ChannelColumn::kNombre); }
  std::string Trsp(int row) { return Channels().Cell(row, ChannelColumn::kTrsp); }
  std::string Frec(int row) { return Transponders().Cell(row, TransponderColumn::kFrec); }

  // Public so that tests can change row counts before calling ResizeTables and pass the same
  // settings to edits.
  Settings settings;
  TextTable texts;
  RecordingUser user;
  std::unique_ptr<ChannelList> list;
};

}  // namespace atalaya
