// pelmora-scan on Windows as a player's files meet it: arguments as UTF-16
// (names in any script reach the program whatever the code page), UTF-8 on
// standard output, CR LF on both streams, nothing on standard error without a
// console, and paths past 260 characters scanned, reported and copied.
#define WIN32_LEAN_AND_MEAN
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/style_builder.h"
#include "local_style_library/json_text.h"
#include "local_style_library/long_paths.h"
#include "support/files.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
namespace lsl = local_style_library;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

fixtures::ProcessResult run(const std::vector<std::string>& args) {
  return fixtures::run_process(PELMORA_SCAN_BINARY, args);
}

fs::path utf8_path(const std::string& text) {
  // Building the path from char8_t text makes it read as UTF-8. From plain char, Windows would
  // read the bytes in the active code page and garble names outside it.
  return fs::path(std::u8string(text.begin(), text.end()));
}

std::string utf8_text(const fs::path& path) {
  // The way back has the same need: path::string() would convert to the code page, which can't
  // hold all of these names.
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// A name in each script a player's collection may hold.
const char* const NAMES[] = {
    "\xD0\x9F\xD0\xBE\xD0\xBF \xD0\xB1\xD0\xB0\xD0\xBB\xD0\xBB\xD0\xB0\xD0\xB4\xD0\xB0",  // Поп
                                                                                          // баллада
    "\xCE\xA3\xCF\x85\xCF\x81\xCF\x84\xCE\xAC\xCE\xBA\xCE\xB9",                   // Συρτάκι
    "\xE6\xBC\x94\xE6\xAD\x8C \xE3\x82\xB9\xE3\x82\xBF\xE3\x82\xA4\xE3\x83\xAB",  // 演歌 スタイル
    "\xC4\xB0stanbul \xC4\xB1s\xC4\xB1k",      // İstanbul ışık
    "Party \xF0\x9F\x8E\xB9\xF0\x9F\x8E\xB7",  // Party 🎹🎷
};

TEST(WindowsCommandLine, NamesInEveryScriptScanReportAndCopy) {
  const fixtures::TempFolder folder("cli_unicode");
  const fs::path root = folder / "Styles";
  std::vector<std::string> files;
  for (const char* name : NAMES) {
    const fs::path file = root / utf8_path(name) / utf8_path(std::string(name) + ".sty");
    fixtures::StyleOptions options;
    // The seed is taken before the file joins the list, so the five files get seeds 1 to 5, one
    // each.
    options.note_seed = static_cast<int>(files.size()) + 1;
    fixtures::write_file(file, fixtures::make_style(options));
    // canonical needs a file that exists, so it follows the write. The report's paths are compared
    // with this resolved form.
    files.push_back(utf8_text(fs::canonical(file)));
  }
  // The name with emoji tests the report's own path as an argument. Its characters need surrogate
  // pairs in UTF-16: U+1F3B9 travels as D83C DFB9.
  const fs::path report = folder / utf8_path(std::string(NAMES[4]) + ".json");
  const fixtures::ProcessResult scanned =
      run({"scan", utf8_text(root), "--json", utf8_text(report), "--language", "en"});
  EXPECT_EQ(scanned.status, 0) << scanned.err;
  EXPECT_THAT(scanned.err, IsEmpty());
  EXPECT_THAT(scanned.out, HasSubstr("Found: 5"));

  const lsl::Value json = lsl::parse_json(fixtures::read_file(report));
  std::vector<std::string> reported;
  for (const lsl::Value& row : json.find("results")->as_list())
    reported.emplace_back(row.text_or("path"));
  // The test fixes which paths are reported, not their order, so both lists are sorted by their
  // bytes before they are compared.
  std::sort(reported.begin(), reported.end());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(reported, files);

  const fs::path destination = folder / utf8_path(NAMES[3]);
  fs::create_directories(destination);
  const fixtures::ProcessResult cleaned =
      run({"clean", utf8_text(root), utf8_text(destination), "--mode", "complete_limited"});
  EXPECT_EQ(cleaned.status, 0) << cleaned.err;
  // The library's folder name is chosen by clean, so it is found by listing the destination, which
  // was empty before. The assertion on one entry guards the use of libraries[0] below.
  std::vector<fs::path> libraries{fs::directory_iterator(destination), fs::directory_iterator()};
  ASSERT_EQ(libraries.size(), 1u);
  for (const char* name : NAMES) {
    SCOPED_TRACE(name);
    // The library keeps the folders of the source, so each style lies in a folder of its own name,
    // as it did below `root`.
    EXPECT_TRUE(fs::exists(libraries[0] / utf8_path(name) / utf8_path(std::string(name) + ".sty")));
  }
}

TEST(WindowsCommandLine, WritesUtf8ToAPipeAndNoProgressWithoutAConsole) {
  const fixtures::TempFolder folder("cli_utf8");
  fixtures::write_file(folder / "a.sty", fixtures::complete_style());
  fixtures::write_file(folder / "copy" / "a.sty", fixtures::complete_style());
  const fixtures::ProcessResult scanned = run({"scan", utf8_text(folder.path())});
  EXPECT_EQ(scanned.status, 0);
  // The summary lines end in CR LF, as Windows text does; the bytes are UTF-8.
  EXPECT_THAT(scanned.out, HasSubstr("Dubbele kopie\xC3\xABn: 1\r\n"));
  EXPECT_THAT(scanned.err, IsEmpty());
  const fixtures::ProcessResult version = run({"--version"});
  EXPECT_THAT(version.out, HasSubstr(" \xE2\x80\x94 "));
}

// Every line on either stream ends in CR LF, and a report on standard output
// has the bytes of its file: no CR CR LF, no line feed alone.
TEST(WindowsCommandLine, EndsLinesWithCrLfOnBothStreams) {
  const fixtures::TempFolder folder("cli_crlf");
  fixtures::write_file(folder / "Styles" / "a.sty", fixtures::complete_style());
  fixtures::write_file(folder / "Styles" / "b.sty", fixtures::text_bytes("no style"));
  const std::string styles = utf8_text(folder / "Styles");
  const std::string csv = utf8_text(folder / "report.csv");
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"the counts and a list", {"scan", styles, "--list", "all"}},
      {"a JSON report on standard output, the counts on standard error",
       {"scan", styles, "--json", "-"}},
      {"a CSV report on standard output", {"scan", styles, "--csv", "-"}},
      {"a usage error", {"scan", styles, "--bogus"}},
      {"help", {"clean", "--help"}},
      {"index JSON and its notice", {"index", "summary", "--index", utf8_text(folder / "no.json")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fixtures::ProcessResult result = run(c.args);
    for (const std::string* stream : {&result.out, &result.err}) {
      EXPECT_EQ(stream->find("\r\r"), std::string::npos);
      for (std::size_t at = stream->find('\n'); at != std::string::npos;
           at = stream->find('\n', at + 1))
        EXPECT_TRUE(at > 0 && (*stream)[at - 1] == '\r') << *stream;
    }
    EXPECT_FALSE(result.out.empty() && result.err.empty());
  }
  // The CSV on standard output is the CSV written to a file.
  const fixtures::ProcessResult to_file = run({"scan", styles, "--csv", csv});
  ASSERT_EQ(to_file.status, 0);
  EXPECT_EQ(run({"scan", styles, "--csv", "-"}).out, fixtures::read_file(folder / "report.csv"));
}

// A chain of folders below `root` whose full path passes `length`
// characters, made through the extended-length form.
fs::path deep_folder(const fs::path& root, std::size_t length) {
  fs::path folder = root;
  // Each round adds a separator and a name of 36 characters. From a root of 80 characters, six
  // rounds give 80 + 6 * 37 = 302, the first length that is not below 300.
  for (int i = 0; folder.native().size() < length; ++i) {
    folder /= "Een heel lange mapnaam voor styles " + std::to_string(i);
    // CreateDirectoryW makes one level at a time, so `root` must exist and the folders are made
    // from the top down. The extended form serves the call alone; `folder` stays an ordinary path,
    // which the test can compare with the report.
    const fs::path call = lsl::platform_call_path(folder);
    ::CreateDirectoryW(call.c_str(), nullptr);
  }
  return folder;
}

void write_long(const fs::path& file, const fixtures::Bytes& bytes) {
  const fs::path call = lsl::platform_call_path(file);
  // A plain path of this length could be refused by the system, so the file is opened through the
  // extended form. CREATE_ALWAYS empties a file that is already there.
  HANDLE handle = ::CreateFileW(call.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  ::CloseHandle(handle);
}

// Tells whether the path can be found, for a folder as well as for a file, and for short paths as
// well as long ones.
bool exists_long(const fs::path& file) {
  const fs::path call = lsl::platform_call_path(file);
  return ::GetFileAttributesW(call.c_str()) != INVALID_FILE_ATTRIBUTES;
}

TEST(WindowsCommandLine, PathsPastTwoHundredSixtyCharactersScanReportAndCopy) {
  const fixtures::TempFolder folder("cli_long");
  const fs::path root = folder / "Styles";
  fs::create_directories(root);
  const fs::path deep = deep_folder(root, 300);
  write_long(deep / "Lang.sty", fixtures::complete_style());
  // The same content as Lang.sty, yet both are counted: with Kort.sty the scan finds 3 files.
  write_long(deep / "Kopie.sty", fixtures::complete_style());
  fixtures::write_file(root / "Kort.sty", fixtures::limited_style());
  // Checks the premise of the test: without a path this long, the rest would pass and prove
  // nothing about long paths.
  ASSERT_GT((deep / "Lang.sty").native().size(), 300u);

  const fs::path report = folder / "report.json";
  const fixtures::ProcessResult scanned =
      run({"scan", root.string(), "--json", report.string(), "--language", "en"});
  EXPECT_EQ(scanned.status, 0) << scanned.err;
  EXPECT_THAT(scanned.out, HasSubstr("Found: 3"));
  EXPECT_THAT(scanned.out, HasSubstr("Readable: 3"));
  const lsl::Value json = lsl::parse_json(fixtures::read_file(report));
  std::vector<std::string> paths;
  for (const lsl::Value& row : json.find("results")->as_list())
    paths.emplace_back(row.text_or("path"));
  // The report names the files as the user knows them, without "\\?\".
  EXPECT_THAT(paths, ::testing::Contains((deep / "Lang.sty").string()));
  for (const std::string& path : paths) EXPECT_FALSE(path.starts_with("\\\\?\\")) << path;

  const fs::path destination = folder / "Out";
  fs::create_directories(destination);
  const fixtures::ProcessResult cleaned =
      run({"clean", root.string(), destination.string(), "--mode", "complete_limited"});
  EXPECT_EQ(cleaned.status, 0) << cleaned.err;
  std::vector<fs::path> libraries{fs::directory_iterator(destination), fs::directory_iterator()};
  ASSERT_EQ(libraries.size(), 1u);
  // The chain of folders below `root` comes back in the library. "Out" is three characters shorter
  // than "Styles", but the library's own folder name is added, so the copy lies past 260
  // characters too and needs exists_long.
  const fs::path relative = fs::relative(deep, root);
  EXPECT_TRUE(exists_long(libraries[0] / relative / "Lang.sty"));
  EXPECT_TRUE(exists_long(libraries[0] / "Kort.sty"));
}

}  // namespace
