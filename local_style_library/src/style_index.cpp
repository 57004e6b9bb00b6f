// Style index store: reading and writing the index file, scanning one folder
// into it, and the upgraded copy of a stored record.
#include "local_style_library/style_index.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <limits>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "file_stamp.h"
#include "file_time.h"
#include "index_identity.h"
#include "local_style_library/duplicates.h"
#include "local_style_library/errors.h"
#include "local_style_library/file_pool.h"
#include "local_style_library/json_text.h"
#include "local_style_library/numbers.h"
#include "local_style_library/paths.h"
#include "local_style_library/record_rules.h"
#include "local_style_library/regular_file.h"
#include "local_style_library/style_analysis.h"
#include "local_style_library/vocabulary.h"
#include "markers.h"
#include "parallel_parts.h"
#include "platform/durable_file.h"
#include "profile.h"
#include "sha256.h"
#include "style_index_internal.h"

namespace local_style_library {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t MAX_FAILURES = 100;
// How much older than the index write a record's time stamp must be for its
// file to be taken as unchanged: FAT, exFAT and HFS+ keep time stamps in
// steps of up to 2 s, so a file rewritten within 2 s of the write on another
// file system may show a time stamp from before it.
constexpr std::int64_t REUSE_MARGIN_NS = 2'000'000'000;
constexpr std::size_t MAX_DUPLICATE_EXAMPLES = 50;

Value empty_index() {
  return Value(Object{
      {key::VERSION, INDEX_VERSION}, {key::ROOTS, Value::list()}, {key::STYLES, Value::list()}});
}

enum class IndexFile { missing, index, unusable };

struct ReadIndex {
  IndexFile state;
  Value index;  // the file's object for IndexFile::index, else the empty index
  // The SHA-256 of the file's bytes, when asked for and the file was read.
  std::string sha256 = {};
  // Set when the read failed for want of memory or file descriptors: the
  // file may be a whole index, which scan_folder must not take for unreadable.
  std::exception_ptr out_of_resources = nullptr;
};

// Reads the index file and tells a missing file from one that exists but holds
// no index, which scan_folder must not write over. With `styles_sink`, the
// stored records go there as they are read instead of into the index.
ReadIndex read_index(const fs::path& index_path, bool want_sha256 = false,
                     const JsonItemSink* styles_sink = nullptr) {
  std::error_code error;
  const fs::file_status status = fs::status(index_path, error);
  if (status.type() == fs::file_type::not_found) return {IndexFile::missing, empty_index()};
  try {
    // Read into memory rather than mapped: a host truncating the file while it
    // is read must give an unreadable index, not a SIGBUS.
    // A FIFO or device in the index's place is refused, never waited on.
    RegularFile file(index_path);
    const std::vector<std::uint8_t> content =
        file.read_rest(std::numeric_limits<std::uintmax_t>::max() - 1);
    const std::string_view text(reinterpret_cast<const char*>(content.data()), content.size());
    Value value =
        styles_sink != nullptr ? parse_json(text, key::STYLES, *styles_sink) : parse_json(text);
    const Value* styles = value.find(key::STYLES);
    if (styles == nullptr || !styles->is_list()) return {IndexFile::unusable, empty_index()};
    ReadIndex read{IndexFile::index, std::move(value)};
    if (want_sha256) read.sha256 = hex_text(sha256_of(content.data(), content.size()));
    return read;
  } catch (const std::exception& e) {
    return {IndexFile::unusable,
            empty_index(),
            {},
            is_out_of_resources(e) ? std::current_exception() : nullptr};
  }
}

const Value& empty_record() {
  static const Value* empty = new Value(Value::object());
  return *empty;
}

// has_casm of the upgraded copy: the stored truth value, or for records from
// before the key existed, whether the format is one that carries CASM.
bool upgraded_has_casm(const Value& style) {
  if (const Value* held = style.find(key::HAS_CASM)) return held->is_set();
  const std::string_view format = style.text_or(key::FORMAT);
  return format == formats::SFF1 || format == formats::SFF2;
}

std::int64_t upgraded_note_count(const Value& style) { return style.int_or(key::NOTE_COUNT, 0); }

const Value& upgraded_structure(const Value& style) {
  const Value* structure = style.find(key::STRUCTURE);
  return structure != nullptr && structure->is_set() ? *structure : empty_record();
}

}  // namespace

