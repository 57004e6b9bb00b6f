// The options of pelmora-scan for scripts, run as a process: one-letter
// options, --quiet, --list with --status-key and --null, clean --dry-run and
// --json, and --language for index and analyze.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/logic/fixed_texts.h"
#include "fixtures/style_builder.h"
#include "local_style_library/json_text.h"
#include "report_clean_fixture.h"
#include "support/files.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
namespace key = app_logic::key;
using fixtures::platform_lines;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class ScriptOptions : public cli_tests::ReportCleanFixture {
 protected:
  std::vector<std::string> scan_args(std::vector<std::string> options) const {
    std::vector<std::string> args = {"scan", root_.string(), "--language", "en"};
    args.insert(args.end(), options.begin(), options.end());
    return args;
  }
  std::string complete() const { return (root_ / "Complete.sty").string(); }
  std::string limited() const { return (root_ / "Latin" / "Limited.sty").string(); }
  std::string broken() const { return (root_ / "Broken.sty").string(); }
};

constexpr std::string_view COUNTS =
    "Found: 3\nReadable: 2\nComplete: 1\nLimited: 1\nDamaged/unusable: 1\n"
    "Duplicate copies: 0\nVariant groups: 0\nRecommended unique styles: 2\n";

TEST_F(ScriptOptions, ShortOptionsAndQuietLeaveOnlyWhatWasAskedFor) {
  const std::string bad_row =
      "Damaged/unusable\t" + broken() + "\tgeen geldig Yamaha/MIDI-stylebestand\n";
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string out;
    int status;
  };
  const Case cases[] = {
      {"-j N is --jobs N", {"-j", "2"}, std::string(COUNTS), 0},
      {"-jN too", {"-j2", "--no-progress"}, std::string(COUNTS), 0},
      {"quiet prints no counts", {"-q"}, "", 0},
      {"quiet keeps the list", {"--quiet", "--list", "bad"}, bad_row, 0},
      {"quiet with --fail-on tells by the status alone", {"-q", "--fail-on", "bad"}, "", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fixtures::ProcessResult result = run(scan_args(c.options));
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(result.out, platform_lines(c.out));
    EXPECT_THAT(result.err, IsEmpty());
  }
}

