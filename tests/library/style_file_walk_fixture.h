// What the walk tests on every platform and on POSIX share: a style file made
// in one call, and the walk's paths as texts.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/style_builder.h"
#include "local_style_library/style_analysis.h"

namespace local_style_library::style_file_walk_fixture {

namespace fs = std::filesystem;

inline void touch(const fs::path& path) { fixtures::write_file(path, fixtures::text_bytes("x")); }

// The walk's paths relative to `root`, generic separators, of a walk on
// `threads` threads (0: as _iter_style_files walks).
inline std::vector<std::string> walk(const fs::path& root, unsigned threads = 0) {
  std::vector<std::string> paths;
  StyleFileWalk files(root, threads);
  while (std::optional<fs::path> path = files.next()) {
    paths.push_back(path->lexically_relative(root).generic_string());
  }
  return paths;
}

}  // namespace local_style_library::style_file_walk_fixture