std::pair<std::string, std::int64_t> _upgraded_quality(const Value& style) {
  return _quality_status(upgraded_structure(style), upgraded_has_casm(style),
                         upgraded_note_count(style));
}

Record _upgrade_style_record(const Record& style) {
  Value copy = style;
  if (!copy.is_object()) return copy;
  const bool has_casm = upgraded_has_casm(style);
  const std::int64_t note_count = upgraded_note_count(style);
  auto [status, score] = _quality_status(upgraded_structure(style), has_casm, note_count);
  copy.set(key::HAS_CASM, has_casm);
  copy.set(key::QUALITY_STATUS, Value(status));
  copy.set(key::STRUCTURE_SCORE, score);

  const Value* stored_profile = style.find(key::AI_PROFILE);
  Value profile =
      stored_profile != nullptr && stored_profile->is_object() && stored_profile->is_set()
          ? *stored_profile
          : Value::object();
  const Value* time_signature = style.find(key::TIME_SIGNATURE);
  const Value* bars = style.find(key::BARS);
  const Value* families = style.find(key::PROGRAM_FAMILIES);
  _append_profile_facts(
      profile, time_signature != nullptr && time_signature->is_set() ? *time_signature : Value(""),
      _note_density(note_count, bars != nullptr && bars->is_number() ? bars->as_float() : 1.0),
      families != nullptr && families->is_list() ? *families : Value::list(), status, score);
  copy.set(key::AI_PROFILE, std::move(profile));
  return copy;
}

Record load_index(const fs::path& index_path) { return std::move(read_index(index_path).index); }

std::optional<Record> read_index_file(const fs::path& index_path) {
  ReadIndex read = read_index(index_path);
  if (read.state == IndexFile::unusable) return std::nullopt;
  return std::move(read.index);
}

bool holds_only_style_records(const Record& index) {
  const Value* styles = index.find(key::STYLES);
  if (styles == nullptr || !styles->is_list()) return false;
  for (const Value& style : styles->as_list()) {
    if (!style.is_object()) return false;
    const Value* path = style.find(key::PATH);
    const Value* sha256 = style.find(key::SHA256);
    if (path == nullptr || !path->is_string() || sha256 == nullptr || !sha256->is_string())
      return false;
  }
  return true;
}

std::optional<Record> _read_index_file_to(const fs::path& index_path,
                                          const JsonItemSink& styles_sink) {
  ReadIndex read = read_index(index_path, false, &styles_sink);
  if (read.state == IndexFile::unusable) return std::nullopt;
  return std::move(read.index);
}

