// Writers and readers of one style index on Windows: writers take turns
// through the lock file, a reader that opens the index as load_index does never
// stops a writer, and a writer waits a moment for a program that holds the old
// index without sharing it.
#define WIN32_LEAN_AND_MEAN
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/style_builder.h"
#include "local_style_library/style_index.h"
#include "local_style_library/value.h"
#include "local_style_library/vocabulary.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace local_style_library {
namespace {

namespace fs = std::filesystem;

// The names in `folder` other than the index, its identity file and its lock:
// temporary files left behind.
std::vector<std::string> leftovers(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name != "styles.json" && name != "styles.json.identity" && name != "styles.json.lock")
      names.push_back(name);
  }
  return names;
}

TEST(WindowsIndexWriters, ConcurrentScansOfDifferentRootsAllEndUpInTheIndex) {
  const fixtures::TempFolder folder("windows_writers");
  std::vector<fs::path> roots;
  for (int r = 0; r < 4; ++r) {
    roots.push_back(folder / ("root" + std::to_string(r)));
    for (int s = 0; s < 5; ++s) {
      fixtures::StyleOptions options;
      options.note_seed = r * 5 + s;
      fixtures::write_file(roots.back() / ("Style " + std::to_string(s) + ".sty"),
                           fixtures::make_style(options));
    }
  }
  const fs::path index = folder / "index" / "styles.json";
  std::vector<std::thread> writers;
  for (const fs::path& root : roots) writers.emplace_back([&, root] { scan_folder(root, index); });
  for (std::thread& writer : writers) writer.join();
  const Value stored = load_index(index);
  EXPECT_EQ(stored.find(key::STYLES)->as_list().size(), 20u);
  EXPECT_EQ(stored.find(key::ROOTS)->as_list().size(), 4u);
  EXPECT_TRUE(leftovers(folder / "index").empty());
}

// True when this system renames a file over one that a reader holds open
// with delete sharing (POSIX semantics, Windows 10 from 1607 on; wine lacks it).
bool renames_over_open_files(const fs::path& folder) {
  const fs::path old_file = folder / "probe_old", new_file = folder / "probe_new";
  fixtures::write_file(old_file, fixtures::text_bytes("old"));
  HANDLE reader = ::CreateFileW(old_file.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  HANDLE file = ::CreateFileW(new_file.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_ALWAYS,
                              0, nullptr);
  const std::wstring name = old_file.native();
  std::vector<unsigned char> buffer(offsetof(FILE_RENAME_INFO, FileName) +
                                    (name.size() + 1) * sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->Flags = 0x1 | 0x2;  // replace if it exists, POSIX semantics
  info->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  std::memcpy(info->FileName, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
  const bool renamed =
      ::SetFileInformationByHandle(file, static_cast<FILE_INFO_BY_HANDLE_CLASS>(22), info,
                                   static_cast<DWORD>(buffer.size())) != 0;
  ::CloseHandle(file);
  ::CloseHandle(reader);
  std::error_code ignored;
  fs::remove(old_file, ignored);
  fs::remove(new_file, ignored);
  return renamed;
}

TEST(WindowsIndexWriters, AReaderThatSharesDeleteNeverStopsAWriter) {
  const fixtures::TempFolder folder("windows_readers");
  if (!renames_over_open_files(folder.path())) {
    GTEST_SKIP() << "this system renames no file over one that is open (no POSIX rename)";
  }
  const fs::path index = folder / "styles.json";
  save_index(index, Value(Object{{"version", 2}}));
  // Open as load_index opens it: the replace goes ahead under the reader.
  HANDLE reader = ::CreateFileW(index.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  save_index(index, Value(Object{{"version", 3}}));
  ::CloseHandle(reader);
  EXPECT_EQ(fixtures::read_file(index), "{\r\n  \"version\": 3\r\n}");
  EXPECT_TRUE(leftovers(folder.path()).empty());
}

// A program that holds the index without sharing and lets go soon: the writer
// retries the replace until it goes through.
TEST(WindowsIndexWriters, AHolderThatLetsGoSoonIsWaitedFor) {
  const fixtures::TempFolder folder("windows_holder");
  const fs::path index = folder / "styles.json";
  save_index(index, Value(Object{{"version", 2}}));
  HANDLE holder = ::CreateFileW(index.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  std::thread release([holder] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ::CloseHandle(holder);
  });
  save_index(index, Value(Object{{"version", 4}}));
  release.join();
  EXPECT_EQ(fixtures::read_file(index), "{\r\n  \"version\": 4\r\n}");
  EXPECT_TRUE(leftovers(folder.path()).empty());
}

}  // namespace
}  // namespace local_style_library
