// Style index store: reading and writing the index file, scanning one folder
// into it, and the upgraded copy of a stored record.
#include "local_style_library/style_index.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "local_style_library/duplicates.h"
#include "local_style_library/errors.h"
#include "local_style_library/json_text.h"
#include "local_style_library/numbers.h"
#include "local_style_library/paths.h"
#include "local_style_library/regular_file.h"
#include "local_style_library/style_analysis.h"
#include "markers.h"
#include "platform/durable_file.h"
#include "style_index_internal.h"

namespace local_style_library {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t MAX_FAILURES = 100;
constexpr std::size_t MAX_DUPLICATE_EXAMPLES = 50;

Value empty_index() {
  return Value(
      Object{{"version", INDEX_VERSION}, {"roots", Value::list()}, {"styles", Value::list()}});
}

enum class IndexFile { missing, index, unusable };

struct ReadIndex {
  IndexFile state;
  Value index;  // the file's object for IndexFile::index, else the empty index
};

// Reads the index file and tells a missing file from one that exists but holds
// no index, which scan_folder must not write over.
ReadIndex read_index(const fs::path& index_path) {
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
    const Value* styles = value.find("styles");
    if (styles == nullptr || !styles->is_list()) return {IndexFile::unusable, empty_index()};
    return {IndexFile::index, std::move(value)};
  } catch (const std::exception&) {
    return {IndexFile::unusable, empty_index()};
  }
}

const Value& empty_record() {
  static const Value* empty = new Value(Value::object());
  return *empty;
}

// has_casm of the upgraded copy: the stored truth value, or for records from
// before the key existed, whether the format is one that carries CASM.
bool upgraded_has_casm(const Value& style) {
  if (const Value* held = style.find("has_casm")) return held->is_set();
  const std::string_view format = style.text_or("format");
  return format == "SFF1" || format == "SFF2";
}

std::int64_t upgraded_note_count(const Value& style) { return style.int_or("note_count", 0); }

const Value& upgraded_structure(const Value& style) {
  const Value* structure = style.find("structure");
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
  copy.set("has_casm", has_casm);
  copy.set("quality_status", Value(status));
  copy.set("structure_score", score);

  const Value* stored_profile = style.find("ai_profile");
  Value profile =
      stored_profile != nullptr && stored_profile->is_object() && stored_profile->is_set()
          ? *stored_profile
          : Value::object();
  const Value* time_signature = style.find("time_signature");
  profile.set("time_signature",
              time_signature != nullptr && time_signature->is_set() ? *time_signature : Value(""));
  const Value* bars = style.find("bars");
  const double bar_count = bars != nullptr && bars->is_number() ? bars->as_float() : 1.0;
  profile.set("note_density",
              round_to(static_cast<double>(note_count) / std::max(1.0, bar_count), 2));
  const Value* families = style.find("program_families");
  profile.set("program_families",
              families != nullptr && families->is_list() ? *families : Value::list());
  profile.set("quality_status", Value(status));
  profile.set("structure_score", score);
  profile.set("analysis_version", 2);
  copy.set("ai_profile", std::move(profile));
  return copy;
}

Record load_index(const fs::path& index_path) { return std::move(read_index(index_path).index); }