TEST_F(ScriptOptions, UnknownOrMisusedShortOptionsAreUsageErrors) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string err;
  };
  const std::string hint = "Try 'pelmora-scan scan --help' for more information.\n";
  const Case cases[] = {
      {"an unknown letter", {"-x"}, "pelmora-scan scan: unknown option: -x\n" + hint},
      {"a flag with a value", {"-q1"}, "pelmora-scan scan: unknown option: -q1\n" + hint},
      {"-0 without --list", {"-0"}, "pelmora-scan scan: --null needs --list KIND\n" + hint},
      {"--status-key without --list",
       {"--status-key"},
       "pelmora-scan scan: --status-key needs --list KIND\n" + hint},
      {"-j without a number", {"-j"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fixtures::ProcessResult result = run(scan_args(c.args));
    EXPECT_EQ(result.status, 2);
    EXPECT_THAT(result.out, IsEmpty());
    if (!c.err.empty()) {
      EXPECT_EQ(result.err, platform_lines(c.err));
    }
  }
  // verify takes no --jobs, so no -j either.
  const fixtures::ProcessResult verify = run({"verify", root_.string(), "-j", "2"});
  EXPECT_EQ(verify.status, 2);
}

TEST_F(ScriptOptions, ListRowsEndWithAStableKeyAndNulsOnRequest) {
  // German rows keep the keys that scripts test.
  const fixtures::ProcessResult german =
      run(scan_args({"--list", "all", "--status-key", "--language", "de"}));
  EXPECT_EQ(german.status, 0);
  EXPECT_THAT(german.out, HasSubstr("\t" + complete() + "\t\tcomplete" + platform_lines("\n")));
  EXPECT_THAT(german.out, HasSubstr("\t" + limited() + "\t"));
  EXPECT_THAT(german.out, HasSubstr("\tlimited" + platform_lines("\n")));
  EXPECT_THAT(german.out,
              HasSubstr("\t" + broken() + "\tgeen geldig Yamaha/MIDI-stylebestand\tbad" +
                        platform_lines("\n")));

  const fixtures::ProcessResult nul = run(scan_args({"--list", "usable", "--status-key", "-0"}));
  EXPECT_EQ(nul.status, 0);
  EXPECT_EQ(nul.err, platform_lines(COUNTS));
  // Four fields a row, each ended by a NUL, whatever the reason holds.
  ASSERT_FALSE(nul.out.empty());
  EXPECT_EQ(nul.out.back(), '\0');
  std::vector<std::string> fields;
  for (std::size_t start = 0, end; (end = nul.out.find('\0', start)) != std::string::npos;
       start = end + 1)
    fields.push_back(nul.out.substr(start, end - start));
  ASSERT_EQ(fields.size(), 8u) << nul.out;
  EXPECT_EQ(fields[0], "Complete");
  EXPECT_EQ(fields[1], complete());
  EXPECT_EQ(fields[2], "");
  EXPECT_EQ(fields[3], "complete");
  EXPECT_EQ(fields[4], "Limited");
  EXPECT_EQ(fields[5], limited());
  EXPECT_THAT(fields[6], ::testing::Not(IsEmpty()));
  EXPECT_EQ(fields[7], "limited");
}

TEST_F(ScriptOptions, CleanDryRunTellsWhatWouldHappenAndWritesNothing) {
  const fs::path parent = base_ / "Libraries";
  fs::create_directories(parent);
  const fixtures::ProcessResult result = run({"clean", root_.string(), parent.string(), "--mode",
                                              "complete", "--dry-run", "--language", "en"});
  EXPECT_EQ(result.status, 0) << result.err;
  const std::string start = "copy\t" + complete() + "\nexclude\t" + limited() +
                            "\tbeperkt - gebruiker koos alleen volledig\nexclude\t" + broken() +
                            "\tbeschadigd/onbruikbaar\nWould copy 1 styles into " +
                            (parent / "Pelmora_Clean_Library_Complete_").string();
  EXPECT_EQ(result.out.substr(0, platform_lines(start).size()), platform_lines(start));
  EXPECT_THAT(result.out, HasSubstr("; 2 left out. Nothing was copied or written."));
  EXPECT_TRUE(fs::is_empty(parent));

  const fixtures::ProcessResult both =
      run({"clean", root_.string(), parent.string(), "--dry-run", "--json", "-"});
  EXPECT_EQ(both.status, 2);
  EXPECT_TRUE(fs::is_empty(parent));
}

TEST_F(ScriptOptions, CleanJsonGivesTheLibraryAndTheCounts) {
  const fs::path parent = base_ / "Libraries";
  fs::create_directories(parent);
  const fixtures::ProcessResult result =
      run({"clean", root_.string(), parent.string(), "--json", "-", "--language", "en"});
  ASSERT_EQ(result.status, 0) << result.err;
  const local_style_library::Value json = local_style_library::parse_json(result.out);
  std::vector<std::string> keys;
  for (const auto& member : json.as_object()) keys.emplace_back(member.key.text());
  EXPECT_EQ(keys, (std::vector<std::string>{"library", "copied", "copy_failures", "excluded",
                                            "stopped"}));
  EXPECT_TRUE(fs::is_directory(json.text_or(key::LIBRARY)));
  EXPECT_EQ(fs::path(json.text_or(key::LIBRARY)).parent_path(), parent);
  EXPECT_EQ(json.int_or(key::COPIED), 2);
  EXPECT_EQ(json.int_or(key::COPY_FAILURES), 0);
  EXPECT_EQ(json.int_or(key::EXCLUDED), 1);
  EXPECT_FALSE(json.find(key::STOPPED)->as_bool());
  EXPECT_EQ(result.out.back(), '\n');
  // The words for people go to standard error, the JSON has standard output.
  EXPECT_THAT(result.err, HasSubstr("Clean library ready: 2 styles copied, 0 copy errors."));

  // A file: written whole, said so; quiet says nothing; never inside FOLDER.
  const fs::path json_file = base_ / "result.json";
  const fixtures::ProcessResult to_file =
      run({"clean", root_.string(), parent.string(), "--json", json_file.string(), "-q"});
  EXPECT_EQ(to_file.status, 0) << to_file.err;
  EXPECT_THAT(to_file.out, IsEmpty());
  EXPECT_THAT(to_file.err, IsEmpty());
  EXPECT_EQ(local_style_library::parse_json(fixtures::read_file(json_file)).int_or(key::COPIED), 2);
  const fixtures::ProcessResult inside =
      run({"clean", root_.string(), parent.string(), "--json", (root_ / "r.json").string()});
  EXPECT_EQ(inside.status, 1);
  EXPECT_FALSE(fs::exists(root_ / "r.json"));
}

TEST(IndexAndAnalyzeLanguage, MessagesFollowTheChosenLanguage) {
  const fixtures::TempFolder folder("cli_index_language");
  const std::string missing = (folder / "typo.json").string();
  fixtures::write_file(folder / "bad.json", fixtures::text_bytes("{\"styles\": ["));
  const std::string bad = (folder / "bad.json").string();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"English by default, as before",
       {"index", "summary"},
       2,
       "pelmora-scan index: the option '--index FILE' is required\n"
       "Try 'pelmora-scan index --help' for more information.\n"},
      {"German",
       {"index", "summary", "--language", "de"},
       2,
       "pelmora-scan index: die Option '--index FILE' ist n\u00f6tig\n"
       "Mehr dazu mit 'pelmora-scan index --help'.\n"},
      {"a missing index is said to be missing",
       {"index", "searchable", "--index", missing, "--language=en"},
       0,
       "pelmora-scan index: the index file does not exist, so the index is empty: " + missing +
           "\n"},
      {"quiet says nothing of it", {"index", "summary", "--index", missing, "-q"}, 0, ""},
      {"an unreadable index in the chosen language",
       {"index", "summary", "--index", bad, "--language", "en"},
       1,
       "pelmora-scan index: this file is not a readable style index: " + bad + "\n"},
      {"an unknown language", {"index", "summary", "--language", "xx"}, 2, ""},
      {"analyze in Italian",
       {"analyze", "--language", "it"},
       2,
       "pelmora-scan analyze: manca FILE\n"
       "Prova 'pelmora-scan analyze --help' per maggiori informazioni.\n"},
      {"analyze's old English",
       {"analyze", "--bogus"},
       2,
       "pelmora-scan analyze: unknown option '--bogus'\n"
       "Try 'pelmora-scan analyze --help' for more information.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fixtures::ProcessResult result = fixtures::run_process(PELMORA_SCAN_BINARY, c.args);
    EXPECT_EQ(result.status, c.status);
    if (c.status != 2 || !c.err.empty()) {
      EXPECT_EQ(result.err, platform_lines(c.err));
    }
  }
}

}  // namespace
