// pelmora-scan's output that does not arrive and names that a terminal could
// take for commands: a full or closed standard output fails the command with
// a message, a reader that stops early ends it as SIGPIPE does, and names
// with control characters are escaped on a terminal only, never cut at a NUL.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/style_builder.h"
#include "support/files.h"
#include "support/process.h"
#include "support/redirect_unix.h"
#include "support/temp_folder.h"
#include "support/terminal.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

class OutputTest : public ::testing::Test {
 protected:
  OutputTest() : temp_("cli_output"), folder_(temp_ / "Styles"), other_(temp_ / "Other") {
    fixtures::write_file(folder_ / "Pop.sty", fixtures::complete_style());
    fixtures::write_file(folder_ / "Broken.sty", fixtures::text_bytes("no style"));
    fixtures::write_file(other_ / "Pop.sty", fixtures::complete_style());
  }
  std::string path(const char* name) const { return (temp_ / name).string(); }

  const fixtures::TempFolder temp_;
  const fs::path folder_;
  const fs::path other_;
};

TEST_F(OutputTest, FullOrClosedStandardOutputFailsWithAMessage) {
  fixtures::write_file(temp_ / "index.json", fixtures::text_bytes(""));
  const std::string index = "--index=" + path("built.json");
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"scan counts", {"scan", folder_.string(), "--language", "en"}},
      {"scan list", {"scan", folder_.string(), "--list", "all", "--language", "en"}},
      {"scan fail-on", {"scan", folder_.string(), "--fail-on", "bad", "--language", "en"}},
      {"scan report to -", {"scan", folder_.string(), "--json", "-", "--language", "en"}},
      {"compare", {"compare", folder_.string(), "--with", other_.string(), "--language", "en"}},
      {"index scan", {"index", "scan", folder_.string(), index}},
      {"index searchable", {"index", "searchable", index}},
      {"help", {"scan", "--help"}},
  };
  for (const Case& c : cases) {
    for (const std::string target : {"/dev/full", ""}) {
      SCOPED_TRACE(std::string(c.name) +
                   (target.empty() ? " to a closed output" : " to " + target));
      const fixtures::ProcessResult result =
          fixtures::run_with_stdout(PELMORA_SCAN_BINARY, c.args, target);
      EXPECT_EQ(result.status, 1);
      EXPECT_THAT(result.err, HasSubstr("pelmora-scan: the output could not be written: "));
    }
  }
}

TEST_F(OutputTest, ReaderThatStopsEarlyEndsTheProgramQuietly) {
  std::vector<std::string> args = {"analyze"};
  for (int i = 0; i < 200; ++i) args.push_back((folder_ / "Pop.sty").string());
  for (const bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "SIGPIPE ignored" : "SIGPIPE as it comes");
    const fixtures::ProcessResult result =
        fixtures::run_into_short_reader(PELMORA_SCAN_BINARY, args, 1, ignored);
    EXPECT_EQ(result.status, 141);
    EXPECT_EQ(result.err, "");
  }
}

constexpr char HOSTILE[] = "a\x1b[2J\x1b]0;X\x07\\b\xc2\x85.sty";
constexpr char SHOWN[] = "a\\x1b[2J\\x1b]0;X\\x07\\\\b\\xc2\\x85.sty";

TEST_F(OutputTest, ControlCharactersInNamesAreEscapedOnATerminalOnly) {
  fixtures::write_file(folder_ / HOSTILE, fixtures::complete_style());
  const std::vector<std::string> list = {"scan", folder_.string(), "--list", "all"};
  const fixtures::ProcessResult terminal =
      fixtures::run_on_terminal(PELMORA_SCAN_BINARY, list, 200);
  EXPECT_THAT(terminal.out, HasSubstr((folder_ / SHOWN).string()));
  EXPECT_THAT(terminal.out, Not(HasSubstr("\x1b[2J")));
  EXPECT_THAT(terminal.out, Not(HasSubstr("\x1b]0;")));

  const fixtures::ProcessResult compared = fixtures::run_on_terminal(
      PELMORA_SCAN_BINARY, {"compare", folder_.string(), "--with", folder_.string()}, 200);
  EXPECT_THAT(compared.out, HasSubstr(SHOWN));
  EXPECT_THAT(compared.out, Not(HasSubstr("\x1b[2J")));

  for (const fs::path& input : {folder_, folder_ / HOSTILE}) {
    const fixtures::ProcessResult sections =
        fixtures::run_on_terminal(PELMORA_SCAN_BINARY, {"sections", input.string(), "--all"}, 200);
    EXPECT_THAT(sections.out, HasSubstr(SHOWN)) << input;
    EXPECT_THAT(sections.out, Not(HasSubstr("\x1b[2J"))) << input;
  }

  const fixtures::ProcessResult piped = fixtures::run_process(PELMORA_SCAN_BINARY, list);
  EXPECT_THAT(piped.out, HasSubstr((folder_ / HOSTILE).string()));
}

// A NUL inside a name of a manifest cuts nothing after it.
TEST_F(OutputTest, NulInAManifestNameCutsNothing) {
  const fs::path library = temp_ / "Library";
  fs::create_directories(library);
  const std::string destination = library.string();
  fixtures::write_file(
      library / "Pelmora_Clean_Library_Manifest.json",
      fixtures::text_bytes("{\"destination\": \"" + destination +
                           "\", \"copied_styles\": [{\"copied_to\": \"" + destination +
                           "/a\\u0000b.sty\", \"sha256\": \"\"}, {\"copied_to\": \"" + destination +
                           "/c.sty\", \"sha256\": \"\"}]}"));
  const fixtures::ProcessResult piped =
      fixtures::run_process(PELMORA_SCAN_BINARY, {"verify", destination, "--language", "en"});
  EXPECT_EQ(piped.status, 1);
  EXPECT_THAT(piped.out, HasSubstr(std::string("missing\ta\0b.sty\nmissing\tc.sty\n", 27)));
  EXPECT_THAT(piped.out, HasSubstr("2 styles checked: 2 missing"));
  const fixtures::ProcessResult terminal =
      fixtures::run_on_terminal(PELMORA_SCAN_BINARY, {"verify", destination}, 200);
  EXPECT_THAT(terminal.out, HasSubstr("missing\ta\\x00b.sty"));
}

}  // namespace
