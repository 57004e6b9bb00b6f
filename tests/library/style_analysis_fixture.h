// What the analysis tests on every platform and on POSIX share: the smallest
// style file, a path's text as records hold it, and the outcome of one analysis.
#pragma once

#include <filesystem>
#include <string>

#include "fixtures/style_builder.h"
#include "local_style_library/style_analysis.h"
#include "local_style_library/vocabulary.h"

namespace local_style_library::style_analysis_fixture {

namespace fs = std::filesystem;

// "MThd", length 6, format 0, no tracks, division 96: the smallest style file.
inline const fixtures::Bytes SMALLEST = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 0, 0, 96};
inline constexpr const char* SMALLEST_SHA256 =
    "996f9fabf6f28cfc1640bdd9b00b1e25e88fd493d81ad7a928f67c10f2fcb386";

inline std::string text(const fs::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

// What analysing `path` ends in: "record SIZE", or the kind and text of the failure.
inline std::string outcome(const fs::path& path) {
  try {
    return "record " + std::to_string(analyze_style_file(path).int_or(key::SIZE, -1));
  } catch (const StyleScanError& error) {
    return std::string("rejected: ") + error.what();
  } catch (const fs::filesystem_error& error) {
    return std::string("file system: ") + error.code().message();
  }
}

}  // namespace local_style_library::style_analysis_fixture
