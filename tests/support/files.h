// Whole-file reads for tests, and the platform's forms of texts and paths
// that tests expect.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "local_style_library/json_text.h"

namespace fixtures {

// The bytes of the file at `path`; empty when it cannot be read.
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The system's message for a file that is not there, as the file calls
// report it (support/platform/messages_*.cpp).
std::string missing_file_message();

// The names of the entries of `folder`, sorted.
inline std::vector<std::string> entries_of(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// `text` with every line feed as the platform's text line end (CR LF on
// Windows), as text files and the command line's outputs end their lines.
inline std::string platform_lines(std::string_view text) {
  if (local_style_library::platform_line_end() == local_style_library::LineEnd::lf)
    return std::string(text);
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The path `text` (with "/" between its parts) with the platform's separator.
inline std::string native_path(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end())).make_preferred().string();
}

}  // namespace fixtures
