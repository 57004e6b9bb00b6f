// File analysis on POSIX: the size checks before any read (under a user that
// may not read the file), paths through symbolic links, FIFOs and devices in a
// style's place, and names ending in a dot.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/style_builder.h"
#include "local_style_library/style_analysis.h"
#include "local_style_library/vocabulary.h"
#include "style_analysis_fixture.h"
#include "support/deadline.h"
#include "support/temp_folder.h"
#include "support/unprivileged.h"

namespace local_style_library {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using ::testing::ThrowsMessage;

using namespace style_analysis_fixture;

TEST(AnalyzeStyleFile, ChecksBothSizeLimitsBeforeReadingTheContent) {
  if (const std::string& why = fixtures::unprivileged_user_refusal(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const fixtures::TempFolder folder("analysis_limits");
  fixtures::make_readable_to_all(folder.path());
  struct Case {
    const char* name;
    std::uintmax_t size;
    const char* expected;
  };
  // The files' content cannot be read by the unprivileged user: a size that is
  // refused without a permission error was refused without a read.
  const Case cases[] = {
      {"13 bytes: too small", 13, "rejected: bestand is te klein"},
      {"14 bytes: read", 14, "file system: Permission denied"},
      {"64 MiB: read", MAX_STYLE_BYTES, "file system: Permission denied"},
      {"64 MiB and one byte: too large", MAX_STYLE_BYTES + 1,
       "rejected: bestand is groter dan de veilige scanlimiet"},
      {"empty file", 0, "rejected: bestand is te klein"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = folder / (std::to_string(c.size) + ".sty");
    fixtures::write_file(path, SMALLEST);
    fs::resize_file(path, c.size);  // sparse beyond the first bytes
    fs::permissions(path, fs::perms::none);
    EXPECT_EQ(fixtures::run_unprivileged([&] { return outcome(path); }), c.expected);
  }
}

TEST(AnalyzeStyleFile, ResolvesPathAndScanRoot) {
  const fixtures::TempFolder folder("analysis_paths");
  const fs::path base = fs::canonical(folder.path());
  fixtures::write_file(base / "m/a/x.sty", SMALLEST);
  fs::create_symlink(base / "m/a", base / "link");
  fs::create_symlink(base / "m/a/x.sty", base / "m/shortcut.sty");
  struct Case {
    const char* name;
    fs::path path;
    std::optional<fs::path> scan_root;
    fs::path expected_path;
    fs::path expected_root;
    const char* expected_filename;
  };
  const Case cases[] = {
      {"no scan root: the file's folder", base / "m/a/x.sty", std::nullopt, base / "m/a/x.sty",
       base / "m/a", "x.sty"},
      {"scan root given", base / "m/a/x.sty", base / "m", base / "m/a/x.sty", base / "m", "x.sty"},
      {"empty scan root: the file's folder", base / "m/a/x.sty", fs::path(), base / "m/a/x.sty",
       base / "m/a", "x.sty"},
      {"dot components", base / "m/./a/../a/x.sty", base / "m/a/..", base / "m/a/x.sty", base / "m",
       "x.sty"},
      {"through a folder link", base / "link/x.sty", base / "link", base / "m/a/x.sty",
       base / "m/a", "x.sty"},
      {"a link to the file keeps its own name", base / "m/shortcut.sty", std::nullopt,
       base / "m/a/x.sty", base / "m", "shortcut.sty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Record record = analyze_style_file(c.path, c.scan_root);
    EXPECT_EQ(record.text_or(key::PATH), text(c.expected_path));
    EXPECT_EQ(record.text_or(key::SCAN_ROOT), text(c.expected_root));
    EXPECT_EQ(record.text_or(key::FILENAME), c.expected_filename);
  }
}

// A host that scans again after a link in the root's path was pointed at
// another folder gets the new folder: nothing of the last call is kept.
TEST(AnalyzeStyleFile, ResolvesTheRootAnewAfterItsLinkMoved) {
  const fixtures::TempFolder folder("analysis_moved_link");
  const fs::path base = fs::canonical(folder.path());
  fixtures::write_file(base / "one/x.sty", SMALLEST);
  fixtures::write_file(base / "two/x.sty", SMALLEST);
  fs::create_symlink(base / "one", base / "Styles");
  for (const std::optional<fs::path>& scan_root :
       {std::optional<fs::path>(base / "Styles"), std::optional<fs::path>()}) {
    SCOPED_TRACE(scan_root ? "scan root given" : "no scan root");
    fs::remove(base / "Styles");
    fs::create_symlink(base / "one", base / "Styles");
    EXPECT_EQ(analyze_style_file(base / "Styles/x.sty", scan_root).text_or(key::SCAN_ROOT),
              text(base / "one"));
    fs::remove(base / "Styles");
    fs::create_symlink(base / "two", base / "Styles");
    const Record record = analyze_style_file(base / "Styles/x.sty", scan_root);
    EXPECT_EQ(record.text_or(key::SCAN_ROOT), text(base / "two"));
    EXPECT_EQ(record.text_or(key::PATH), text(base / "two/x.sty"));
  }
}
TEST(AnalyzeStyleFile, AnythingButARegularFileIsRefusedWithoutWaiting) {
  const fixtures::TempFolder folder("analysis_special");
  ASSERT_EQ(::mkfifo((folder / "Pipe.sty").c_str(), 0644), 0);
  fs::create_symlink("/dev/null", folder / "Device.sty");
  fs::create_symlink(folder / "Pipe.sty", folder / "Link to pipe.sty");
  for (const char* name : {"Pipe.sty", "Device.sty", "Link to pipe.sty"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(fixtures::run_with_deadline(std::chrono::seconds(10),
                                          [&] { return outcome(folder / name); }),
              "rejected: geen gewoon bestand");
  }
}

// A style file that another process keeps swapping for a FIFO: whenever the
// swap falls between the status read and the open, an open that waited for a
// writer would block for ever. Every analysis must end, with a record or a
// refusal.
TEST(AnalyzeStyleFile, FifoThatTakesTheFilesPlaceDuringTheAnalysisNeverBlocks) {
  const fixtures::TempFolder folder("analysis_fifo_race");
  fixtures::write_file(folder / "real.sty", fixtures::complete_style());
  const std::string text = fixtures::run_with_deadline(std::chrono::seconds(30), [&] {
    const fs::path target = folder / "Swapped.sty";
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
      const fs::path file = folder / "next_file";
      const fs::path pipe = folder / "next_pipe";
      while (!stop) {
        ::link((folder / "real.sty").c_str(), file.c_str());
        ::rename(file.c_str(), target.c_str());
        ::mkfifo(pipe.c_str(), 0644);
        ::rename(pipe.c_str(), target.c_str());
      }
    });
    int records = 0, refusals = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < until) {
      const std::string seen = outcome(target);
      if (seen.starts_with("record")) ++records;
      if (seen == "rejected: geen gewoon bestand") ++refusals;
    }
    stop = true;
    swapper.join();
    return std::string(records > 0 && refusals > 0 ? "both seen" : "one kind only");
  });
  EXPECT_EQ(text, "both seen");
}

TEST(AnalyzeStyleFile, ABrokenLinkPassesTheFileSystemErrorThrough) {
  const fixtures::TempFolder folder("analysis_broken_link");
  fs::create_symlink(folder / "gone.sty", folder / "broken.sty");
  EXPECT_EQ(outcome(folder / "broken.sty"), "file system: No such file or directory");
}

// Windows drops a dot at the end of a file name; POSIX keeps it.
TEST(AnalyzeStyleFile, ANameEndingInADotIsItsOwnName) {
  const fixtures::TempFolder folder("analysis_dot_name");
  fixtures::write_file(folder / "groove.", SMALLEST);
  const Record record = analyze_style_file(folder / "groove.");
  EXPECT_EQ(record.text_or(key::FILENAME), "groove.");
  EXPECT_EQ(record.text_or(key::NAME), "groove.");
}

}  // namespace
}  // namespace local_style_library
