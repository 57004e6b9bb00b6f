// Index queries: the searchable styles, the merge with a host's built-in
// catalogue, and the summary of an index.
#include "local_style_library/index_queries.h"

#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "local_style_library/paths.h"
#include "local_style_library/record_rules.h"
#include "local_style_library/style_index.h"
#include "local_style_library/text.h"
#include "local_style_library/vocabulary.h"
#include "markers.h"
#include "style_index_internal.h"

namespace local_style_library {
namespace fs = std::filesystem;
namespace {

// The merge's key of a record: its `sha256` text lower-cased; empty when it has none.
std::string merge_key(const Value& record) { return lower_case(record.text_or(key::SHA256)); }

}  // namespace

List searchable_styles(const fs::path& index_path) {
  return searchable_styles_in(load_index(index_path));
}

List searchable_styles_in(const Record& index) {
  List result;
  for (const Value& record : index.find(key::STYLES)->as_list()) {
    if (!record.is_object() || is_exact_copy(record)) continue;
    if (stored_quality_status(record) == status::DAMAGED) continue;
    const std::string_view path = record.text_or(key::PATH);
    if (path.empty()) continue;
    std::error_code error;
    if (!fs::is_regular_file(path_from_text(path), error)) continue;
    result.push_back(_upgrade_style_record(record));
  }
  return result;
}

// Built-in records all stay, in order, ahead of the local ones. A local record whose hash is
// already held is folded into its holder, which may itself be local: with built-in A (hash x) and
// locals B (x), C (y), D (y), the result is A, C with one local added and two hidden.
std::pair<List, Record> merge_with_builtin(const List& builtin_styles, const List& local_styles) {
  List merged;
  merged.reserve(builtin_styles.size() + local_styles.size());
  // Maps a hash to a position in merged, not to a pointer, so entries stay valid however the list
  // grows.
  std::unordered_map<std::string, std::size_t> lookup;
  for (const Value& record : builtin_styles) {
    merged.push_back(record);
    std::string key = merge_key(record);
    // When built-in records share a hash, the last one becomes the keeper. Records without a hash
    // never enter the lookup, so they cannot hide each other.
    if (!key.empty()) lookup.insert_or_assign(std::move(key), merged.size() - 1);
  }
  std::int64_t added = 0;
  std::int64_t hidden = 0;
  for (const Value& record : local_styles) {
    std::string key = merge_key(record);
    if (!key.empty()) {
      if (auto it = lookup.find(key); it != lookup.end()) {
        Value& keeper = merged[it->second];
        Value& sources = keeper[key::DUPLICATE_SOURCES];
        if (!sources.is_list()) sources = Value::list();
        const Value* path = record.find(key::PATH);
        // A null is stored for a record without a path, so each hidden copy still adds one entry.
        sources.as_list().push_back(path != nullptr ? *path : Value());
        keeper.set(key::DUPLICATE_COUNT, keeper.int_or(key::DUPLICATE_COUNT, 0) + 1);
        ++hidden;
        continue;
      }
    }
    merged.push_back(record);
    ++added;
    if (!key.empty()) lookup.emplace(std::move(key), merged.size() - 1);
  }
  return {std::move(merged),
          Value(Object{{key::ADDED_LOCAL, added}, {key::HIDDEN_EXACT_DUPLICATES, hidden}})};
}

namespace {

// The counts of an index summary over the records given to add().
struct SummaryCounts {
  std::int64_t total = 0, searchable = 0, exact = 0, variants = 0;
  std::int64_t complete = 0, limited = 0, unusable = 0;

  void add(const Value& record) {
    if (!record.is_object()) return;
    ++total;
    const std::string status = stored_quality_status(record);
    if (is_exact_copy(record)) ++exact;
    if (!is_exact_copy(record) && status != status::DAMAGED) ++searchable;
    if (const Value* count = record.find(key::VARIANT_COUNT); count != nullptr && count->is_set()) {
      ++variants;
    }
    if (status == status::COMPLETE) ++complete;
    if (status == status::LIMITED) ++limited;
    if (status == status::DAMAGED) ++unusable;
  }

  void add(const SummaryCounts& other) {
    total += other.total;
    searchable += other.searchable;
    exact += other.exact;
    variants += other.variants;
    complete += other.complete;
    limited += other.limited;
    unusable += other.unusable;
  }

  Record summary(const Record& index) const {
    const Value* roots = index.find(key::ROOTS);
    return Value(Object{{key::TOTAL, total},
                        {key::SEARCHABLE, searchable},
                        {key::EXACT_DUPLICATES, exact},
                        {key::VARIANT_STYLES, variants},
                        {key::ROOTS, roots != nullptr ? *roots : Value::list()},
                        {key::COMPLETE, complete},
                        {key::LIMITED, limited},
                        {key::UNUSABLE, unusable}});
  }
};

}  // namespace

Record index_summary(const fs::path& index_path) {
  if (std::optional<Record> summary = summary_of_index_file(index_path)) return std::move(*summary);
  // What load_index gives for such a file: the empty index.
  return SummaryCounts().summary(Value::object());
}

std::optional<Record> summary_of_index_file(const fs::path& index_path) {
  // Each worker counts the records it reads; a record is freed as soon as
  // it is counted, so the index is never held whole.
  std::vector<SummaryCounts> counts(json_item_sink_workers());
  const std::optional<Record> index = _read_index_file_to(
      index_path, [&counts](unsigned worker, Value record) { counts[worker].add(record); });
  if (!index) {
    // The counting reading refuses a `styles` list that a later one
    // replaces, which the whole reading takes: a file it refuses is read
    // whole before it counts as unreadable.
    const std::optional<Record> whole = read_index_file(index_path);
    if (!whole) return std::nullopt;
    return summary_of_index(*whole);
  }
  SummaryCounts all;
  for (const SummaryCounts& part : counts) all.add(part);
  return all.summary(*index);
}

Record summary_of_index(const Record& index) {
  SummaryCounts counts;
  for (const Value& record : index.find(key::STYLES)->as_list()) counts.add(record);
  return counts.summary(index);
}

}  // namespace local_style_library