namespace {

// The writers' lock file beside the index, NAME.lock, its folder made with
// its missing parents.
fs::path lock_path_of(const fs::path& index_path) {
  const fs::path folder = index_path.parent_path();
  if (!folder.empty()) fs::create_directories(folder);
  fs::path lock_path = index_path;
  lock_path += ".lock";
  return lock_path;
}

// Takes `lock`, trying again, a little less often as time goes by, until
// `wait.limit` has passed; tells `wait.notice` once after `wait.notice_after`.
void take_lock(platform::FileLock& lock, const fs::path& lock_path, const LockWait& wait) {
  const auto start = std::chrono::steady_clock::now();
  bool noticed = false;
  std::chrono::milliseconds pause{1};
  while (!lock.try_lock()) {
    const auto waited = std::chrono::steady_clock::now() - start;
    if (waited >= wait.limit) {
      throw fs::filesystem_error("cannot lock: another index writer holds the lock", lock_path,
                                 std::make_error_code(std::errc::device_or_resource_busy));
    }
    if (!noticed && waited >= wait.notice_after) {
      noticed = true;
      if (wait.notice) wait.notice();
    }
    std::this_thread::sleep_for(
        std::min(pause, std::chrono::duration_cast<std::chrono::milliseconds>(wait.limit - waited) +
                            std::chrono::milliseconds(1)));
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
}

// Removes the temporary files of earlier writers that were stopped part way
// (killed, or the machine went down). Only a writer holding the lock makes
// temporary files, so while the caller holds it every one found is a leftover.
void remove_leftover_temporaries(const fs::path& index_path) {
  const fs::path folder =
      index_path.parent_path().empty() ? fs::path(".") : index_path.parent_path();
  const fs::path::string_type prefix = platform::temporary_prefix(index_path).native();
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->path().filename().native().starts_with(prefix)) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
}

// save_index for a caller that holds the index's lock; returns the SHA-256
// of the text written.
std::string write_index(const fs::path& index_path, const Record& payload) {
  remove_leftover_temporaries(index_path);
  // The text goes to the file in pieces as it is made: an index of 100,000
  // styles is some 300 MB of text.
  Sha256 hash;
  platform::replace_file_durably(index_path, [&](const platform::ContentWriter& write) {
    write_json_text(payload, {platform_line_end(), false}, [&](std::string_view piece) {
      hash.update(piece);
      write(piece);
    });
  });
  return hex_text(hash.finish());
}

}  // namespace

void save_index(const fs::path& index_path, const Record& payload, const LockWait& wait) {
  const fs::path lock_path = lock_path_of(index_path);
  platform::FileLock lock(lock_path, index_path);
  take_lock(lock, lock_path, wait);
  write_index(index_path, payload);
}

namespace {

bool is_mark_key(std::string_view name) {
  return std::find(std::begin(DUPLICATE_MARK_KEYS), std::end(DUPLICATE_MARK_KEYS), name) !=
         std::end(DUPLICATE_MARK_KEYS);
}

// The stored records of the scanned root that may stand in for their files,
// by path text, each stripped of its marks as a fresh analysis has none.
class ReusableRecords {
 public:
  // `index_time_ns`: the index file's modification time; a record less than
  // REUSE_MARGIN_NS older than it is never offered. `identities`: the files
  // the stored records were read from (the identity file); a record without
  // one is never taken.
  ReusableRecords(std::string root_text, std::int64_t index_time_ns,
                  std::unordered_map<std::string, FileIdentity> identities)
      : root_text_(std::move(root_text)),
        index_time_ns_(index_time_ns),
        identities_(std::move(identities)) {}

  // Keeps `record` when it qualifies; leaves it untouched otherwise.
  void offer(Value& record) {
    if (!record.is_object() || record.text_or(key::SCAN_ROOT) != root_text_) return;
    const Object& members = record.as_object();
    if (members.size() < std::size(STYLE_RECORD_KEYS)) return;
    std::size_t n = 0;
    for (const Object::ConstMember member : members) {
      const std::string_view name = member.key.text();
      if (n < std::size(STYLE_RECORD_KEYS) ? name != STYLE_RECORD_KEYS[n] : !is_mark_key(name))
        return;
      ++n;
    }
    const Value* size = record.find(key::SIZE);
    const Value* mtime = record.find(key::MTIME_NS);
    const Value* path = record.find(key::PATH);
    if (!size->is_int() || !mtime->is_int() || !path->is_string()) return;
    // A time stamp beyond what 64 bits of nanoseconds hold stands for many.
    if (!is_exact_time(mtime->as_int()) || mtime->as_int() > index_time_ns_ - REUSE_MARGIN_NS)
      return;
    Value stripped = std::move(record);
    for (std::string_view mark : DUPLICATE_MARK_KEYS) stripped.erase(mark);
    by_path_.try_emplace(std::string(path->as_string()), std::move(stripped));
  }

