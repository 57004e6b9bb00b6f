// Read-only queries on the style index for a host program. Each reads the
// index file afresh with load_index, so a missing or malformed index is the
// empty index; none writes anything. Any thread may call them, also while
// scan_folder replaces the file.
#pragma once

#include <filesystem>
#include <optional>
#include <utility>

#include "local_style_library/value.h"

namespace local_style_library {

// Upgraded copies of the stored records that are not exact copies, not
// "beschadigd/onbruikbaar", and whose `path` names an existing regular file now
// (links followed), in stored order.
List searchable_styles(const std::filesystem::path& index_path);
// The same for an index object that the caller read (load_index, read_index_file).
List searchable_styles_in(const Record& index);

// The built-in records, then the local records whose `sha256` (compared
// lower-cased) neither a built-in nor an earlier local record holds; each
// hidden local record adds its `path` to the `duplicate_sources` of the record
// it hides behind and raises that record's `duplicate_count` by 1. Returns the
// merged list (the call's own copies; the arguments are not changed) and the
// counters {"added_local", "hidden_exact_duplicates"}.
std::pair<List, Record> merge_with_builtin(const List& builtin_styles, const List& local_styles);

// The counts of the index: {total, searchable, exact_duplicates, variant_styles,
// roots, complete, limited, unusable}. `searchable` does not test that files exist.
Record index_summary(const std::filesystem::path& index_path);
// The same for the index file at `index_path`, read on several threads with
// each record counted and freed as it is read, so that memory holds the
// file's text and little more; nullopt where read_index_file gives nullopt.
std::optional<Record> summary_of_index_file(const std::filesystem::path& index_path);
// The same for an index object that the caller read (load_index, read_index_file).
Record summary_of_index(const Record& index);

}  // namespace local_style_library
