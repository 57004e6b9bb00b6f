// The rules of the Windows folder listing and long paths, as pure decisions
// on what Windows reports, tested on every platform: wine makes no symbolic
// links, junctions or other reparse points, and knows no network shares.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "folder_listing.h"
#include "local_style_library/long_paths.h"

namespace local_style_library {
namespace {

using platform::EntryKind;

TEST(WindowsEntryKind, ReparsePointsNeverJoinTheWalk) {
  // FILE_ATTRIBUTE_READONLY 0x1, HIDDEN 0x2, DIRECTORY 0x10, ARCHIVE 0x20,
  // NORMAL 0x80, REPARSE_POINT 0x400, OFFLINE 0x1000, RECALL_ON_DATA_ACCESS 0x400000.
  struct Case {
    const char* name;
    std::uint32_t attributes;
    EntryKind kind;
  };
  const Case cases[] = {
      {"a plain file", 0x20, EntryKind::file},
      {"a file with no other attribute", 0x80, EntryKind::file},
      {"a read-only hidden file", 0x23, EntryKind::file},
      {"a file not on this disk", 0x1020, EntryKind::file},
      {"a folder", 0x10, EntryKind::folder},
      {"a read-only folder", 0x11, EntryKind::folder},
      {"a symbolic link to a file", 0x420, EntryKind::skipped},
      {"a symbolic link to a folder", 0x410, EntryKind::skipped},
      {"a junction", 0x410, EntryKind::skipped},
      {"a cloud placeholder file", 0x400420, EntryKind::skipped},
      {"a deduplicated file", 0x4a0, EntryKind::skipped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::windows_entry_kind(c.attributes), c.kind);
  }
}

TEST(ExtendedLengthText, PrefixesDrivePathsAndShares) {
  struct Case {
    const char* name;
    std::wstring text;
    std::wstring expected;
  };
  const Case cases[] = {
      {"a drive path", L"C:\\Styles\\Pop.sty", L"\\\\?\\C:\\Styles\\Pop.sty"},
      {"a drive root", L"E:\\", L"\\\\?\\E:\\"},
      {"forward slashes", L"d:/Styles/Pop.sty", L"\\\\?\\d:\\Styles\\Pop.sty"},
      {"a network share", L"\\\\nas\\muziek\\Pop.sty", L"\\\\?\\UNC\\nas\\muziek\\Pop.sty"},
      {"a share with forward slashes", L"//nas/muziek", L"\\\\?\\UNC\\nas\\muziek"},
      {"already extended", L"\\\\?\\C:\\Styles", L"\\\\?\\C:\\Styles"},
      {"an extended share", L"\\\\?\\UNC\\nas\\x", L"\\\\?\\UNC\\nas\\x"},
      {"a device path", L"\\\\.\\COM1", L"\\\\.\\COM1"},
      {"a relative path stays", L"Styles\\Pop.sty", L"Styles\\Pop.sty"},
      {"a drive-relative path stays", L"C:Styles", L"C:Styles"},
      {"empty", L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(extended_length_text(c.text), c.expected);
  }
}

}  // namespace
}  // namespace local_style_library
