// The scan job: walks a folder, analyses every style file on a pool of worker
// threads and reports nothing but worker messages. The window, the command line
// and the tests run this same code. No Qt.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/worker_messages.h"
#include "local_style_library/file_pool.h"
#include "local_style_library/style_analysis.h"
#include "local_style_library/value.h"

namespace app_logic {

using local_style_library::List;
using local_style_library::Record;

// The stand-in for a file whose analysis failed: `record_type` "error",
// `filename`, `name`, `path` (as the walk produced it, links not resolved),
// `error` (the failure's message) and `quality_status` "beschadigd/onbruikbaar".
Record error_record(const std::filesystem::path& path, std::string_view message);

// The scan summary's `root`: the scan root's text with the platform's separators
// and without trailing separators (a bare root such as "/" or "C:\" keeps its
// one). Not resolved.
std::string summary_root_text(const std::filesystem::path& root);

// The scan summary over `records` (style records, then error records): `root`,
// `found`, `readable`, `complete`, `limited`, `bad`, `failed`,
// `duplicate_copies`, `duplicate_groups`, `variant_groups`, `usable`.
// `duplicate_stats` is what mark_duplicates returned; absent counts give 0.
Record scan_summary(const std::filesystem::path& root, std::int64_t found, const List& records,
                    const Record& duplicate_stats);

// Told each style file a walk finds, with the number found so far; false
// asks the walk to end early. The scan starts analysing the files it is told
// of while the walk goes on.
using WalkFound = std::function<bool(const std::filesystem::path& file, std::size_t found)>;

// The steps of a scan that the library provides; tests replace them to make a
// walk or an analysis fail in ways that real files cannot.
struct ScanSteps {
  // Every style file below the folder, in walk order. `found` is told each
  // file and the number found so far as it is found, in the order of the list
  // returned (a walk may also tell it of none: the scan then takes the files
  // from the list); when it returns false the walk ends early (the scan is
  // being stopped) with what it has.
  std::function<std::vector<std::filesystem::path>(const std::filesystem::path&,
                                                   const WalkFound& found)>
      walk;
  // The style record of one file (path, scan root); throws on failure.
  std::function<Record(const std::filesystem::path&, const std::filesystem::path&)> analyze;
};

// Throws std::filesystem::filesystem_error "cannot open folder" when `folder`
// cannot be listed.
void ensure_listable(const std::filesystem::path& folder);

// The library's walk (_iter_style_files) and analysis (analyze_style_file).
// The walk throws std::filesystem::filesystem_error when the folder itself
// cannot be listed; folders below it that cannot be are passed over.
ScanSteps library_scan_steps();

// The number of analysis threads for `jobs`: the hardware's concurrency for 0
// (at least 1), else `jobs`.
unsigned scan_thread_count(unsigned jobs);

// What a scan does beyond the messages below; by default nothing.
struct ScanControl {
  // When set and requested, the scan ends early: between two files of the walk
  // or the analysis, or before the marking or the `done` message, it posts
  // `stopped` and nothing after it. A file under analysis is finished first,
  // so a scan ends within a second of the request.
  const StopFlag* stop = nullptr;
  // Also post, at most once per LIVE_UPDATE_INTERVAL each, `walk_progress`
  // with the style files found so far while the walk runs, and
  // `current_file` with the name of the next file in walk order while the
  // files are analysed.
  bool live_updates = false;
};

inline constexpr std::chrono::milliseconds LIVE_UPDATE_INTERVAL{100};

// Scans `root` and posts, in this order: `count` once the walk is complete;
// `progress` after every tenth file and after the last; `phase` "processing";
// `done` with the style records, then the error records, both in walk order,
// and the scan summary. A failure of one file becomes an error record with the
// failure's message. Any other failure (a scanned folder that cannot be
// listed, the walk, memory or file descriptors exhausted during an analysis,
// the marking, the summary, a thread that cannot start) posts `fatal` with its
// message, and nothing follows. `jobs` threads analyse files at once (0: one per core), while every
// message stays exactly as a scan on one thread gives it; at most
// 2 * PENDING_PER_THREAD analysed records per thread wait to be kept. Never throws; blocks until
// the scan is over. Any thread may call it.
// `control` adds stopping and live updates.
// Ends a finished scan whose records the process drops as it exits: the
// records are left to the exit, which gives the whole heap back at once,
// instead of being freed block by block. The sanitizer build frees them
// here, so that its leak check still sees every block returned. Called by
// the thread that ends the process, at most a few times.
void release_at_exit(DoneMessage done);

void run_scan(const std::filesystem::path& root, const PostMessage& post, unsigned jobs = 0,
              const ScanControl& control = {});
void run_scan(const std::filesystem::path& root, const PostMessage& post, unsigned jobs,
              const ScanSteps& steps, const ScanControl& control = {});

}  // namespace app_logic