  // The record for the style file whose path text is `file_text` when the
  // file, of status `stamp`, is a regular file of the stored size and time
  // stamp; it is then taken out.
  std::optional<Value> take(const std::string& file_text, const std::optional<FileStamp>& stamp) {
    if (by_path_.empty() || !stamp) return std::nullopt;
    const auto found = by_path_.find(file_text);
    if (found == by_path_.end()) return std::nullopt;
    const Value& record = found->second;
    if (static_cast<std::int64_t>(stamp->size) != record.int_or(key::SIZE, -1) ||
        stamp->mtime_ns != record.int_or(key::MTIME_NS)) {
      return std::nullopt;
    }
    // The same file, unchanged since it was read: not another of its size
    // and time stamp that took its name.
    const auto identity = identities_.find(file_text);
    if (!stamp->identity || identity == identities_.end() || identity->second != *stamp->identity)
      return std::nullopt;
    Value taken = std::move(found->second);
    by_path_.erase(found);
    return taken;
  }

 private:
  std::string root_text_;
  std::int64_t index_time_ns_;
  std::unordered_map<std::string, FileIdentity> identities_;
  std::unordered_map<std::string, Value> by_path_;
};

// A style file of the walk with its path text and status.
struct StampedFile {
  fs::path path;
  std::string text;
  std::optional<FileStamp> stamp;
};

// The walk of a root, each file with its status, run on a thread of its own
// from construction on, so that the tree is listed while the index is read.
// Only the thread that made it calls files().
class StampedWalk {
 public:
  explicit StampedWalk(const fs::path& root) : thread_([this, root] { run(root); }) {}
  StampedWalk(const StampedWalk&) = delete;
  StampedWalk& operator=(const StampedWalk&) = delete;
  // Stops the walk early when files() was never called.
  ~StampedWalk() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

  // The style files in walk order, once the walk is over; rethrows what ended
  // the walk (file descriptors or memory running out).
  std::vector<StampedFile>& files() {
    if (thread_.joinable()) thread_.join();
    if (failure_ != nullptr) std::rethrow_exception(failure_);
    return files_;
  }

 private:
  void run(const fs::path& root) {
    try {
      StyleFileWalk walk = _iter_style_files(root);
      while (!stop_) {
        std::optional<fs::path> file = walk.next();
        if (!file) break;
        files_.push_back({std::move(*file), {}, std::nullopt});
      }
      // The status of each file, read on several threads: one status read
      // per file is most of the walk's time.
      constexpr std::size_t PART = 1024;
      const std::size_t parts = (files_.size() + PART - 1) / PART;
      run_parts(parts, threads_for_parts(parts), [&](std::size_t part, unsigned) {
        const std::size_t end = std::min(files_.size(), (part + 1) * PART);
        for (std::size_t i = part * PART; i < end && !stop_; ++i) {
          files_[i].text = path_text(files_[i].path);
          files_[i].stamp = platform::regular_file_stamp(files_[i].path);
        }
      });
    } catch (...) {
      failure_ = std::current_exception();
    }
  }

  std::atomic<bool> stop_{false};
  std::vector<StampedFile> files_;
  std::exception_ptr failure_;
  std::thread thread_;  // last, so that it starts once the members above exist
};

}  // namespace

