// The scan job: the walk, the analysis pool that hands results back in walk
// order, the marking and the summary.
#include "app/logic/scan_job.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/logic/fixed_texts.h"
#include "local_style_library/duplicates.h"
#include "local_style_library/errors.h"
#include "local_style_library/paths.h"
#include "local_style_library/record_rules.h"
#include "local_style_library/style_analysis.h"
#include "local_style_library/vocabulary.h"

namespace app_logic {
namespace {

namespace fs = std::filesystem;
using local_style_library::Object;
using local_style_library::path_text;
using local_style_library::Value;

bool is_separator(char c) {
  return c == '/' || c == static_cast<char>(fs::path::preferred_separator);
}

// What the scan summary counts of one record.
struct SummaryFacts {
  bool error = false;  // an error record
  bool complete = false, limited = false, damaged = false;
  bool exact_copy = false;  // marked an exact copy
};

SummaryFacts summary_facts(const Record& record) {
  using local_style_library::Quality;
  const local_style_library::RecordKind kind = local_style_library::record_kind(record);
  SummaryFacts facts;
  facts.error = kind.error_record;
  facts.complete = kind.quality == Quality::complete;
  facts.limited = kind.quality == Quality::limited;
  facts.damaged = kind.quality == Quality::damaged;
  facts.exact_copy = kind.exact_copy;
  return facts;
}

// The summary counts, record by record.
struct SummaryCounts {
  std::int64_t readable = 0, complete = 0, limited = 0, bad = 0, failed = 0, usable = 0;

  void add(const SummaryFacts& facts) {
    if (facts.error) {
      ++failed;
      ++bad;
      return;
    }
    ++readable;
    if (facts.complete) ++complete;
    if (facts.limited) ++limited;
    if (facts.damaged) ++bad;
    if (!facts.damaged && !facts.exact_copy) ++usable;
  }
};

Record summary_record(const fs::path& root, std::int64_t found, const SummaryCounts& counts,
                      const Record& duplicate_stats) {
  Object summary;
  summary.reserve(11);
  summary.append(key::ROOT, summary_root_text(root));
  summary.append(key::FOUND, found);
  summary.append(key::READABLE, counts.readable);
  summary.append(key::COMPLETE, counts.complete);
  summary.append(key::LIMITED, counts.limited);
  summary.append(key::BAD, counts.bad);
  summary.append(key::FAILED, counts.failed);
  summary.append(key::DUPLICATE_COPIES, duplicate_stats.int_or(key::EXACT_DUPLICATES));
  summary.append(key::DUPLICATE_GROUPS, duplicate_stats.int_or(key::EXACT_GROUPS));
  summary.append(key::VARIANT_GROUPS, duplicate_stats.int_or(key::MUSICAL_VARIANT_GROUPS));
  summary.append(key::USABLE, counts.usable);
  return Value(std::move(summary));
}

// One analysed file: its style record, or its error record, with what the
// marking and the summary read of it, taken while the record is in cache.
struct Outcome {
  Record record;
  bool failed = false;
  local_style_library::MarkFacts marks;  // of a style record
  SummaryFacts summary;
};

// A failure of the process itself (no memory, no file descriptors left) is
// no fault of the file: it passes on and ends the scan.
Outcome analyze_one(const ScanSteps& steps, const fs::path& file, const fs::path& root) {
  Outcome outcome;
  try {
    outcome.record = steps.analyze(file, root);
    outcome.marks = local_style_library::prepare_marks(outcome.record);
  } catch (const std::exception& e) {
    if (local_style_library::is_out_of_resources(e)) throw;
    outcome.record = error_record(file, e.what());
    outcome.failed = true;
  } catch (...) {
    outcome.record = error_record(file, UNKNOWN_FAILURE);
    outcome.failed = true;
  }
  outcome.summary = summary_facts(outcome.record);
  return outcome;
}

// Thrown inside a scan that its stop flag ends; run_scan posts `stopped`.
struct ScanStopped {};

// The stop flag and the live updates of one scan.
class ScanWatch {
 public:
  ScanWatch(const PostMessage& post, const ScanControl& control)
      : post_(post), control_(control), last_(std::chrono::steady_clock::now()) {}

  bool stop_requested() const { return control_.stop != nullptr && control_.stop->requested(); }
  void stop_if_requested() const {
    if (stop_requested()) throw ScanStopped();
  }
  // The walk has found `count` style files; false when the scan is to stop.
  bool found(std::size_t count) {
    if (due()) post_(WalkProgressMessage{static_cast<std::int64_t>(count)});
    return !stop_requested();
  }
  // `file` is the next to be kept in walk order.
  void analysing(const fs::path& file) {
    if (due()) post_(CurrentFileMessage{path_text(file.filename())});
  }

 private:
  bool due() {
    if (!control_.live_updates) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < LIVE_UPDATE_INTERVAL) return false;
    last_ = now;
    return true;
  }

