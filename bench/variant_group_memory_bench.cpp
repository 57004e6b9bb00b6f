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
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr long TARGET_MB = 600;

// "MThd", length 6, format 0, no tracks, division 96, then four bytes that
// differ per file: the parser accepts the trailing bytes, the musical
// fingerprint is that of no events at all, the file's SHA-256 is its own.
std::string tiny_style(int n) {
  std::string bytes("MThd\0\0\0\6\0\0\0\0\0\x60", 14);
  for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((n >> shift) & 0xFF);
  return bytes;
}

struct Run {
  int status = -1;
  long peak_kb = 0;
  double seconds = 0;
};

Run run(const std::vector<std::string>& args) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::freopen("/dev/null", "w", stdout);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  Run result;
  int status = 0;
  struct rusage usage {};
  if (::wait4(child, &status, 0, &usage) == child && WIFEXITED(status)) {
    result.status = WEXITSTATUS(status);
  }
  result.peak_kb = usage.ru_maxrss;
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  int files = 4000;
  std::string binary = PELMORA_SCAN_BINARY;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view option = argv[i];
    if (option == "--files") files = std::atoi(argv[i + 1]);
    if (option == "--binary") binary = argv[i + 1];
  }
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
