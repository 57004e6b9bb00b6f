// pelmora-scan scan --json/--csv and pelmora-scan clean, run as processes:
// standard output, standard error, exit status and the files they write.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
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

namespace {

namespace key = app_logic::key;

namespace fs = std::filesystem;
using local_style_library::List;
using local_style_library::Record;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Adds nothing to the fixture but a suite name of its own. Each test gets a new object and with it
// a fresh folder, so no test sees another's reports or libraries.
class CliTest : public cli_tests::ReportCleanFixture {};

TEST_F(CliTest, ScanWritesBothReportsAsTheWindowDoes) {
  // The folder as given, with a trailing separator, is the report's scan_root;
  // the formats follow the options, not the file names.
  const std::string given = root_.string() + "/";
  const fixtures::ProcessResult result =
      run({"scan", given, "--language", "en", "--json", (base_ / "report.csv").string(), "--csv",
           (base_ / "report.json").string()});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.out, HasSubstr(fixtures::platform_lines(
                              "Report saved: " + (base_ / "report.csv").string() + "\n")));
  EXPECT_THAT(result.out, HasSubstr(fixtures::platform_lines(
                              "Report saved: " + (base_ / "report.json").string() + "\n")));

  List records;
  Record summary;
  app_logic::run_scan(given, [&](app_logic::WorkerMessage message) {
    if (auto* done = std::get_if<app_logic::DoneMessage>(&message)) {
      records = std::move(done->records);
      summary = std::move(done->summary);
    }
  });
  const List rows = app_logic::report_rows(records, "en");
  EXPECT_EQ(fixtures::read_file(base_ / "report.json"), app_logic::csv_report_text(rows));
  const std::string json = fixtures::read_file(base_ / "report.csv");
  const std::regex created_at(
      "\"created_at\": \"(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(\\.\\d{6})?\\+00:00)\"");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(json, match, created_at)) << json;
  EXPECT_EQ(json, app_logic::json_report_text(rows, summary, given, match[1].str(),
                                              local_style_library::platform_line_end()));
  EXPECT_EQ(local_style_library::parse_json(json).text_or(key::SCAN_ROOT), given);
}

// The folder "missing" does not exist and lies outside the scanned one, so it is the saving that
// fails. The text between the fixed start and the path is left open.
TEST_F(CliTest, ReportThatCannotBeWrittenFailsWithTheSaveErrorText) {
  const fixtures::ProcessResult result = run({"scan", root_.string(), "--language", "en", "--csv",
                                              (base_ / "missing" / "r.csv").string()});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, StartsWith("pelmora-scan: Could not save report: "));
  EXPECT_THAT(result.err, HasSubstr((base_ / "missing" / "r.csv").string()));
}

TEST_F(CliTest, CleanBuildsTheLibraryBesideTheScannedFolder) {
  const fixtures::ProcessResult result =
      run({"clean", root_.string(), base_.string(), "--mode", "complete", "--language", "en"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::regex done(
      "Clean library ready: 1 styles copied, 0 copy errors\\.\r?\n\r?\n(.*?)\r?\n");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(result.out, match, done)) << result.out;
  const fs::path library = match[1].str();
  EXPECT_EQ(library.parent_path(), base_);
  EXPECT_THAT(library.filename().string(), StartsWith("Pelmora_Clean_Library_Complete_"));
  EXPECT_EQ(fixtures::read_file(library / "Complete.sty"),
            fixtures::read_file(root_ / "Complete.sty"));
  EXPECT_FALSE(fs::exists(library / "Latin"));
  const Record manifest = local_style_library::parse_json(
      fixtures::read_file(library / "Pelmora_Clean_Library_Manifest.json"));
  EXPECT_EQ(manifest.text_or(key::SELECTION_MODE), "complete");
  EXPECT_EQ(manifest.find(key::EXCLUDED)->as_list().size(), 2u);
}

TEST_F(CliTest, CleanRefusesADestinationInsideTheScannedFolder) {
  const fixtures::ProcessResult result =
      run({"clean", root_.string(), (root_ / "Latin").string(), "--language", "en"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            fixtures::platform_lines(
                "pelmora-scan: Choose a location outside the scanned source folder.\n"));
  EXPECT_EQ(result.out, "");
  // A default-constructed iterator marks the end, so the distance is the number of entries. One
  // means that Latin still holds Limited.sty alone and that no library was begun in it.
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "Latin"), fs::directory_iterator()), 1);
}

TEST_F(CliTest, CleanUsageErrors) {
  struct UsageCase {
    const char* name;
    std::vector<std::string> args;
  };
  const std::string root = root_.string();
  const std::string base = base_.string();
  // Both folders exist, so only the command line can be at fault.
  const UsageCase cases[] = {
      {"no destination", {"clean", root}},
      {"unknown mode", {"clean", root, base, "--mode", "everything"}},
      {"mode without value", {"clean", root, base, "--mode"}},
      {"three folders", {"clean", root, base, base}},
  };
  for (const UsageCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fixtures::ProcessResult result = run(c.args);
    EXPECT_EQ(result.status, 2);
    // Usage errors name the subcommand before the colon, while a clean that is refused when run
    // starts with the program's name alone.
    EXPECT_THAT(result.err, StartsWith("pelmora-scan clean: "));
  }
}

}  // namespace
