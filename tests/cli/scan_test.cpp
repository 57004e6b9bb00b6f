// pelmora-scan scan as a process: the summary counts in each language, exit
// statuses, usage errors, and the live progress line on a terminal only.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/style_builder.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

fixtures::ProcessResult scan(const std::vector<std::string>& args) {
  std::vector<std::string> full = {"scan"};
  full.insert(full.end(), args.begin(), args.end());
  return fixtures::run_process(PELMORA_SCAN_BINARY, full);
}

// A complete style, its exact copy, a limited style, a variant of the complete
// one and a file that fails.
void write_tree(const fs::path& root) {
  fixtures::write_file(root / "Pop.sty", fixtures::complete_style());
  fixtures::write_file(root / "backup" / "Pop.sty", fixtures::complete_style());
  fixtures::write_file(root / "Limited.prs", fixtures::limited_style());
  fixtures::StyleOptions faster;
  faster.tempo_us = 400000;
  fixtures::write_file(root / "Faster.sty", fixtures::make_style(faster));
  fixtures::write_file(root / "broken.sty", fixtures::text_bytes("not a style file"));
}

TEST(ScanCommand, PrintsTheEightCountsInTheChosenLanguage) {
  const fixtures::TempFolder tree("cli_scan");
  write_tree(tree.path());
  struct Case {
    const char* name;
    std::vector<std::string> options;
    const char* out;
  };
  const Case cases[] = {
      {"Dutch by default",
       {},
       "Gevonden: 5\nLeesbaar: 4\nVolledig: 3\nBeperkt: 1\nBeschadigd/onbruikbaar: 1\n"
       "Dubbele kopieën: 1\nVariantgroepen: 1\nAanbevolen unieke styles: 3\n"},
      {"English on one thread",
       {"--language", "en", "--jobs", "1"},
       "Found: 5\nReadable: 4\nComplete: 3\nLimited: 1\nDamaged/unusable: 1\n"
       "Duplicate copies: 1\nVariant groups: 1\nRecommended unique styles: 3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {tree.path().string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const fixtures::ProcessResult result = scan(args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, c.out);
    // Standard error is no terminal here: no progress is drawn.
    EXPECT_THAT(result.err, IsEmpty());
  }
}

TEST(ScanCommand, DamagedFilesAreResultsNotFailures) {
  const fixtures::TempFolder tree("cli_scan");
  fixtures::write_file(tree / "a.sty", fixtures::text_bytes("tiny"));
  fixtures::write_file(tree / "b.sty", fixtures::text_bytes("nothing like MIDI here"));
  const fixtures::ProcessResult result = scan({tree.path().string(), "--language", "en"});
  EXPECT_EQ(result.status, 0);
  EXPECT_THAT(result.out, StartsWith("Found: 2\nReadable: 0\n"));
  EXPECT_THAT(result.out, HasSubstr("Damaged/unusable: 2\n"));
}

TEST(ScanCommand, AFolderThatIsNotThereFails) {
  const fixtures::TempFolder tree("cli_scan");
  fixtures::write_file(tree / "file.sty", fixtures::complete_style());
  for (const fs::path& folder : {tree / "missing", tree / "file.sty"}) {
    SCOPED_TRACE(folder.string());
    const fixtures::ProcessResult result = scan({folder.string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.out, IsEmpty());
    EXPECT_THAT(result.err, HasSubstr("de gekozen map bestaat niet"));
  }
}

TEST(ScanCommand, RejectsBadArguments) {
  const fixtures::TempFolder tree("cli_scan");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* message;
  };
  const std::string folder = tree.path().string();
  const Case cases[] = {
      {"no folder", {}, "scan needs a FOLDER"},
      {"two folders", {folder, folder}, "only one FOLDER"},
      {"an unknown option", {folder, "--fast"}, "unknown option: --fast"},
      {"an unknown language", {folder, "--language", "xx"}, "unknown language code: xx"},
      {"a language without code", {folder, "--language"}, "--language needs"},
      {"zero jobs", {folder, "--jobs", "0"}, "--jobs needs a whole number"},
      {"jobs that are no number", {folder, "--jobs", "4x"}, "--jobs needs a whole number"},
      {"jobs without number", {folder, "--jobs"}, "--jobs needs a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fixtures::ProcessResult result = scan(c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_THAT(result.out, IsEmpty());
    EXPECT_THAT(result.err, HasSubstr(c.message));
  }
}

TEST(ScanCommand, HelpShowsTheOptions) {
  const fixtures::ProcessResult result = scan({"--help"});
  EXPECT_EQ(result.status, 0);
  EXPECT_THAT(result.out, HasSubstr("pelmora-scan scan FOLDER [--json FILE] [--csv FILE] "
                                    "[--language CODE] [--jobs N]"));
}

}  // namespace
