// pelmora-scan as a process: analyze's JSON output, its errors and exit
// statuses, usage errors, help and version.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/style_builder.h"
#include "local_style_library/json_text.h"
#include "local_style_library/vocabulary.h"
#include "support/files.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace {

namespace key = local_style_library::key;
namespace status = local_style_library::status;

namespace fs = std::filesystem;
namespace lsl = local_style_library;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Starts the built program with a list of arguments and judges it only by its output, its error
// text and its exit status. The tests together fix a contract: 0 for success, 1 when a file could
// not be analysed, 2 for a wrong command line. Trouble with a single file is reported inside the
// JSON on standard output, whereas a usage error leaves standard output empty and writes to
// standard error. Files to analyse are created in temporary folders, and the JSON is parsed back
// before its fields are checked.
fixtures::ProcessResult scan(const std::vector<std::string>& args) {
  return fixtures::run_process(PELMORA_SCAN_BINARY, args);
}

// Mixes two good files with a missing and a damaged one, and puts the scan root between the file
// arguments.
TEST(AnalyzeCommand, GivesEveryFileAnElementInOrder) {
  const fixtures::TempFolder folder("cli_analyze");
  fixtures::write_file(folder / "one.sty", fixtures::complete_style());
  // Four bytes are only the tag of a MIDI header chunk, without its length or data.
  fixtures::write_file(folder / "tiny.sty", fixtures::text_bytes("MThd"));
  fixtures::write_file(folder / "sub/two.prs", fixtures::limited_style());
  const std::string missing = (folder / "missing.sty").string();
  const fixtures::ProcessResult result =
      scan({"analyze", (folder / "one.sty").string(), missing, (folder / "tiny.sty").string(),
            "--scan-root", folder.path().string(), (folder / "sub/two.prs").string()});
  // One failure is enough for status 1, yet the files after it are still analysed.
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "");
  const lsl::Value output = lsl::parse_json(result.out);
  ASSERT_TRUE(output.is_list());
  const lsl::List& elements = output.as_list();
  ASSERT_EQ(elements.size(), 4u);
  EXPECT_EQ(elements[0].text_or(key::QUALITY_STATUS), status::COMPLETE);
  // The scan root is printed in resolved form, while the path of a failed file below stays as it
  // was typed.
  EXPECT_EQ(elements[0].text_or(key::SCAN_ROOT), fs::canonical(folder.path()).string());
  // Comparing the whole key list proves that a failed element carries these two keys, in this
  // order, and nothing else.
  EXPECT_EQ(elements[1].as_object().keys(), (std::vector<std::string_view>{"path", "error"}));
  EXPECT_EQ(elements[1].text_or(key::PATH), missing);
  EXPECT_THAT(std::string(elements[1].text_or(key::ERROR_MESSAGE)),
              HasSubstr("No such file or directory"));
  EXPECT_EQ(elements[2].text_or(key::PATH), (folder / "tiny.sty").string());
  EXPECT_EQ(elements[2].text_or(key::ERROR_MESSAGE), "bestand is te klein");
  EXPECT_EQ(elements[3].text_or(key::QUALITY_STATUS), status::LIMITED);
  // This file came after the option and the first one before it: the root applies to both.
  EXPECT_EQ(elements[3].text_or(key::SCAN_ROOT), fs::canonical(folder.path()).string());
  // Parsing would not notice a missing final line end, so the raw text is checked.
  EXPECT_EQ(result.out.back(), '\n');
}

TEST(AnalyzeCommand, ExitsWithZeroWhenEveryFileWasAnalysed) {
  const fixtures::TempFolder folder("cli_analyze_ok");
  // The leading dash makes the name look like an option. It is passed bare from within its folder,
  // as a full path would hide the dash, and the double dash before it ends the options.
  fixtures::write_file(folder / "-dash.sty", fixtures::complete_style());
  const fixtures::ProcessResult result =
      fixtures::run_process(PELMORA_SCAN_BINARY, {"analyze", "--", "-dash.sty"}, folder.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  const lsl::Value output = lsl::parse_json(result.out);
  ASSERT_TRUE(output.is_list());
  ASSERT_EQ(output.as_list().size(), 1u);
  EXPECT_EQ(output.as_list()[0].text_or(key::FILENAME), "-dash.sty");
  // Without a scan root, each file's own folder.
  EXPECT_EQ(output.as_list()[0].text_or(key::SCAN_ROOT), fs::canonical(folder.path()).string());
}

TEST(AnalyzeCommand, RejectsUsageErrorsWithStatusTwo) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* message;
  };
  // Both spellings of the option, with a space and with an equals sign, count towards giving it
  // twice.
  const Case cases[] = {
      {"no command", {}, "pelmora-scan: missing command\n"},
      {"unknown command", {"analyse", "x.sty"}, "pelmora-scan: unknown command 'analyse'\n"},
      {"unknown program option", {"--verbose"}, "pelmora-scan: unknown option '--verbose'\n"},
      {"no file", {"analyze"}, "pelmora-scan analyze: missing FILE\n"},
      {"only a scan root",
       {"analyze", "--scan-root", "/tmp"},
       "pelmora-scan analyze: missing FILE\n"},
      {"scan root without folder",
       {"analyze", "x.sty", "--scan-root"},
       "pelmora-scan analyze: --scan-root needs a folder\n"},
      {"scan root twice",
       {"analyze", "x.sty", "--scan-root", "/a", "--scan-root=/b"},
       "pelmora-scan analyze: --scan-root given more than once\n"},
      {"unknown option", {"analyze", "-x", "x.sty"}, "pelmora-scan analyze: unknown option '-x'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fixtures::ProcessResult result = scan(c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    // The expected text is converted to the platform's line ends before it is compared.
    EXPECT_THAT(result.err, StartsWith(fixtures::platform_lines(c.message)));
    EXPECT_THAT(result.err, HasSubstr("--help"));
  }
}

TEST(AnalyzeCommand, AnswersHelpAndVersionOnStandardOutput) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* starts_with;
    const char* holds;
  };
  const Case cases[] = {
      {"program help", {"--help"}, "Usage: pelmora-scan COMMAND", "pelmora-scan analyze FILE..."},
      {"short program help", {"-h"}, "Usage: pelmora-scan COMMAND", "pelmora-scan scan"},
      {"analyze help",
       {"analyze", "--help"},
       "Usage: pelmora-scan analyze FILE... [--scan-root DIR]",
       "Exit status: 0 when every file was analysed, 1 when any failed, 2 for a"},
      {"analyze help among files", {"analyze", "x.sty", "-h"}, "Usage: pelmora-scan analyze", ""},
      {"version", {"--version"}, "pelmora-scan v0.1.5 — 20260831\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fixtures::ProcessResult result = scan(c.args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_THAT(result.out, AllOf(StartsWith(fixtures::platform_lines(c.starts_with)),
                                  HasSubstr(fixtures::platform_lines(c.holds))));
  }
  EXPECT_EQ(scan({"--version"}).out,
            fixtures::platform_lines(
                "pelmora-scan v0.1.5 — 20260831\n"
                "License GPL-3.0-or-later: GNU GPL version 3 or later, with NO WARRANTY.\n"));
}

}  // namespace
