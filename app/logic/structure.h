// Reading the structure record of a style record for display and reports.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "local_style_library/value.h"

namespace app_logic {

using local_style_library::List;
using local_style_library::Record;

// The number of set entries of the record's structure list under `key`
// ("intro", "main", "fill", "ending"); for a non-list value 1 when it is set.
// 0 for a record without a structure (an error record).
std::int64_t count_structure(const Record& style, std::string_view key);

// The labels "Intro 1" ... "Ending 3" whose flags are missing or not set, in
// label order. All ten for a record without a structure.
std::vector<std::string> missing_sections(const Record& style);

}  // namespace app_logic
