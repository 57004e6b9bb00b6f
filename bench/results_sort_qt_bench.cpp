// What a click on a text heading of the results table costs at 100,000
// records: the collated ranks of the column (one QCollator sort key per
// record, then the sort), the order, and the refresh. The ranks are taken
// once per click; later refreshes reuse them (results_bench.cpp).
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "app/logic/result_rows.h"
#include "app/logic/table_columns.h"
#include "app/window/collated_ranks.h"
#include "results_records.h"

namespace {

using results_bench::records;

void click_on_heading(benchmark::State& state, std::size_t column, const char* language) {
  const local_style_library::List& list = records();
  app_logic::ResultRows rows;
  rows.set_records(list);
  for (auto _ : state) {
    rows.sort_by(app_window::collated_ranks(list, column, language), false);
    rows.refresh("all", "");
    benchmark::DoNotOptimize(rows.row_count());
  }
}

using app_logic::column_of;

void BM_ClickOnTheNameHeading(benchmark::State& state) {
  click_on_heading(state, column_of("name"), "nl");
}
void BM_ClickOnThePathHeading(benchmark::State& state) {
  click_on_heading(state, column_of("path"), "de");
}
void BM_ClickOnTheAssessmentHeading(benchmark::State& state) {
  click_on_heading(state, column_of("status"), "fr");
}

BENCHMARK(BM_ClickOnTheNameHeading)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClickOnThePathHeading)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClickOnTheAssessmentHeading)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
