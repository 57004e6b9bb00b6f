// Helpers shared by the index store and its queries.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "local_style_library/json_text.h"
#include "local_style_library/value.h"

namespace local_style_library {

// The quality status and structure score that the upgraded copy of `style`
// gets, computed without copying the record.
std::pair<std::string, std::int64_t> _upgraded_quality(const Value& style);

// read_index_file, except that the stored records go to `styles_sink` as they
// are read, several threads at once and in no particular order, and the
// index returned holds an empty `styles` list: for counting what an index
// holds without holding it. After nullopt, what the sink took is of no index.
std::optional<Record> _read_index_file_to(const std::filesystem::path& index_path,
                                          const JsonItemSink& styles_sink);

}  // namespace local_style_library
