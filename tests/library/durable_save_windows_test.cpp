// The index save on Windows: the new index replaces the old one whole, and
// when another program holds the old index open so that it cannot be
// replaced, the old index stays as it was and no temporary file remains.
#define WIN32_LEAN_AND_MEAN
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "local_style_library/style_index.h"
#include "local_style_library/value.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace local_style_library {
namespace {

namespace fs = std::filesystem;

// True when a temporary file of the index (styles.json.tmp-…) is left in `folder`.
bool temporary_left(const fs::path& folder) {
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with("styles.json.tmp")) return true;
  }
  return false;
}

TEST(WindowsSaveIndex, ReplacesWholeOrLeavesTheOldIndexWhole) {
  const fixtures::TempFolder folder("windows_save");
  const fs::path index = folder / "styles.json";
  save_index(index, Value(Object{{"version", 2}, {"roots", List{"C:\\Styles"}}}));
  const std::string before = fixtures::read_file(index);
  EXPECT_EQ(before, "{\r\n  \"version\": 2,\r\n  \"roots\": [\r\n    \"C:\\\\Styles\"\r\n  ]\r\n}");

  // A reader that shares neither writing nor deleting, as some virus
  // scanners and editors open files: the replace fails.
  HANDLE holder = ::CreateFileW(index.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_THROW(save_index(index, Value(Object{{"version", 3}})), fs::filesystem_error);
  ::CloseHandle(holder);
  EXPECT_EQ(fixtures::read_file(index), before);
  EXPECT_FALSE(temporary_left(folder.path()));

  save_index(index, Value(Object{{"version", 3}}));
  EXPECT_EQ(fixtures::read_file(index), "{\r\n  \"version\": 3\r\n}");
  EXPECT_FALSE(temporary_left(folder.path()));
}

}  // namespace
}  // namespace local_style_library
