// Golden files: outputs kept byte for byte in tests/data, which a test
// compares with what it gets. With PELMORA_UPDATE_GOLDEN=1 in the environment
// the test writes what it got into its golden file instead, and passes:
//   PELMORA_UPDATE_GOLDEN=1 ctest --test-dir build -R 'ScanReport|AnalyzeCommand|ScanFolder'
// regenerates them, and `git diff tests/data` shows what changed for review.
// A golden file is never edited by hand. Include only from a test suite's
// source: the suites define PELMORA_TEST_DATA_DIR.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "support/files.h"

namespace fixtures {

// True when the environment asks for the golden files to be written anew.
inline bool updating_golden_files() {
  const char* value = std::getenv("PELMORA_UPDATE_GOLDEN");
  return value != nullptr && std::string_view(value) == "1";
}

// Expects `actual` to be the text of the golden file `name` (relative to
// tests/data), or, under PELMORA_UPDATE_GOLDEN=1, makes it so.
inline void expect_golden(std::string_view actual, const std::filesystem::path& name) {
  const std::filesystem::path file = std::filesystem::path(PELMORA_TEST_DATA_DIR) / name;
  if (updating_golden_files()) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(actual.data(), static_cast<std::streamsize>(actual.size()));
    if (!out.flush()) ADD_FAILURE() << "cannot write the golden file " << file.string();
    return;
  }
  EXPECT_EQ(actual, read_file(file))
      << "golden file tests/data/" << name.generic_string()
      << " (PELMORA_UPDATE_GOLDEN=1 writes what the test got into it)";
}

}  // namespace fixtures