namespace {

// The scan root made absolute and resolved, once per scan. Throws
// StyleScanError when it is no existing folder, and the file system's error
// when it is one that cannot be listed: a root that cannot be listed would
// drop its earlier records as if it held no styles.
fs::path existing_scan_root(const fs::path& root) {
  std::error_code error;
  fs::path resolved;
  if (!root.empty()) {
    const fs::path absolute = fs::absolute(root, error);
    if (!error) resolved = fs::weakly_canonical(absolute, error);
  }
  if (root.empty() || error || !fs::is_directory(resolved, error)) {
    throw StyleScanError(msg::FOLDER_MISSING);
  }
  if (fs::directory_iterator probe(resolved, error); error) {
    throw fs::filesystem_error("cannot open folder", resolved, error);
  }
  return resolved;
}

// The index as a scan reads it, under the writers' lock, with what reuse needs.
struct IndexForScan {
  ReadIndex read;
  // The index file's modification time when its records may stand in for
  // unchanged files.
  std::optional<std::int64_t> reuse_before_ns;
};

// Reads the index for a scan. Throws when the read ran out of memory or file
// descriptors, and StyleScanError msg::INDEX_UNREADABLE for a file that holds
// no index, which the scan must not write over, or, when `options` refuse
// them, entries that are no style records.
IndexForScan read_for_scan(const fs::path& index_path, const ScanFolderOptions& options) {
  // The index's time stamp is taken before its content: a writer that came
  // in between (none does while the lock is held) could only make it later.
  std::optional<std::int64_t> index_time_ns;
  if (options.reuse_unchanged) {
    try {
      index_time_ns = modification_time_ns(index_path);
    } catch (const std::exception&) {
      // No index yet, or no time stamp to trust: every file is analysed.
    }
  }
  IndexForScan scan{read_index(index_path, options.reuse_unchanged), std::nullopt};
  if (scan.read.out_of_resources != nullptr) std::rethrow_exception(scan.read.out_of_resources);
  if (scan.read.state == IndexFile::unusable ||
      (options.refuse_foreign_entries && !holds_only_style_records(scan.read.index))) {
    throw StyleScanError(msg::INDEX_UNREADABLE);
  }
  const Value* version = scan.read.index.find(key::VERSION);
  if (index_time_ns && scan.read.state == IndexFile::index && version != nullptr &&
      version->is_int() && version->as_int() == INDEX_VERSION) {
    scan.reuse_before_ns = index_time_ns;
  }
  return scan;
}

// The stored records of other roots, in their order, taken out of `index`;
// those of the scanned root are offered to `reusable` when it is given.
List keep_other_roots(Value& index, const std::string& resolved_key, PathRule rule,
                      ReusableRecords* reusable) {
  List& earlier = index[key::STYLES].as_list();
  List kept;
  kept.reserve(earlier.size());
  for (Value& record : earlier) {
    if (root_key(record.text_or(key::SCAN_ROOT), rule) != resolved_key) {
      kept.push_back(std::move(record));
    } else if (reusable != nullptr) {
      reusable->offer(record);
    }
  }
  index = Value();
  return kept;
}

// What became of one style file of the walk.
struct FileOutcome {
  Value record;      // its style record, when it has one
  std::string text;  // the walk's path text of the file
  bool failed = false;
  std::string error;  // the failure's message, when it failed
  // The file's identity, read before its content, when the analysis read it.
  std::optional<FileIdentity> identity;
};

// Analyses `file` for the index; with `read_identity`, its identity is read
// first, so that a change after it shows at the next scan. A failure of the
// process itself (no memory, no file descriptors left) is no fault of the
// file: it passes on and ends the scan.
FileOutcome analyze_for_index(const fs::path& file, const ResolvedScanRoot& resolved_root,
                              bool read_identity) {
  FileOutcome outcome;
  outcome.text = path_text(file);
  if (read_identity) {
    if (const std::optional<FileStamp> stamp = platform::regular_file_stamp(file))
      outcome.identity = stamp->identity;
  }
  try {
    outcome.record = analyze_style_file(file, resolved_root);
  } catch (const std::exception& e) {
    if (is_out_of_resources(e)) throw;
    outcome.failed = true;
    outcome.error = e.what();
  }
  return outcome;
}

// The records and failures of the latest scan, in walk order.
struct ScanTally {
  std::int64_t found = 0;
  std::int64_t failed = 0;
  List failures;  // the first MAX_FAILURES
  // Which file each new record was read from, for the identity file.
  std::vector<std::pair<std::string, FileIdentity>> identities;

