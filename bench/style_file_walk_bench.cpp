// The style file walk over 100,000 files (100 folders of 10 sub-folders of
// 100 files, 90 of them style files), against std::filesystem's recursive
// iterator over the same tree, which neither sorts nor tests extensions. The
// tree is made once in the temporary folder and kept for later runs.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "local_style_library/style_analysis.h"

namespace {

namespace fs = std::filesystem;

const fs::path& tree() {
  static const fs::path root = [] {
    const fs::path path = fs::temp_directory_path() / "pelmora_walk_bench_100k";
    if (fs::exists(path / "complete")) return path;
    fs::remove_all(path);
    for (int a = 0; a < 100; ++a) {
      for (int b = 0; b < 10; ++b) {
        const fs::path folder =
            path / ("Genre " + std::to_string(a)) / ("Set " + std::to_string(b));
        fs::create_directories(folder);
        for (int c = 0; c < 100; ++c) {
          const char* extension = c % 10 == 0 ? ".txt" : c % 3 == 0 ? ".PRS" : ".sty";
          std::ofstream(folder / ("Style " + std::to_string(c) + extension));
        }
      }
    }
    std::ofstream(path / "complete");
    return path;
  }();
  return root;
}

void BM_StyleFileWalk(benchmark::State& state) {
  const fs::path& root = tree();
  std::int64_t files = 0;
  for (auto _ : state) {
    local_style_library::StyleFileWalk walk = local_style_library::_iter_style_files(root);
    files = 0;
    while (std::optional<fs::path> path = walk.next()) ++files;
    benchmark::DoNotOptimize(files);
  }
  state.counters["files"] = static_cast<double>(files);
  state.SetItemsProcessed(state.iterations() * files);
}
BENCHMARK(BM_StyleFileWalk)->Unit(benchmark::kMillisecond);

void BM_RecursiveDirectoryIterator(benchmark::State& state) {
  const fs::path& root = tree();
  std::int64_t files = 0;
  for (auto _ : state) {
    files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
      if (entry.is_regular_file()) ++files;
    }
    benchmark::DoNotOptimize(files);
  }
  state.counters["files"] = static_cast<double>(files);
  state.SetItemsProcessed(state.iterations() * files);
}
BENCHMARK(BM_RecursiveDirectoryIterator)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
