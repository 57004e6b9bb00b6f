// Peak memory of `pelmora-scan compare FOLDER --with OTHER --json FILE` when
// every style of FOLDER matches every style of OTHER: N copies of one style
// on each side, so the comparison's JSON lists N * N matches. The matches of
// one group are held once: the process must grow with N. Target: 3,000 x
// 3,000 copies under 100 MB.
//
//   build/bench/compare_memory_bench [--files N] [--binary PELMORA_SCAN]
//
// Prints the peak resident memory of the child process and the JSON's size.
// POSIX only.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "child_memory.h"

namespace {

namespace fs = std::filesystem;

constexpr long TARGET_MB = 100;

}  // namespace

int main(int argc, char** argv) {
  const auto [files, binary] = bench::parse_options(argc, argv, 3000);
  const fs::path work =
      fs::temp_directory_path() / ("pelmora-compare-memory-" + std::to_string(::getpid()));
  for (const char* side : {"Stick", "Library"}) {
    fs::create_directories(work / side);
    for (int n = 0; n < files; ++n)
      std::ofstream(work / side / ("Copy " + std::to_string(n) + ".sty"), std::ios::binary)
          << bench::tiny_style(0);
  }
  const fs::path json = work / "comparison.json";
  const bench::Run compare = bench::run({binary, "compare", (work / "Stick").string(), "--with",
                                         (work / "Library").string(), "--json", json.string()});
  std::error_code ignored;
  const double json_mb = static_cast<double>(fs::file_size(json, ignored)) / 1e6;
  fs::remove_all(work, ignored);
  const long peak_mb = compare.peak_kb / 1024;
  std::printf("copies of one style on each side: %d\n", files);
  std::printf("exit status: %d, wall time: %.2f s\n", compare.status, compare.seconds);
  std::printf("comparison JSON: %.1f MB\n", json_mb);
  std::printf("peak resident memory: %ld MB (target for 3,000: under %ld MB: %s)\n", peak_mb,
              TARGET_MB, files == 3000 ? (peak_mb < TARGET_MB ? "met" : "missed") : "n/a");
  return compare.status == 0 ? 0 : 1;
}