namespace {

// The folder of the index, with its missing parents, and the writers' lock
// beside the index, held until the returned lock goes.
platform::FileLock lock_index(const fs::path& index_path) {
  const fs::path folder = index_path.parent_path();
  if (!folder.empty()) fs::create_directories(folder);
  fs::path lock_path = index_path;
  lock_path += ".lock";
  return platform::FileLock(lock_path);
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

// save_index for a caller that holds the index's lock.
void write_index(const fs::path& index_path, const Record& payload) {
  remove_leftover_temporaries(index_path);
  // The text goes to the file in pieces as it is made: an index of 100,000
  // styles is some 300 MB of text.
  platform::replace_file_durably(index_path, [&](const platform::ContentWriter& write) {
    write_json_text(payload, {platform_line_end(), false}, write);
  });
}

}  // namespace

void save_index(const fs::path& index_path, const Record& payload) {
  const platform::FileLock lock = lock_index(index_path);
  write_index(index_path, payload);
}

Record scan_folder(const fs::path& root, const fs::path& index_path, PathRule rule) {
  std::error_code error;
  fs::path resolved;
  if (!root.empty()) {
    const fs::path absolute = fs::absolute(root, error);
    if (!error) resolved = fs::weakly_canonical(absolute, error);
  }
  if (root.empty() || error || !fs::is_directory(resolved, error)) {
    throw StyleScanError(msg::FOLDER_MISSING);
  }

  // Writers of one index take turns from the read to the rename, so two scans
  // of different roots at once both end up in the index.
  const platform::FileLock lock = lock_index(index_path);
  ReadIndex read = read_index(index_path);
  if (read.state == IndexFile::unusable) throw StyleScanError(msg::INDEX_UNREADABLE);

  const std::string resolved_text = path_text(resolved);
  const std::string key = root_key(resolved_text, rule);
  List stored;
  {
    List& earlier = read.index["styles"].as_list();
    stored.reserve(earlier.size());
    for (Value& record : earlier) {
      if (root_key(record.text_or("scan_root"), rule) != key) stored.push_back(std::move(record));
    }
    read.index = Value();
  }

  std::int64_t found = 0;
  std::int64_t failed = 0;
  List failures;
  StyleFileWalk walk = _iter_style_files(resolved);
  while (std::optional<fs::path> file = walk.next()) {
    ++found;
    try {
      stored.push_back(analyze_style_file(*file, resolved));
    } catch (const std::exception& e) {
      ++failed;
      if (failures.size() < MAX_FAILURES) {
        failures.emplace_back(
            Object{{"path", Value(path_text(*file))}, {"error", Value(e.what())}});
      }
    }
  }

  Value statistics = mark_duplicates(stored);

  std::int64_t complete = 0, limited = 0, unusable = 0;
  List examples;
  std::vector<std::string_view> roots;
  for (const Value& record : stored) {
    if (!record.is_object()) continue;
    const std::string status = _upgraded_quality(record).first;
    if (status == STATUS_COMPLETE) ++complete;
    if (status == STATUS_LIMITED) ++limited;
    if (status == STATUS_DAMAGED) ++unusable;
    if (examples.size() < MAX_DUPLICATE_EXAMPLES && record.text_or("duplicate_kind") == "exact") {
      examples.emplace_back(Object{{"file", Value(record.text_or("path"))},
                                   {"same_as", Value(record.text_or("duplicate_primary_path"))}});
    }
    const std::string_view scan_root = record.text_or("scan_root");
    if (!scan_root.empty()) roots.push_back(scan_root);
  }
  std::sort(roots.begin(), roots.end());
  roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
  List root_list(roots.begin(), roots.end());

  Value last_scan = Value::object();
  last_scan.set("root", Value(resolved_text));
  last_scan.set("found", found);
  last_scan.set("indexed", found - failed);
  last_scan.set("failed", failed);
  last_scan.set("failures", Value(std::move(failures)));
  last_scan.set("duplicate_examples", Value(std::move(examples)));
  last_scan.set("exact_groups", statistics.int_or("exact_groups"));
  last_scan.set("exact_duplicates", statistics.int_or("exact_duplicates"));
  last_scan.set("musical_variant_groups", statistics.int_or("musical_variant_groups"));
  last_scan.set("complete", complete);
  last_scan.set("limited", limited);
  last_scan.set("unusable", unusable);

  Value result = last_scan;
  const auto total = static_cast<std::int64_t>(std::count_if(
      stored.begin(), stored.end(), [](const Value& record) { return record.is_object(); }));
  result.set("total_indexed", total);
  result.set("roots", Value(root_list));

  Value index = Value::object();
  index.set("version", INDEX_VERSION);
  index.set("roots", Value(std::move(root_list)));
  index.set("styles", Value(std::move(stored)));
  index.set("last_scan", std::move(last_scan));
  write_index(index_path, index);
  return result;
}

}  // namespace local_style_library
