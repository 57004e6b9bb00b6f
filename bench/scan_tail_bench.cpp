// One scan of a folder as `pelmora-scan scan` runs it, timed inside the
// process: the walk (to the count message), the analysis (to the progress
// message of the last file), then the serial tail after the last file's
// analysis: the marking and the summary (to the done message) and the end of
// the records as the command line ends them. Prints one line of figures, in
// seconds, and the heap that the records of the scan hold, in bytes per
// record (malloc's bytes in use after the scan less those before it);
// bench/compare_tools.sh runs it several times and takes medians.
//
//   scan_tail_bench FOLDER [JOBS]     (JOBS 0 or absent: one thread per core)
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "app/logic/scan_job.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: scan_tail_bench FOLDER [JOBS]\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];
  const unsigned jobs = argc == 3 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 0;

  const std::size_t heap_before = mallinfo2().uordblks;
  const Clock::time_point start = Clock::now();
  Clock::time_point counted = start, last_file = start, done_at = start;
  std::optional<app_logic::DoneMessage> done;
  std::string fatal;
  app_logic::run_scan(
      root,
      [&](app_logic::WorkerMessage message) {
        const Clock::time_point now = Clock::now();
        if (std::holds_alternative<app_logic::CountMessage>(message)) {
          counted = last_file = now;
        } else if (auto* step = std::get_if<app_logic::ProgressMessage>(&message)) {
          if (step->done == step->total) last_file = now;
        } else if (auto* result = std::get_if<app_logic::DoneMessage>(&message)) {
          done_at = now;
          done = std::move(*result);
        } else if (auto* failure = std::get_if<app_logic::FatalMessage>(&message)) {
          fatal = failure->message;
        }
      },
      jobs);
  if (!done) {
    std::fprintf(stderr, "scan_tail_bench: the scan failed: %s\n", fatal.c_str());
    return 1;
  }
  const std::size_t records = done->records.size();
  app_logic::release_at_exit(std::move(*done));
  const Clock::time_point end = Clock::now();
  // Read after the timing: it walks the whole heap. The records live on.
  const std::size_t heap_after = mallinfo2().uordblks;

  const double total = seconds(start, end);
  const double tail = seconds(last_file, end);
  std::printf(
      "records=%zu jobs=%u total=%.4f walk=%.4f analysis=%.4f marking=%.4f release=%.4f "
      "tail=%.4f tail_share=%.2f%% heap_per_record=%.0f\n",
      records, app_logic::scan_thread_count(jobs), total, seconds(start, counted),
      seconds(counted, last_file), seconds(last_file, done_at), seconds(done_at, end), tail,
      total > 0 ? 100.0 * tail / total : 0.0,
      records > 0 ? static_cast<double>(heap_after - heap_before) / records : 0.0);
  return 0;
}
