// mark_duplicates and mark_variant_paths over 100,000 style records (target:
// both together well under 0.3 s).
#include <benchmark/benchmark.h>

#include "index_records.h"
#include "local_style_library/duplicates.h"

namespace {

namespace lsl = local_style_library;

constexpr int RECORDS = 100000;

void BM_MarkDuplicates(benchmark::State& state) {
  // Each run starts from its own copy of this list, since marking writes into the list it is
  // given. Record 19 shares all three digests with 18; record 15 shares only its musical digest
  // with 14.
  const lsl::List records = bench_records::make_records(RECORDS);
  for (auto _ : state) {
    state.PauseTiming();
    lsl::List styles = records;
    state.ResumeTiming();
    lsl::Value statistics = lsl::mark_duplicates(styles);
    benchmark::DoNotOptimize(statistics);
    state.PauseTiming();
    // Emptied while the clock stands; otherwise the list would be destroyed at the end of the
    // scope, inside the measured time.
    styles = lsl::List();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MarkDuplicates)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_MarkDuplicatesAndVariantPaths(benchmark::State& state) {
  const lsl::List records = bench_records::make_records(RECORDS);
  for (auto _ : state) {
    state.PauseTiming();
    lsl::List styles = records;
    state.ResumeTiming();
    lsl::Value statistics = lsl::mark_duplicates(styles);
    // Works on the list that mark_duplicates has just marked, so this time includes both passes.
    lsl::mark_variant_paths(styles);
    benchmark::DoNotOptimize(statistics);
    state.PauseTiming();
    styles = lsl::List();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MarkDuplicatesAndVariantPaths)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
