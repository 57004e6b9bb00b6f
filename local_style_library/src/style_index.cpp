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
#include "local_style_library/json_text.h"
#include "local_style_library/numbers.h"
#include "local_style_library/paths.h"
#include "local_style_library/regular_file.h"
#include "local_style_library/style_analysis.h"
#include "local_style_library/vocabulary.h"
#include "markers.h"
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
  std::string sha256;
  // Set when the read failed for want of memory or file descriptors: the
  // file may be a whole index, which scan_folder must not take for unreadable.
  std::exception_ptr out_of_resources = nullptr;
};

// Reads the index file and tells a missing file from one that exists but holds
// no index, which scan_folder must not write over.
ReadIndex read_index(const fs::path& index_path, bool want_sha256 = false) {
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
    Value value =
        parse_json(std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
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
        std::string text = path_text(*file);
        std::optional<FileStamp> stamp = platform::regular_file_stamp(*file);
        files_.push_back({std::move(*file), std::move(text), stamp});
      }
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

Record scan_folder(const fs::path& root, const fs::path& index_path, PathRule rule) {
  return scan_folder(root, index_path, ScanFolderOptions{}, rule);
}

Record scan_folder(const fs::path& root, const fs::path& index_path,
                   const ScanFolderOptions& options, PathRule rule) {
  std::error_code error;
  fs::path resolved;
  if (!root.empty()) {
    const fs::path absolute = fs::absolute(root, error);
    if (!error) resolved = fs::weakly_canonical(absolute, error);
  }
  if (root.empty() || error || !fs::is_directory(resolved, error)) {
    throw StyleScanError(msg::FOLDER_MISSING);
  }
  // A root that cannot be listed would drop its earlier records as if it
  // held no styles: the scan fails instead, and nothing is written.
  if (fs::directory_iterator probe(resolved, error); error) {
    throw fs::filesystem_error("cannot open folder", resolved, error);
  }

  // Writers of one index take turns from the read to the rename, so two scans
  // of different roots at once both end up in the index.
  const fs::path lock_path = lock_path_of(index_path);
  platform::FileLock lock(lock_path, index_path);
  take_lock(lock, lock_path, options.lock_wait);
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
  // With reuse, the tree is listed and each file's status read while the
  // index is parsed, which takes as long; a full scan walks as it analyses.
  std::optional<StampedWalk> walk_ahead;
  if (options.reuse_unchanged) walk_ahead.emplace(resolved);
  ReadIndex read = read_index(index_path, options.reuse_unchanged);
  if (read.out_of_resources != nullptr) std::rethrow_exception(read.out_of_resources);
  if (read.state == IndexFile::unusable ||
      (options.refuse_foreign_entries && !holds_only_style_records(read.index))) {
    throw StyleScanError(msg::INDEX_UNREADABLE);
  }

  const std::string resolved_text = path_text(resolved);
  const std::string resolved_key = root_key(resolved_text, rule);
  const Value* version = read.index.find(key::VERSION);
  const bool reuse = index_time_ns && read.state == IndexFile::index && version != nullptr &&
                     version->is_int() && version->as_int() == INDEX_VERSION;
  ReusableRecords reusable(resolved_text, reuse ? *index_time_ns : 0,
                           reuse ? read_identities(index_path, read.sha256)
                                 : std::unordered_map<std::string, FileIdentity>{});
  List stored;
  {
    List& earlier = read.index[key::STYLES].as_list();
    stored.reserve(earlier.size());
    for (Value& record : earlier) {
      if (root_key(record.text_or(key::SCAN_ROOT), rule) != resolved_key) {
        stored.push_back(std::move(record));
      } else if (reuse) {
        reusable.offer(record);
      }
    }
    read.index = Value();
  }

  std::int64_t found = 0;
  std::int64_t failed = 0;
  List failures;
  // Which file each new record was read from, for the identity file.
  std::vector<std::pair<std::string, FileIdentity>> identities;
  const auto take_in = [&](const fs::path& file, const std::string* text,
                           const std::optional<FileStamp>* stamp) {
    ++found;
    // The identity is read before the content: a change after it shows next time.
    std::optional<FileStamp> own_stamp;
    std::string own_text;
    if (stamp == nullptr) {
      own_stamp = platform::regular_file_stamp(file);
      own_text = path_text(file);
      stamp = &own_stamp;
      text = &own_text;
    }
    const auto identify = [&] {
      if (*stamp && (*stamp)->identity) identities.emplace_back(*text, *(*stamp)->identity);
    };
    if (reuse) {
      if (std::optional<Value> record = reusable.take(*text, *stamp)) {
        stored.push_back(std::move(*record));
        identify();
        return;
      }
    }
    try {
      stored.push_back(analyze_style_file(file, resolved));
      identify();
    } catch (const std::exception& e) {
      // No memory or file descriptors left: the scan fails, nothing is written.
      if (is_out_of_resources(e)) throw;
      ++failed;
      if (failures.size() < MAX_FAILURES) {
        failures.emplace_back(
            Object{{key::PATH, Value(path_text(file))}, {key::ERROR_MESSAGE, Value(e.what())}});
      }
    }
  };
  if (walk_ahead) {
    for (const StampedFile& file : walk_ahead->files()) take_in(file.path, &file.text, &file.stamp);
    walk_ahead.reset();
  } else {
    StyleFileWalk walk = _iter_style_files(resolved);
    while (std::optional<fs::path> file = walk.next()) take_in(*file, nullptr, nullptr);
  }

  Value statistics = mark_duplicates(stored);

  std::int64_t complete = 0, limited = 0, unusable = 0;
  List examples;
  std::vector<std::string_view> roots;
  for (const Value& record : stored) {
    if (!record.is_object()) continue;
    const std::string status = _upgraded_quality(record).first;
    if (status == status::COMPLETE) ++complete;
    if (status == status::LIMITED) ++limited;
    if (status == status::DAMAGED) ++unusable;
    if (examples.size() < MAX_DUPLICATE_EXAMPLES &&
        record.text_or(key::DUPLICATE_KIND) == duplicate_kind::EXACT) {
      examples.emplace_back(
          Object{{key::FILE, Value(record.text_or(key::PATH))},
                 {key::SAME_AS, Value(record.text_or(key::DUPLICATE_PRIMARY_PATH))}});
    }
    const std::string_view scan_root = record.text_or(key::SCAN_ROOT);
    if (!scan_root.empty()) roots.push_back(scan_root);
  }
  std::sort(roots.begin(), roots.end());
  roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
  List root_list(roots.begin(), roots.end());

  Value last_scan = Value::object();
  last_scan.set(key::ROOT, Value(resolved_text));
  last_scan.set(key::FOUND, found);
  last_scan.set(key::INDEXED, found - failed);
  last_scan.set(key::FAILED, failed);
  last_scan.set(key::FAILURES, Value(std::move(failures)));
  last_scan.set(key::DUPLICATE_EXAMPLES, Value(std::move(examples)));
  last_scan.set(key::EXACT_GROUPS, statistics.int_or(key::EXACT_GROUPS));
  last_scan.set(key::EXACT_DUPLICATES, statistics.int_or(key::EXACT_DUPLICATES));
  last_scan.set(key::MUSICAL_VARIANT_GROUPS, statistics.int_or(key::MUSICAL_VARIANT_GROUPS));
  last_scan.set(key::COMPLETE, complete);
  last_scan.set(key::LIMITED, limited);
  last_scan.set(key::UNUSABLE, unusable);

  Value result = last_scan;
  const auto total = static_cast<std::int64_t>(std::count_if(
      stored.begin(), stored.end(), [](const Value& record) { return record.is_object(); }));
  result.set(key::TOTAL_INDEXED, total);
  result.set(key::ROOTS, Value(root_list));

  Value index = Value::object();
  index.set(key::VERSION, INDEX_VERSION);
  index.set(key::ROOTS, Value(std::move(root_list)));
  index.set(key::STYLES, Value(std::move(stored)));
  index.set(key::LAST_SCAN, std::move(last_scan));
  const std::string index_sha256 = write_index(index_path, index);
  try {
    remove_leftover_temporaries(identity_path_of(index_path));
    write_identities(index_path, index_sha256, identities);
  } catch (const std::exception&) {
    // An identity file that is not written holds another index's SHA-256 or
    // none: the next reuse then reads every file.
  }
  return result;
}

}  // namespace local_style_library