  const PostMessage& post_;
  const ScanControl& control_;
  std::chrono::steady_clock::time_point last_;
};

// The analysis of one file of the scan of a root.
using Analysis = local_style_library::FilePool<Outcome>::Work;

// The files of a walk. With more than one thread the analysis starts at the
// first file found, while the walk goes on: the pool takes each file as the
// walk finds it, and what it finishes during the walk waits in `early`, to be
// kept, with its progress, once the walk is complete.
struct WalkedFiles {
  std::vector<fs::path> files;
  std::optional<local_style_library::FilePool<Outcome>> pool;
  std::vector<Outcome> early;
  std::size_t fed = 0;  // the files that the pool took during the walk
};

void walk_files(const fs::path& root, const ScanSteps& steps, const Analysis& analyze,
                unsigned threads, ScanWatch& watch, WalkedFiles& walked) {
  walked.files = steps.walk(root, [&](const fs::path& file, std::size_t count) {
    if (threads > 1) {
      if (!walked.pool) walked.pool.emplace(analyze, threads);
      walked.pool->add(file);
      ++walked.fed;
      if (count % 64 == 0) walked.pool->take_ready(walked.early);  // room for the threads
    }
    return watch.found(count);
  });
}

// Keeps an outcome as the `done`th of the walk's files.
using Keep = std::function<void(Outcome outcome, std::int64_t done)>;

void analyse_in_turn(const std::vector<fs::path>& files, const Analysis& analyze, ScanWatch& watch,
                     const Keep& keep) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    watch.stop_if_requested();
    watch.analysing(files[i]);
    keep(analyze(files[i]), static_cast<std::int64_t>(i) + 1);
  }
}

void analyse_on_pool(WalkedFiles& walked, const Analysis& analyze, unsigned threads,
                     ScanWatch& watch, const Keep& keep) {
  std::vector<fs::path>& files = walked.files;
  std::optional<local_style_library::FilePool<Outcome>>& pool = walked.pool;
  // A stop leaves the pool, whose threads finish the files they hold.
  if (!pool) pool.emplace(analyze, threads);
  // A walk tells of its files as it finds them; one that did not is taken
  // from the list it returned.
  for (std::size_t i = walked.fed; i < files.size(); ++i) pool->add(files[i]);
  pool->walk_done();
  const auto total = static_cast<std::int64_t>(files.size());
  std::int64_t done = 0;
  // What the threads finished during the walk is the first batch.
  std::vector<Outcome> ready = std::move(walked.early);
  while (done < total) {
    watch.stop_if_requested();
    watch.analysing(files[static_cast<std::size_t>(done)]);
    if (ready.empty()) pool->take_next(ready);
    for (Outcome& outcome : ready) {
      // The paths of the files kept are freed while the others are
      // analysed, not all at the end.
      files[static_cast<std::size_t>(done)] = fs::path();
      keep(std::move(outcome), ++done);
    }
    ready.clear();
  }
  pool.reset();
}

// The outcomes of a scan's files, kept in walk order: the style records with
// their marks and summary facts, the error records, and the counts.
class KeptOutcomes {
 public:
  explicit KeptOutcomes(std::size_t files) : marking_(files) {}

  void keep(Outcome outcome) {
    if (outcome.failed) {
      failures_.push_back(std::move(outcome.record));
    } else {
      styles_.push_back(std::move(outcome.record));
      marking_.add(outcome.marks);
      style_facts_.push_back(outcome.summary);
    }
    // Marking never changes an error record; a style record that it marks
    // an exact copy is taken out of the usable count by mark().
    counts_.add(outcome.summary);
  }

  // Marks the exact copies and the musical variants among the styles, on
  // `threads` threads.
  void mark(unsigned threads) {
    local_style_library::MarkResult marked = marking_.mark(styles_, threads);
    for (const std::uint32_t copy : marked.exact_copies) {
      const SummaryFacts& facts = style_facts_[copy];
      if (!facts.error && !facts.damaged) --counts_.usable;
    }
    statistics_ = std::move(marked.statistics);
  }

  // Every record, the styles first, and the summary of the scan of `root`,
  // which found `total` files.
  DoneMessage done(const fs::path& root, std::int64_t total) {
    List records = std::move(styles_);
    records.reserve(records.size() + failures_.size());
    for (Record& failure : failures_) records.push_back(std::move(failure));
    failures_.clear();
    Record summary = summary_record(root, total, counts_, statistics_);
    return DoneMessage{std::move(records), std::move(summary)};
  }

 private:
  List styles_;
  List failures_;
  local_style_library::PreparedMarking marking_;
  std::vector<SummaryFacts> style_facts_;
  SummaryCounts counts_;
  Record statistics_;
};