  void keep(FileOutcome& outcome, List& stored) {
    if (!outcome.failed) {
      stored.push_back(std::move(outcome.record));
      if (outcome.identity) identities.emplace_back(std::move(outcome.text), *outcome.identity);
      return;
    }
    ++failed;
    if (failures.size() < MAX_FAILURES) {
      failures.emplace_back(Object{{key::PATH, Value(std::move(outcome.text))},
                                   {key::ERROR_MESSAGE, Value(std::move(outcome.error))}});
    }
  }
};

// A style file of the walk, with its stored record when that stands in for it.
struct WalkedFile {
  fs::path path;
  std::optional<Value> reused;
  // Set when the walk read the file's status (the walk ahead of --reuse):
  // the identity it found then, if any, is the one kept for the file.
  bool stamped = false;
  std::optional<FileIdentity> identity = std::nullopt;
  std::string text = {};  // the path's text, when stamped
};

// What analyze_walk keeps of each walked file, in walk order: a reused record
// as it is, an analysed one with the identity the walk read.
class WalkKeeper {
 public:
  WalkKeeper(const fs::path& resolved, bool walk_stamps, List& stored)
      // The root is resolved once for the scan, not again for each file.
      : root_(resolve_scan_root(resolved)), walk_stamps_(walk_stamps), stored_(stored) {}

  // Each file that the walk did not stamp has its identity read before its
  // analysis.
  FileOutcome analyze(const fs::path& file) const {
    return analyze_for_index(file, root_, !walk_stamps_);
  }
  // Keeps `file`: its `outcome` when it was analysed, else its reused record.
  void keep(WalkedFile& file, FileOutcome* outcome) {
    if (outcome != nullptr) {
      if (file.stamped) outcome->identity = file.identity;
      tally.keep(*outcome, stored_);
      return;
    }
    stored_.push_back(std::move(*file.reused));
    if (file.identity) tally.identities.emplace_back(std::move(file.text), *file.identity);
  }

  ScanTally tally;

