// Channel-list figures: loading a full 2 MiB flash image (2002 channels, 199 transponders) and
// writing it back (target: under 5 ms each); the page's edits of 100 rows on that list, each
// with its undo step (target: under 5 ms each), and a search through every row (under 1 ms).
#include <benchmark/benchmark.h>

#include "core/channels/channel_list.h"
#include "core/channels/list_history.h"
#include "core/channels/list_page.h"
#include "core/channels/table_edits.h"
#include "core/channels/table_export.h"
#include "core/config/settings.h"
#include "core/config/text_table.h"
#include "core/shell/operator.h"
#include "sim/channel_image.h"
#include "support/recording_sinks.h"

namespace atalaya {
namespace {

Settings LargeTables() {
  Settings settings;
  settings.channel_row_count = 2003;
  settings.transponder_row_count = 200;
  settings.symbol_rates = {22000, 27500};
  return settings;
}

// FindTable for both tables, then every record decoded into the two grids.
void BM_LoadFlashList(benchmark::State& state) {
  const std::string image = sim::MakeFlashImageWithChannels(2002, 199);
  Settings settings = LargeTables();
  TextTable texts;
  RecordingUser user;
  ChannelList list(settings, texts, user, ',');
  for (auto _ : state) {
    const LoadResult result = list.LoadFlashList(image, false);
    benchmark::DoNotOptimize(result);
    if (result != LoadResult::kLoaded) state.SkipWithError("the list did not load");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2002 * 30);
}
BENCHMARK(BM_LoadFlashList)->Unit(benchmark::kMillisecond);

// The full list loaded from its image, for the benchmarks that work on the tables.
struct LoadedList {
  std::string image = sim::MakeFlashImageWithChannels(2002, 199);
  Settings settings = LargeTables();
  TextTable texts;
  RecordingUser user;
  ChannelList list{settings, texts, user, ','};
  bool loaded = list.LoadFlashList(image, false) == LoadResult::kLoaded;
};

// The copy of the image, every record encoded, and the search for other copies to wipe.
void BM_BuildImage(benchmark::State& state) {
  LoadedList loaded;
  if (!loaded.loaded) {
    state.SkipWithError("the list did not load");
    return;
  }
  for (auto _ : state) {
    if (!loaded.list.BuildImage(loaded.image)) state.SkipWithError("the image was not built");
    benchmark::DoNotOptimize(loaded.image.data());
  }
}
BENCHMARK(BM_BuildImage)->Unit(benchmark::kMillisecond);

// A loaded 2002-channel list and one edit of 100 rows, undone after each timed run so every
// run edits the same list. The undo step is part of the edit, as on the page.
enum class Edit { kDelete, kMove, kPaste };

void BM_EditHundredRows(benchmark::State& state) {
  const auto edit = static_cast<Edit>(state.range(0));
  LoadedList loaded;
  if (!loaded.loaded) {
    state.SkipWithError("the list did not load");
    return;
  }
  ChannelList& list = loaded.list;
  const Settings& settings = loaded.settings;
  const RowRange rows{500, 599};
  const RowLines lines = SplitRowText(RowText(list.channels(), rows.top, rows.bottom));
  ListHistory history;
  for (auto _ : state) {
    history.Begin(list.channels(), list.transponders());
    switch (edit) {
      case Edit::kDelete:
        benchmark::DoNotOptimize(DeleteChannelRows(list.channels(), rows, settings));
        break;
      case Edit::kMove:
        benchmark::DoNotOptimize(MoveChannelRows(list.channels(), rows,
                                                 MoveTarget(10, rows, list.channels().RowCount())));
        break;
      case Edit::kPaste:
        benchmark::DoNotOptimize(PasteChannelRows(list.channels(), 10, lines));
        break;
    }
    history.Commit(list.channels(), list.transponders());
    state.PauseTiming();
    if (!history.Undo(list.channels(), list.transponders())) state.SkipWithError("no undo");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EditHundredRows)
    ->ArgName("delete0_move1_paste2")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);

// A name found only in the last row: the search reads every row.
void BM_FindChannel(benchmark::State& state) {
  LoadedList loaded;
  if (!loaded.loaded) {
    state.SkipWithError("the list did not load");
    return;
  }
  ChannelList& list = loaded.list;
  list.channels().SetCell(2002, ChannelColumn::kNombre, "ZZ ULTIMO");
  for (auto _ : state) {
    const std::optional<int> row = FindChannel(list.channels(), 0, "zz ult");
    if (row != 2002) state.SkipWithError("the last row was not found");
    benchmark::DoNotOptimize(row);
  }
}
BENCHMARK(BM_FindChannel)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace atalaya

BENCHMARK_MAIN();
