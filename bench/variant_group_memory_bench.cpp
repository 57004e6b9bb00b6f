// Peak memory of `pelmora-scan scan FOLDER --json FILE --csv FILE` over one
// large group of musical variants: N parseable 18-byte styles that share one
// musical fingerprint (no notes, no markers) but not their bytes, so every
// record's variant_paths lists the other N - 1 paths. The reports grow with
// N * N on disk; the process must grow with N. Target: 4,000 files under 600 MB.
//
//   build/bench/variant_group_memory_bench [--files N] [--binary PELMORA_SCAN]
//
// Prints the peak resident memory of the child process and the report sizes.
// POSIX only.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "child_memory.h"

namespace {

namespace fs = std::filesystem;
using bench::run;
using bench::Run;
using bench::tiny_style;

constexpr long TARGET_MB = 600;

}  // namespace

int main(int argc, char** argv) {
  const auto [files, binary] = bench::parse_options(argc, argv, 4000);
  const fs::path work =
      fs::temp_directory_path() / ("pelmora-variant-group-" + std::to_string(::getpid()));
  const fs::path folder = work / "Styles";
  fs::create_directories(folder);
  for (int n = 0; n < files; ++n) {
    std::ofstream(folder / ("Variant " + std::to_string(n) + ".sty"), std::ios::binary)
        << tiny_style(n);
  }
  const fs::path json = work / "report.json";
  const fs::path csv = work / "report.csv";
  const Run scan =
      run({binary, "scan", folder.string(), "--json", json.string(), "--csv", csv.string()});
  std::error_code ignored;
  const double json_mb = static_cast<double>(fs::file_size(json, ignored)) / 1e6;
  const double csv_mb = static_cast<double>(fs::file_size(csv, ignored)) / 1e6;
  fs::remove_all(work, ignored);

  const long peak_mb = scan.peak_kb / 1024;
  std::printf("files in one variant group: %d\n", files);
  std::printf("exit status: %d, wall time: %.2f s\n", scan.status, scan.seconds);
  std::printf("JSON report: %.1f MB, CSV report: %.1f MB\n", json_mb, csv_mb);
  std::printf("peak resident memory: %ld MB (target for 4,000 files: under %ld MB: %s)\n", peak_mb,
              TARGET_MB, files == 4000 ? (peak_mb < TARGET_MB ? "met" : "missed") : "n/a");
  return scan.status == 0 ? 0 : 1;
}
