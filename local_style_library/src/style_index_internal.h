// Helpers shared by the index store and its queries.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "local_style_library/value.h"

namespace local_style_library {

// The UTF-8 text of a path, as records store it.
inline std::string path_text(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The path named by a record's UTF-8 text.
inline std::filesystem::path path_from_text(std::string_view text) {
  return std::filesystem::path(
      std::u8string_view(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

// The quality status and structure score that the upgraded copy of `style`
// gets, computed without copying the record.
std::pair<std::string, std::int64_t> _upgraded_quality(const Value& style);

}  // namespace local_style_library
