// pelmora-scan on Windows with the names Win32 rewrites: folders whose names
// end in a dot or a space and styles named CON, aux or COM1 are analysed and
// copied like any other; and report and destination paths spelt with a
// "\\?\" prefix, a trailing dot or a short 8.3 name are still found inside
// the scanned folder.
#define WIN32_LEAN_AND_MEAN
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/style_builder.h"
#include "local_style_library/long_paths.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
namespace lsl = local_style_library;
using ::testing::HasSubstr;

fixtures::ProcessResult run(const std::vector<std::string>& args) {
  return fixtures::run_process(PELMORA_SCAN_BINARY, args);
}

// Written through the extended-length form, which keeps every name as it is.
void write_as_named(const fs::path& path, const fixtures::Bytes& bytes) {
  fs::create_directories(lsl::platform_call_path(path.parent_path()));
  std::ofstream(lsl::platform_call_path(path), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

bool exists_as_named(const fs::path& path) {
  return ::GetFileAttributesW(lsl::platform_call_path(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

fixtures::Bytes style(int seed) {
  fixtures::StyleOptions options;
  options.note_seed = seed;
  return fixtures::make_style(options);
}

TEST(WindowsNames, NamesWin32RewritesAreAnalysedAndCopiedLikeAnyOther) {
  const fixtures::TempFolder temp("cli_win_names");
  const fs::path root = fs::canonical(temp.path()) / "Styles";
  const char* names[] = {"Band. \\Swing.sty", "Trio.\\Samba.sty", "CON.sty", "aux.sty", "COM1.sty"};
  int seed = 1;
  for (const char* name : names) write_as_named(root / name, style(seed++));
  const fixtures::ProcessResult scanned =
      run({"scan", root.string(), "--language", "en", "--list", "bad"});
  EXPECT_EQ(scanned.status, 0) << scanned.err;
  EXPECT_THAT(scanned.out, HasSubstr("Found: 5\r\nReadable: 5\r\n"));

  const fs::path parent = fs::canonical(temp.path()) / "Libraries";
  fs::create_directories(parent);
  const fixtures::ProcessResult cleaned = run({"clean", root.string(), parent.string()});
  EXPECT_EQ(cleaned.status, 0) << cleaned.out << cleaned.err;
  const fs::path library = fs::directory_iterator(parent)->path();
  for (const char* name : names) EXPECT_TRUE(exists_as_named(library / name)) << name;
}

TEST(WindowsNames, OtherSpellingsOfTheScannedFolderAreRefused) {
  const fixtures::TempFolder temp("cli_win_spellings");
  const fs::path root = fs::canonical(temp.path()) / "Scanned Styles";
  write_as_named(root / "Pop.sty", style(1));
  fs::create_directories(root / "Sub");
  std::vector<std::string> spellings = {
      "\\\\?\\" + root.string(),
      "\\\\.\\" + root.string(),
      root.string() + ".",
  };
  wchar_t short_name[MAX_PATH] = {};
  const DWORD length = ::GetShortPathNameW(root.c_str(), short_name, MAX_PATH);
  if (length > 0 && length < MAX_PATH && fs::path(short_name) != root)
    spellings.push_back(fs::path(short_name).string());
  for (const std::string& folder : spellings) {
    SCOPED_TRACE(folder);
    const fixtures::ProcessResult report =
        run({"scan", root.string(), "--json", folder + "\\r.json", "--language", "en"});
    EXPECT_EQ(report.status, 1) << report.out;
    EXPECT_THAT(report.err, HasSubstr("outside the scanned folder"));
    EXPECT_FALSE(exists_as_named(root / "r.json"));
    const fixtures::ProcessResult clean =
        run({"clean", root.string(), folder + "\\Sub", "--language", "en"});
    EXPECT_EQ(clean.status, 1) << clean.out;
    EXPECT_THAT(clean.err, HasSubstr("outside the scanned source folder"));
  }
  EXPECT_TRUE(fs::is_empty(root / "Sub"));
}

}  // namespace