 private:
  const ResolvedScanRoot root_;
  const bool walk_stamps_;
  List& stored_;
};

// analyze_walk on the calling thread.
template <class NextFile>
void analyze_walk_here(const NextFile& next_file, WalkKeeper& keeper) {
  while (std::optional<WalkedFile> file = next_file()) {
    ++keeper.tally.found;
    if (file->reused) {
      keeper.keep(*file, nullptr);
      continue;
    }
    FileOutcome outcome = keeper.analyze(file->path);
    keeper.keep(*file, &outcome);
  }
}

// analyze_walk on `threads` threads that start at the first file while the
// walk goes on. Reused records wait for their turn beside the analysed ones:
// the pool hands back only the files it was given, and those go in between.
template <class NextFile>
void analyze_walk_pooled(const NextFile& next_file, WalkKeeper& keeper, unsigned threads) {
  std::vector<WalkedFile> walked;
  std::vector<FileOutcome> analysed;
  std::size_t kept = 0;
  const auto keep_ready = [&] {
    std::size_t next = 0;
    for (; kept < walked.size(); ++kept) {
      if (walked[kept].reused) {
        keeper.keep(walked[kept], nullptr);
      } else if (next < analysed.size()) {
        keeper.keep(walked[kept], &analysed[next++]);
      } else {
        break;
      }
      walked[kept] = WalkedFile{};
    }
    analysed.erase(analysed.begin(), analysed.begin() + static_cast<std::ptrdiff_t>(next));
  };
  FilePool<FileOutcome> pool([&keeper](const fs::path& file) { return keeper.analyze(file); },
                             threads);
  while (std::optional<WalkedFile> file = next_file()) {
    ++keeper.tally.found;
    if (!file->reused) pool.add(file->path);
    walked.push_back(std::move(*file));
    // Room for the threads: what they finished is kept as the walk goes on.
    if (keeper.tally.found % 64 == 0) {
      pool.take_ready(analysed);
      keep_ready();
    }
  }
  pool.walk_done();
  while (kept < walked.size()) {
    if (!walked[kept].reused && analysed.empty()) pool.take_next(analysed);
    keep_ready();
  }
}

// Takes in the style files that `next_file` yields (std::optional<WalkedFile>),
// in walk order, appending their records to `stored`: a reused record as it
// is, the others analysed on `threads` threads, or on the calling thread for
// one.
template <class NextFile>
ScanTally analyze_walk(const NextFile& next_file, const fs::path& resolved, bool walk_stamps,
                       unsigned threads, List& stored) {
  WalkKeeper keeper(resolved, walk_stamps, stored);
  if (threads <= 1) {
    analyze_walk_here(next_file, keeper);
  } else {
    analyze_walk_pooled(next_file, keeper, threads);
  }
  return std::move(keeper.tally);
}

// Counts over the stored records that last_scan reports beside the walk's.
struct StoredCounts {
  std::int64_t complete = 0, limited = 0, unusable = 0;
  List examples;  // the first MAX_DUPLICATE_EXAMPLES exact copies
  List roots;     // the distinct non-empty scan roots, sorted
};

StoredCounts count_stored(const List& stored) {
  StoredCounts counts;
  std::vector<std::string_view> roots;
  for (const Value& record : stored) {
    if (!record.is_object()) continue;
    const std::string status = stored_quality_status(record);
    if (status == status::COMPLETE) ++counts.complete;
    if (status == status::LIMITED) ++counts.limited;
    if (status == status::DAMAGED) ++counts.unusable;
    if (counts.examples.size() < MAX_DUPLICATE_EXAMPLES && is_exact_copy(record)) {
      counts.examples.emplace_back(
          Object{{key::FILE, Value(record.text_or(key::PATH))},
                 {key::SAME_AS, Value(record.text_or(key::DUPLICATE_PRIMARY_PATH))}});
    }
    const std::string_view scan_root = record.text_or(key::SCAN_ROOT);
    if (!scan_root.empty()) roots.push_back(scan_root);
  }
  std::sort(roots.begin(), roots.end());
  roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
  counts.roots.assign(roots.begin(), roots.end());
  return counts;
}

Value last_scan_report(const std::string& resolved_text, ScanTally& tally, StoredCounts& counts,
                       const Value& statistics) {
  Value last_scan = Value::object();
  last_scan.set(key::ROOT, Value(resolved_text));
  last_scan.set(key::FOUND, tally.found);
  last_scan.set(key::INDEXED, tally.found - tally.failed);
  last_scan.set(key::FAILED, tally.failed);
  last_scan.set(key::FAILURES, Value(std::move(tally.failures)));
  last_scan.set(key::DUPLICATE_EXAMPLES, Value(std::move(counts.examples)));
  last_scan.set(key::EXACT_GROUPS, statistics.int_or(key::EXACT_GROUPS));
  last_scan.set(key::EXACT_DUPLICATES, statistics.int_or(key::EXACT_DUPLICATES));
  last_scan.set(key::MUSICAL_VARIANT_GROUPS, statistics.int_or(key::MUSICAL_VARIANT_GROUPS));
  last_scan.set(key::COMPLETE, counts.complete);
  last_scan.set(key::LIMITED, counts.limited);
  last_scan.set(key::UNUSABLE, counts.unusable);
  return last_scan;
}

// Frees `records` on several threads: 100,000 records are millions of blocks.
void release_on_threads(List records) {
  constexpr std::size_t PART = 4096;
  const std::size_t parts = (records.size() + PART - 1) / PART;
  run_parts(parts, threads_for_parts(parts), [&](std::size_t part, unsigned) {
    const std::size_t end = std::min(records.size(), (part + 1) * PART);
    for (std::size_t i = part * PART; i < end; ++i) records[i] = Value();
  });
}

// The latest scan's records after the kept ones, marked, counted and written
// as the new index, with the identity file beside it; returns the index scan
// result.
Record write_scanned_index(const fs::path& index_path, const std::string& resolved_text,
                           List stored, ScanTally& tally) {
  const Value statistics = mark_duplicates(stored);
  StoredCounts counts = count_stored(stored);
  Value last_scan = last_scan_report(resolved_text, tally, counts, statistics);

  Value result = last_scan;
  const auto total = static_cast<std::int64_t>(std::count_if(
      stored.begin(), stored.end(), [](const Value& record) { return record.is_object(); }));
  result.set(key::TOTAL_INDEXED, total);
  result.set(key::ROOTS, Value(counts.roots));

  Value index = Value::object();
  index.set(key::VERSION, INDEX_VERSION);
  index.set(key::ROOTS, Value(std::move(counts.roots)));
  index.set(key::STYLES, Value(std::move(stored)));
  index.set(key::LAST_SCAN, std::move(last_scan));
  const std::string index_sha256 = write_index(index_path, index);
  try {
    remove_leftover_temporaries(identity_path_of(index_path));
    write_identities(index_path, index_sha256, tally.identities);
  } catch (const std::exception&) {
    // An identity file that is not written holds another index's SHA-256 or
    // none: the next reuse then reads every file.
  }
  release_on_threads(std::move(index[key::STYLES].as_list()));
  return result;
}

}  // namespace