// The walk, the analysis of its files in walk order and the marking.
void scan(const fs::path& root, const PostMessage& post, unsigned jobs, const ScanSteps& steps,
          ScanWatch& watch) {
  const unsigned wanted_threads = scan_thread_count(jobs);
  const Analysis analyze = [&](const fs::path& file) { return analyze_one(steps, file, root); };
  WalkedFiles walked;
  walk_files(root, steps, analyze, wanted_threads, watch, walked);
  watch.stop_if_requested();
  const auto total = static_cast<std::int64_t>(walked.files.size());
  post(CountMessage{total});

  KeptOutcomes kept(walked.files.size());
  const Keep keep = [&](Outcome outcome, std::int64_t done) {
    kept.keep(std::move(outcome));
    if (done % 10 == 0 || done == total) post(ProgressMessage{done, total});
  };
  const unsigned threads =
      static_cast<unsigned>(std::min<std::size_t>(wanted_threads, walked.files.size()));
  if (!walked.pool && threads <= 1) {
    analyse_in_turn(walked.files, analyze, watch, keep);
  } else {
    analyse_on_pool(walked, analyze, wanted_threads, watch, keep);
  }

  watch.stop_if_requested();
  post(PhaseMessage{"processing"});
  kept.mark(threads);
  watch.stop_if_requested();
  post(kept.done(root, total));
}

// A scan root resolved at its first use. Steps used for another root
// resolve that one for each file.
class ResolvedOnce {
 public:
  local_style_library::ResolvedScanRoot of(const fs::path& root) {
    std::call_once(once_, [&] {
      resolved_ = local_style_library::resolve_scan_root(root);
      root_ = root;
    });
    if (root != root_) return local_style_library::resolve_scan_root(root);
    return resolved_;
  }

 private:
  std::once_flag once_;
  fs::path root_;
  local_style_library::ResolvedScanRoot resolved_;
};

}  // namespace

std::string summary_root_text(const fs::path& root) {
  std::string text = path_text(root);
  const std::size_t keep = path_text(root.root_path()).size();
  while (text.size() > std::max<std::size_t>(keep, 1) && is_separator(text.back())) text.pop_back();
  return text;
}

Record error_record(const fs::path& path, std::string_view message) {
  const std::string filename = path_text(path.filename());
  Object record;
  record.reserve(6);
  record.append(key::RECORD_TYPE, local_style_library::record_type::ERROR_RECORD);
  record.append(key::FILENAME, filename);
  record.append(key::NAME, local_style_library::name_without_extension(filename));
  record.append(key::PATH, path_text(path));
  record.append(key::ERROR_MESSAGE, message);
  record.append(key::QUALITY_STATUS, status::DAMAGED);
  return Value(std::move(record));
}

Record scan_summary(const fs::path& root, std::int64_t found, const List& records,
                    const Record& duplicate_stats) {
  SummaryCounts counts;
  for (const Record& record : records) counts.add(summary_facts(record));
  return summary_record(root, found, counts, duplicate_stats);
}

void ensure_listable(const fs::path& folder) {
  std::error_code error;
  fs::directory_iterator probe(folder, error);
  if (error) throw fs::filesystem_error("cannot open folder", folder, error);
}

ScanSteps library_scan_steps() {
  ScanSteps steps;
  steps.walk = [](const fs::path& root, const WalkFound& found) {
    // The walk passes over folders it cannot list; the scanned folder itself
    // must be listable, or the scan would report nothing found as a success.
    ensure_listable(root);
    std::vector<fs::path> files;
    local_style_library::StyleFileWalk walk = local_style_library::_iter_style_files(root);
    while (std::optional<fs::path> file = walk.next()) {
      files.push_back(std::move(*file));
      if (!found(files.back(), files.size())) break;
    }
    return files;
  };
  // Every file of a scan has the one root, resolved at the first file.
  const auto root_once = std::make_shared<ResolvedOnce>();
  steps.analyze = [root_once](const fs::path& file, const fs::path& root) {
    if (root.empty()) return local_style_library::analyze_style_file(file, root);
    return local_style_library::analyze_style_file(file, root_once->of(root));
  };
  return steps;
}

unsigned scan_thread_count(unsigned jobs) {
  if (jobs != 0) return jobs;
  return std::max(1u, std::thread::hardware_concurrency());
}

void release_at_exit(DoneMessage done) {
#ifdef PELMORA_SANITIZED
  DoneMessage ended = std::move(done);
#else
  // Held from a static, so that a leak check of this build sees it reachable.
  static std::vector<DoneMessage>* const kept = new std::vector<DoneMessage>();
  kept->push_back(std::move(done));
#endif
}

void run_scan(const fs::path& root, const PostMessage& post, unsigned jobs,
              const ScanControl& control) {
  run_scan(root, post, jobs, library_scan_steps(), control);
}

void run_scan(const fs::path& root, const PostMessage& post, unsigned jobs, const ScanSteps& steps,
              const ScanControl& control) {
  try {
    ScanWatch watch(post, control);
    scan(root, post, jobs, steps, watch);
  } catch (const ScanStopped&) {
    post(StoppedMessage{});
  } catch (const std::exception& e) {
    post(FatalMessage{e.what()});
  } catch (...) {
    post(FatalMessage{std::string(UNKNOWN_FAILURE)});
  }
}

}  // namespace app_logic
