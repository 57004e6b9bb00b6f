// Helpers shared by the index store and its queries.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "local_style_library/value.h"

namespace local_style_library {

// The quality status and structure score that the upgraded copy of `style`
// gets, computed without copying the record.
std::pair<std::string, std::int64_t> _upgraded_quality(const Value& style);

}  // namespace local_style_library