Record scan_folder(const fs::path& root, const fs::path& index_path, PathRule rule) {
  return scan_folder(root, index_path, ScanFolderOptions{}, rule);
}

Record scan_folder(const fs::path& root, const fs::path& index_path,
                   const ScanFolderOptions& options, PathRule rule) {
  const fs::path resolved = existing_scan_root(root);
  // Writers of one index take turns from the read to the rename, so two scans
  // of different roots at once both end up in the index.
  const fs::path lock_path = lock_path_of(index_path);
  platform::FileLock lock(lock_path, index_path);
  take_lock(lock, lock_path, options.lock_wait);
  // With reuse, the tree is listed and each file's status read while the
  // index is parsed, which takes as long; a full scan walks as it analyses.
  std::optional<StampedWalk> walk_ahead;
  if (options.reuse_unchanged) walk_ahead.emplace(resolved);
  IndexForScan read = read_for_scan(index_path, options);

  const std::string resolved_text = path_text(resolved);
  const bool reuse = read.reuse_before_ns.has_value();
  ReusableRecords reusable(resolved_text, read.reuse_before_ns.value_or(0),
                           reuse ? read_identities(index_path, read.read.sha256)
                                 : std::unordered_map<std::string, FileIdentity>{});
  List stored = keep_other_roots(read.read.index, root_key(resolved_text, rule), rule,
                                 reuse ? &reusable : nullptr);

  const unsigned threads =
      options.jobs != 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
  ScanTally tally;
  if (walk_ahead) {
    std::vector<StampedFile>& files = walk_ahead->files();
    std::size_t next = 0;
    tally = analyze_walk(
        [&]() -> std::optional<WalkedFile> {
          if (next == files.size()) return std::nullopt;
          StampedFile& file = files[next++];
          std::optional<Value> record = reuse ? reusable.take(file.text, file.stamp) : std::nullopt;
          std::optional<FileIdentity> identity;
          if (file.stamp) identity = file.stamp->identity;
          return WalkedFile{std::move(file.path), std::move(record), true, identity,
                            std::move(file.text)};
        },
        resolved, true, threads, stored);
    walk_ahead.reset();
  } else {
    StyleFileWalk walk = _iter_style_files(resolved);
    tally = analyze_walk(
        [&]() -> std::optional<WalkedFile> {
          std::optional<fs::path> file = walk.next();
          if (!file) return std::nullopt;
          return WalkedFile{std::move(*file), std::nullopt};
        },
        resolved, false, threads, stored);
  }
  return write_scanned_index(index_path, resolved_text, std::move(stored), tally);
}

}  // namespace local_style_library
