// pelmora-scan's reports never land on what a command reads: not over the
// index that compare reads, not inside the other folder it scans, not twice
// on one file; and a comparison or a report is never taken for an index.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/style_builder.h"
#include "local_style_library/paths.h"
#include "report_clean_fixture.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class ReportInputsTest : public cli_tests::ReportCleanFixture {
 protected:
  ReportInputsTest() {
    fixtures::write_file(base_ / "Other" / "Complete.sty", fixtures::complete_style());
    const fixtures::ProcessResult indexed =
        run({"index", "scan", root_.string(), "--index", index_.string()});
    EXPECT_EQ(indexed.status, 0) << indexed.err;
  }
  const fs::path index_ = base_ / "library.json";
};

TEST_F(ReportInputsTest, ReportOverAFileThatIsReadOrInsideAScannedFolderIsRefused) {
  const std::string index_text = fixtures::read_file(index_);
  struct Case {
    const char* name;
    std::string with;
    std::string report;
    const char* text;
  };
  const std::string over_input =
      ": Choose another file for the report: this command reads this file.";
  const std::string inside =
      ": Choose a place for the report outside the scanned folder, and not "
      "over a style file.";
  const Case cases[] = {
      {"over the index compared with", index_.string(), index_.string(), over_input.c_str()},
      {"over the index by another spelling", index_.string(),
       (base_ / "Other" / ".." / "library.json").string(), over_input.c_str()},
      {"inside the other folder", (base_ / "Other").string(),
       (base_ / "Other" / "cmp.json").string(), inside.c_str()},
      {"inside the folder", index_.string(), (root_ / "cmp.json").string(), inside.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fixtures::ProcessResult result =
        run({"compare", root_.string(), "--with", c.with, "--json", c.report, "--language", "en"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_THAT(result.err, testing::StartsWith("pelmora-scan: " + c.report + c.text));
    EXPECT_EQ(fixtures::read_file(index_), index_text);
    EXPECT_FALSE(fs::exists(base_ / "Other" / "cmp.json"));
    EXPECT_FALSE(fs::exists(root_ / "cmp.json"));
  }
}

TEST_F(ReportInputsTest, TwoReportsOnOneFileAreAUsageError) {
  for (const std::string& csv : {(base_ / "r").string(), (base_ / "Other" / ".." / "r").string()}) {
    SCOPED_TRACE(csv);
    const fixtures::ProcessResult result =
        run({"scan", root_.string(), "--json", (base_ / "r").string(), "--csv", csv, "--language",
             "en"});
    EXPECT_EQ(result.status, 2);
    EXPECT_THAT(result.err, HasSubstr("--json and --csv name the same file: " + csv));
    EXPECT_FALSE(fs::exists(base_ / "r"));
  }
}

// A comparison has a `styles` list and so reads as an index; its entries lack
// a `sha256`, which every style record has.
TEST_F(ReportInputsTest, AComparisonIsNeverTakenForAnIndex) {
  const fs::path comparison = base_ / "comparison.json";
  ASSERT_EQ(
      run({"compare", root_.string(), "--with", index_.string(), "--json", comparison.string()})
          .status,
      0);
  const std::string before = fixtures::read_file(comparison);
  const fixtures::ProcessResult compared =
      run({"compare", root_.string(), "--with", comparison.string(), "--language", "en"});
  EXPECT_EQ(compared.status, 1);
  EXPECT_THAT(compared.err, testing::StartsWith("pelmora-scan: this file is not a readable style "
                                                "index: " +
                                                comparison.string()));
  const fixtures::ProcessResult indexed =
      run({"index", "scan", root_.string(), "--index", comparison.string()});
  EXPECT_EQ(indexed.status, 1);
  EXPECT_EQ(indexed.out, "");
  EXPECT_EQ(fixtures::read_file(comparison), before);
}

}  // namespace
