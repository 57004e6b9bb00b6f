// A refresh of the results table over 100,000 records: the shown positions
// under a filter and a search, in walk order or sorted by a column, plus the
// cells of one screenful of rows, as the table model does on every
// keystroke. Target: under 50 ms per refresh. Also what a click on the BPM
// heading costs (the collated text columns: results_sort_qt_bench.cpp).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/logic/result_rows.h"
#include "app/logic/row_order.h"
#include "app/logic/row_view.h"
#include "results_records.h"

namespace {

using app_logic::ResultRows;
using local_style_library::List;
using results_bench::records;

constexpr std::size_t SCREEN_ROWS = 40;

// The cells of the first screenful, as the view asks the model for them.
std::size_t draw_screen(const ResultRows& rows) {
  std::size_t bytes = 0;
  for (std::size_t row = 0; row < rows.row_count() && row < SCREEN_ROWS; ++row) {
    for (const std::string& cell : app_logic::row_cells(*rows.record_at_row(row), "nl")) {
      bytes += cell.size();
    }
  }
  return bytes;
}

void refresh(benchmark::State& state, const char* filter, const char* search, bool warm) {
  const List& list = records();
  ResultRows rows;
  rows.set_records(list);
  if (warm) rows.refresh(filter, search);
  for (auto _ : state) {
    if (!warm) rows.set_records(list);
    rows.refresh(filter, search);
    benchmark::DoNotOptimize(draw_screen(rows));
  }
  state.counters["rows"] = static_cast<double>(rows.row_count());
}

void BM_RefreshAll(benchmark::State& state) { refresh(state, "all", "", true); }
void BM_RefreshUsable(benchmark::State& state) { refresh(state, "usable", "", true); }
void BM_RefreshSearch(benchmark::State& state) { refresh(state, "all", "samba", true); }
void BM_RefreshSearchMissing(benchmark::State& state) {
  refresh(state, "all", "no such style", true);
}
// New results: the first refresh under a filter reads the filter facts of
// every record, the first search lower-cases every file name and path once.
void BM_NewResultsThenFirstSearch(benchmark::State& state) {
  refresh(state, "all", "samba", false);
}
void BM_NewResultsThenAll(benchmark::State& state) { refresh(state, "all", "", false); }
void BM_NewResultsThenUsable(benchmark::State& state) { refresh(state, "usable", "", false); }

// Sorted rows: the ranks of the column are taken once, at the heading click;
// a refresh walks the records in their order. The name column's ranks here
// compare bytes, as a stand-in for the window's collation: how they were made
// does not change what a refresh does with them.
app_logic::Ranks name_ranks(const List& list) {
  std::vector<std::string> names(list.size());
  for (std::size_t i = 0; i < list.size(); ++i)
    names[i] = app_logic::row_cell(list[i], app_logic::column_of("name"), "nl");
  return app_logic::ranks_by(
      list.size(), [](std::size_t) { return true; },
      [&](std::size_t a, std::size_t b) { return names[a] < names[b]; });
}

void refresh_sorted(benchmark::State& state, const app_logic::Ranks& ranks, bool descending,
                    const char* filter, const char* search) {
  const List& list = records();
  ResultRows rows;
  rows.set_records(list);
  rows.sort_by(ranks, descending);
  rows.refresh(filter, search);
  for (auto _ : state) {
    rows.refresh(filter, search);
    benchmark::DoNotOptimize(draw_screen(rows));
  }
  state.counters["rows"] = static_cast<double>(rows.row_count());
}

void BM_RefreshSortedByTempo(benchmark::State& state) {
  refresh_sorted(state, app_logic::number_ranks(records(), app_logic::column_of("tempo")), false,
                 "all", "");
}
void BM_RefreshSortedByNameDescending(benchmark::State& state) {
  refresh_sorted(state, name_ranks(records()), true, "all", "");
}
void BM_RefreshSortedByNameUsableSearch(benchmark::State& state) {
  refresh_sorted(state, name_ranks(records()), false, "usable", "samba");
}
// A click on the BPM heading: the ranks of every record, its order, and the
// refresh.
void BM_ClickOnTheTempoHeading(benchmark::State& state) {
  const List& list = records();
  ResultRows rows;
  rows.set_records(list);
  rows.refresh("all", "");
  for (auto _ : state) {
    rows.sort_by(app_logic::number_ranks(list, app_logic::column_of("tempo")), false);
    rows.refresh("all", "");
    benchmark::DoNotOptimize(draw_screen(rows));
  }
}

BENCHMARK(BM_RefreshAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshSortedByTempo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshSortedByNameDescending)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshSortedByNameUsableSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClickOnTheTempoHeading)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshUsable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshSearchMissing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewResultsThenAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewResultsThenUsable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewResultsThenFirstSearch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
