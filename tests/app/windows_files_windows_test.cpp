// The clean library on Windows itself: the destination rule with letter case
// and either separator, on a drive root, and copies that keep their
// modification time to 100 ns and their read-only attribute.
#define WIN32_LEAN_AND_MEAN
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <string>

#include "app/logic/clean_library.h"
#include "fixtures/style_builder.h"
#include "local_style_library/regular_file.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace app_logic {
namespace {

namespace fs = std::filesystem;
using local_style_library::Object;
using local_style_library::Value;

// Exercises the planning and copying of a clean library with paths and file attributes as Windows
// treats them. Two helpers respell a path, in capitals or with forward slashes, so that it still
// names the same folder while its text differs, and the planner has to see through that. The copy
// test prepares its sources through the Win32 API, runs the copy worker on hand-made records, and
// reads the results back through the same API, so the comparison does not pass through
// std::filesystem's own time type.
fs::path upper_case(const fs::path& path) {
  std::wstring text = path.native();
  std::transform(text.begin(), text.end(), text.begin(),
                 [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
  return text;
}

// The path built from the returned text keeps its slashes as given, so the changed spelling really
// reaches the planner.
fs::path forward_slashes(const fs::path& path) {
  std::wstring text = path.native();
  std::replace(text.begin(), text.end(), L'\\', L'/');
  return text;
}

TEST(WindowsCleanLibrary, RefusesADestinationInsideTheSourceInAnyCaseAndSeparator) {
  const fixtures::TempFolder temp("windows_rule");
  const fs::path root = temp.path() / "Styles";
  fs::create_directories(root / "Latin" / "New");
  // The source itself counts as inside, as do folders one and two levels below it.
  const fs::path inside[] = {
      root,
      upper_case(root),
      upper_case(root / "Latin"),
      forward_slashes(root / "Latin" / "New"),
      forward_slashes(upper_case(root / "Latin")),
  };
  for (const fs::path& destination : inside) {
    SCOPED_TRACE(destination.string());
    EXPECT_THROW(plan_clean_library(root, destination, "complete", "20260301_142530"),
                 DestinationInsideSource);
  }
  EXPECT_NO_THROW(plan_clean_library(root, temp.path(), "complete", "20260301_142530"));
  // The rule has a direction: a destination that contains the source is accepted, also when it is
  // spelled in another case.
  EXPECT_NO_THROW(
      plan_clean_library(root / "Latin", upper_case(root), "complete", "20260301_142530"));
}

// A drive root already ends in a separator. A prefix check that added another one would look for
// two in a row and miss the folders below.
TEST(WindowsCleanLibrary, ADriveRootHoldsEveryFolderOfItsDrive) {
  const fixtures::TempFolder temp("windows_drive");
  const fs::path drive = temp.path().root_path();  // "C:\"
  EXPECT_THROW(plan_clean_library(drive, temp.path(), "complete", "20260301_142530"),
               DestinationInsideSource);
  EXPECT_THROW(plan_clean_library(upper_case(drive), forward_slashes(temp.path()), "complete",
                                  "20260301_142530"),
               DestinationInsideSource);
}

// Asks only for the right to read attributes, which a read-only file grants. If the file cannot be
// opened the result stays zero, which fails the comparison with the expected time.
FILETIME file_time_of(const fs::path& path) {
  HANDLE file = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  FILETIME written{};
  ::GetFileTime(file, nullptr, nullptr, &written);
  ::CloseHandle(file);
  return written;
}

TEST(WindowsCleanLibrary, CopiesKeepTheirModificationTimeAndReadOnlyAttribute) {
  const fixtures::TempFolder temp("windows_copy");
  const fs::path root = temp.path() / "Styles";
  const fs::path locked = root / "Latin" / "Samba.sty";
  const fs::path open = root / "Pop.sty";
  fixtures::write_file(locked, fixtures::complete_style());
  fixtures::StyleOptions other;
  other.note_seed = 5;
  fixtures::write_file(open, fixtures::make_style(other));
  // A time with 100-ns digits, set before the attribute that would refuse it.
  const FILETIME when{0x12345677u, 0x01D00000u};
  for (const fs::path& file : {locked, open}) {
    HANDLE handle =
        ::CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(::SetFileTime(handle, nullptr, nullptr, &when));
    ::CloseHandle(handle);
  }
  ASSERT_TRUE(::SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_READONLY));
  const List records = {Value(Object{{"filename", "Samba.sty"},
                                     {"path", locked.string()},
                                     {"quality_status", "volledig"},
                                     {"sha256", local_style_library::file_sha256(locked)}}),
                        Value(Object{{"filename", "Pop.sty"},
                                     {"path", open.string()},
                                     {"quality_status", "volledig"},
                                     {"sha256", local_style_library::file_sha256(open)}})};
  const fs::path destination = temp.path() / "Library";
  std::vector<WorkerMessage> messages;
  copy_clean_library_worker(root, destination, clean_library_candidates(records, "complete"),
                            records, "complete",
                            [&](WorkerMessage message) { messages.push_back(std::move(message)); });
  ASSERT_TRUE(std::holds_alternative<CopyDoneMessage>(messages.back()));
  EXPECT_EQ(std::get<CopyDoneMessage>(messages.back()).result.int_or("copied"), 2);

  const fs::path locked_copy = destination / "Latin" / "Samba.sty";
  const fs::path open_copy = destination / "Pop.sty";
  EXPECT_NE(::GetFileAttributesW(locked_copy.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(::GetFileAttributesW(open_copy.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  for (const fs::path& copy : {locked_copy, open_copy}) {
    SCOPED_TRACE(copy.string());
    const FILETIME kept = file_time_of(copy);
    EXPECT_EQ(kept.dwLowDateTime, when.dwLowDateTime);
    EXPECT_EQ(kept.dwHighDateTime, when.dwHighDateTime);
    EXPECT_EQ(fixtures::read_file(copy), fixtures::read_file(copy == open_copy ? open : locked));
  }
  ::SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
  ::SetFileAttributesW(locked_copy.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
}  // namespace app_logic
