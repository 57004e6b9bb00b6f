// The style index at 100,000 records: save_index, load_index, and scan_folder
// of an empty folder into it (load, marking, counting, save). Targets: load
// plus save under 5 s; the loaded index holding no more than 3 times its file
// size in memory.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "index_records.h"
#include "local_style_library/duplicates.h"
#include "local_style_library/style_index.h"
#include "local_style_library/vocabulary.h"

namespace {

namespace key = local_style_library::key;

namespace fs = std::filesystem;
namespace lsl = local_style_library;

constexpr int RECORDS = 100000;

fs::path bench_folder() {
  static const fs::path folder = [] {
    fs::path path =
        fs::temp_directory_path() / ("pelmora_index_bench_" + std::to_string(::getpid()));
    fs::create_directories(path / "empty_root");
    return path;
  }();
  return folder;
}

fs::path index_path() { return bench_folder() / "index.json"; }

lsl::Value make_index() {
  lsl::List styles = bench_records::make_records(RECORDS);
  lsl::mark_duplicates(styles);
  return lsl::Value(lsl::Object{{key::VERSION, lsl::INDEX_VERSION},
                                {key::ROOTS, lsl::List{"/media/usb/Styles"}},
                                {key::STYLES, lsl::Value(std::move(styles))}});
}

void BM_SaveIndex(benchmark::State& state) {
  const lsl::Value index = make_index();
  for (auto _ : state) lsl::save_index(index_path(), index);
  state.counters["file_MB"] = static_cast<double>(fs::file_size(index_path())) / 1e6;
}
BENCHMARK(BM_SaveIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadIndex(benchmark::State& state) {
  if (!fs::exists(index_path())) lsl::save_index(index_path(), make_index());
  const double file_bytes = static_cast<double>(fs::file_size(index_path()));
  for (auto _ : state) {
    state.PauseTiming();
    malloc_trim(0);
    state.ResumeTiming();
    const std::size_t before = mallinfo2().uordblks;
    lsl::Value index = lsl::load_index(index_path());
    const std::size_t after = mallinfo2().uordblks;
    state.PauseTiming();
    const std::size_t styles = index.find(key::STYLES)->as_list().size();
    if (styles != RECORDS) state.SkipWithError("index did not load whole");
    // heap_bytes counts what the values ask for; malloc's count adds its own
    // per-block overhead and the unused capacity of vectors.
    state.counters["heap_bytes_per_file_byte"] =
        static_cast<double>(lsl::heap_bytes(index) + sizeof(lsl::Value)) / file_bytes;
    state.counters["malloc_bytes_per_file_byte"] = static_cast<double>(after - before) / file_bytes;
    state.counters["file_MB"] = file_bytes / 1e6;
    index = lsl::Value();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

// Load, marking of all records, counting over upgraded copies and save, with
// nothing to analyse: the cost that the index itself adds to every scan.
void BM_ScanFolderIntoLargeIndex(benchmark::State& state) {
  lsl::save_index(index_path(), make_index());
  for (auto _ : state) {
    lsl::Value result = lsl::scan_folder(bench_folder() / "empty_root", index_path());
    if (result.int_or(key::TOTAL_INDEXED) != RECORDS) state.SkipWithError("records lost");
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_ScanFolderIntoLargeIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(bench_folder(), ignored);
  return 0;
}
