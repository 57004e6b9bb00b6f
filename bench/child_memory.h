// What the whole-process memory benchmarks share: the smallest styles, and a
// run of the command line as a child with its peak resident memory. POSIX only.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

// "MThd", length 6, format 0, no tracks, division 96, then four bytes that
// differ per file: the parser accepts the trailing bytes, the musical
// fingerprint is that of no events at all, the file's SHA-256 is its own.
inline std::string tiny_style(int n) {
  std::string bytes("MThd\0\0\0\6\0\0\0\0\0\x60", 14);
  for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((n >> shift) & 0xFF);
  return bytes;
}

// What a run of the command line ended with, and its peak resident memory.
struct Run {
  int status = -1;
  long peak_kb = 0;
  double seconds = 0;
};

// Runs `args` (the program first) as a child, standard output discarded.
inline Run run(const std::vector<std::string>& args) {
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

// The options of a memory benchmark: --files N and --binary PELMORA_SCAN.
struct Options {
  int files;
  std::string binary;
};

inline Options parse_options(int argc, char** argv, int default_files) {
  Options options{default_files, PELMORA_SCAN_BINARY};
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view option = argv[i];
    if (option == "--files") options.files = std::atoi(argv[i + 1]);
    if (option == "--binary") options.binary = argv[i + 1];
  }
  return options;
}

}  // namespace bench
