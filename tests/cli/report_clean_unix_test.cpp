// pelmora-scan on POSIX: report paths reached through a symbolic link, the
// scan of one large variant group under prlimit, and the copy progress on a
// pseudo-terminal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "app/logic/report.h"
#include "app/logic/scan_job.h"
#include "fixtures/style_builder.h"
#include "local_style_library/json_text.h"
#include "local_style_library/vocabulary.h"
#include "report_clean_fixture.h"
#include "support/files.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "support/terminal.h"

namespace {

namespace key = app_logic::key;

namespace fs = std::filesystem;
using local_style_library::List;
using local_style_library::Record;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class PosixCliTest : public cli_tests::ReportCleanFixture {};

// Every report path is checked before the scan: one inside the scanned
// folder, however named, or over a style file anywhere, refuses the whole
// command with exit status 1, and nothing is scanned or written.
TEST_F(PosixCliTest, ReportInsideTheScannedFolderOrOverAStyleIsRefusedBeforeTheScan) {
  fixtures::write_file(base_ / "Elsewhere" / "Other.sty", fixtures::complete_style());
  fs::create_directory_symlink(root_, base_ / "Into");
  fs::create_symlink(root_ / "Latin" / "new.json", base_ / "Dangling.json");
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string refused;
  };
  const Case cases[] = {
      {"json in the folder",
       {"--json", (root_ / "report.json").string()},
       (root_ / "report.json").string()},
      {"csv in a sub-folder, json fine",
       {"--json", (base_ / "ok.json").string(), "--csv", (root_ / "Latin" / "r.csv").string()},
       (root_ / "Latin" / "r.csv").string()},
      {"over a style in the folder",
       {"--csv", (root_ / "Complete.sty").string()},
       (root_ / "Complete.sty").string()},
      {"over a style elsewhere",
       {"--json", (base_ / "Elsewhere" / "Other.sty").string()},
       (base_ / "Elsewhere" / "Other.sty").string()},
      {"through a link into the folder",
       {"--json", (base_ / "Into" / "r.json").string()},
       (base_ / "Into" / "r.json").string()},
      {"through a dangling link whose target lies in the folder",
       {"--json", (base_ / "Dangling.json").string()},
       (base_ / "Dangling.json").string()},
      {"through dot-dot",
       {"--csv", (base_ / "Elsewhere" / ".." / "Styles" / "r.csv").string()},
       (base_ / "Elsewhere" / ".." / "Styles" / "r.csv").string()},
  };
  const std::string style_before = fixtures::read_file(root_ / "Complete.sty");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"scan", root_.string(), "--language", "en"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const fixtures::ProcessResult result = run(args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "pelmora-scan: " + c.refused +
                              ": Choose a place for the report outside the scanned folder, and "
                              "not over a style file.\n");
    EXPECT_FALSE(fs::exists(root_ / "report.json"));
    EXPECT_FALSE(fs::exists(root_ / "Latin" / "r.csv"));
    EXPECT_FALSE(fs::exists(root_ / "r.csv"));
    EXPECT_FALSE(fs::exists(root_ / "Latin" / "new.json"));
    EXPECT_FALSE(fs::exists(base_ / "ok.json"));
    EXPECT_EQ(fixtures::read_file(root_ / "Complete.sty"), style_before);
    EXPECT_EQ(fixtures::read_file(base_ / "Elsewhere" / "Other.sty"), style_before);
  }
  // A report beside the folder, and a new file with a style's extension, are fine.
  const fixtures::ProcessResult fine =
      run({"scan", root_.string(), "--json", (base_ / "r.json").string(), "--csv",
           (base_ / "Elsewhere" / "new.sty").string()});
  EXPECT_EQ(fine.status, 0) << fine.err;
}

// 700 styles that all share one musical fingerprint: every report row lists
// the 699 others, so the reports grow with the square of the group, while the
// scan, held to 64 MB of data, must not.
TEST_F(PosixCliTest, OneLargeGroupOfVariantsScansWithBothReportsInBoundedMemory) {
#ifdef PELMORA_SANITIZED
  GTEST_SKIP() << "the sanitizer runtime reserves more memory than the limit allows";
#endif
  constexpr int FILES = 700;
  const fs::path group = base_ / "Group";
  for (int n = 0; n < FILES; ++n) {
    // The smallest style, no tracks, and four bytes of its own after it.
    const std::string bytes =
        std::string("MThd\0\0\0\6\0\0\0\0\0\x60", 14) + std::to_string(1000 + n);
    fixtures::write_file(group / ("Variant " + std::to_string(n) + ".sty"),
                         fixtures::text_bytes(bytes));
  }
  const fs::path json = base_ / "group.json";
  const fs::path csv = base_ / "group.csv";
  const fixtures::ProcessResult result = fixtures::run_process(
      "/usr/bin/prlimit", {"--data=67108864", "--", PELMORA_SCAN_BINARY, "scan", group.string(),
                           "--jobs", "1", "--json", json.string(), "--csv", csv.string()});
  ASSERT_EQ(result.status, 0) << result.err;
  const local_style_library::Value report =
      local_style_library::parse_json(fixtures::read_file(json));
  const List& rows = report.find(key::RESULTS)->as_list();
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(FILES));
  EXPECT_EQ(rows[0].find(key::VARIANT_PATHS)->as_list().size(),
            static_cast<std::size_t>(FILES - 1));
  EXPECT_EQ(rows[0].int_or(key::VARIANT_COUNT), FILES - 1);
  const std::string table = fixtures::read_file(csv);
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), FILES + 1);
}

TEST_F(PosixCliTest, CleanDrawsTheCopyProgressWhileStandardErrorIsATerminal) {
  const fixtures::ProcessResult terminal = fixtures::run_on_terminal(
      PELMORA_SCAN_BINARY, {"clean", root_.string(), base_.string(), "--language", "en"}, 80);
  EXPECT_EQ(terminal.status, 0) << terminal.out;
  EXPECT_THAT(terminal.out, HasSubstr("\r\033[K[------------------------------] "
                                      "Creating clean library: 0/2"));
  EXPECT_THAT(terminal.out, HasSubstr("\r\033[K[##############################] "
                                      "Creating clean library: 2/2"));
  // The line is wiped before the result is printed on standard output.
  EXPECT_THAT(terminal.out, HasSubstr("\r\033[KClean library ready: 2 styles copied"));
}

}  // namespace
