// The live progress line of pelmora-scan on a pseudo-terminal (scan, verify and
// compare): it fits the terminal's width (asked of the terminal, COLUMNS when
// the terminal tells none, 80 when neither does), shows the count once, is
// redrawn at most about ten times a second and is wiped before anything else
// is printed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/style_builder.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "support/terminal.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

constexpr std::string_view CLEAR = "\r\033[K";

// What each redraw put on the line: the text after each clear, up to the next
// clear, carriage return or line end.
std::vector<std::string> drawn_lines(const std::string& seen) {
  std::vector<std::string> lines;
  for (std::size_t at = seen.find(CLEAR); at != std::string::npos; at = seen.find(CLEAR, at + 1)) {
    const std::size_t start = at + CLEAR.size();
    const std::size_t end = seen.find_first_of("\r\n", start);
    lines.push_back(seen.substr(start, end == std::string::npos ? end : end - start));
  }
  return lines;
}

std::size_t width_of(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::size_t occurrences(std::string_view text, std::string_view part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

void write_styles(const fs::path& folder, int count) {
  for (int i = 0; i < count; ++i) {
    fixtures::StyleOptions options;
    options.note_seed = i + 1;
    fixtures::write_file(folder / ("M\xc3\xbcsik " + std::to_string(100 + i) + ".sty"),
                         fixtures::make_style(options));
  }
}

std::string bar(int filled, int width) {
  return "[" + std::string(filled, '#') + std::string(width - filled, '-') + "] ";
}

TEST(ProgressLine, FitsTheTerminalAndShowsTheCountOnce) {
  const fixtures::TempFolder tree("cli_progress");
  write_styles(tree.path(), 25);
  const std::string processing = "Scanresultaten verwerken en dubbels vergelijken\u2026";
  struct Case {
    const char* name;
    unsigned short columns;
    std::vector<std::string> environment;
    std::size_t width;            // the width the line must fit
    std::string processing_line;  // the line of the last phase, as drawn
  };
  const Case cases[] = {
      {"120 columns: the whole bar", 120, {"COLUMNS"}, 120, bar(30, 30) + processing},
      {"80 columns: a narrower bar", 80, {"COLUMNS"}, 80, bar(28, 28) + processing},
      {"60 columns: the narrowest bar and the text cut",
       60,
       {"COLUMNS"},
       60,
       bar(10, 10) + "Scanresultaten verwerken en dubbels vergelijk\u2026"},
      {"no width told: COLUMNS",
       0,
       {"COLUMNS=60"},
       60,
       bar(10, 10) + "Scanresultaten verwerken en dubbels vergelijk\u2026"},
      {"the terminal before COLUMNS", 120, {"COLUMNS=60"}, 120, bar(30, 30) + processing},
      {"neither: 80", 0, {"COLUMNS"}, 80, bar(28, 28) + processing},
      {"20 columns: no room for a bar", 20, {"COLUMNS"}, 20, "Scanresultaten ver\u2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fixtures::ProcessResult terminal = fixtures::run_on_terminal(
        PELMORA_SCAN_BINARY, {"scan", tree.path().string()}, c.columns, c.environment);
    EXPECT_EQ(terminal.status, 0);
    const std::vector<std::string> lines = drawn_lines(terminal.out);
    ASSERT_GE(lines.size(), 3u) << terminal.out;
    for (const std::string& line : lines) {
      EXPECT_LT(width_of(line), c.width) << line;
      EXPECT_LE(occurrences(line, "/25"), 1u) << line;
    }
    EXPECT_THAT(lines, ::testing::Contains(c.processing_line));
    // The line is wiped before the counts are printed on standard output.
    EXPECT_THAT(terminal.out, HasSubstr(std::string(CLEAR) + "Gevonden: 25\r\n"));
    EXPECT_EQ(lines.back(), "Gevonden: 25");
  }
}

// verify and compare draw the same line: it fits, shows the count once and is
// wiped before their results are printed.
TEST(ProgressLine, VerifyAndCompareFitTheTerminalAndWipeTheLineFirst) {
  const fixtures::TempFolder tree("cli_progress");
  const fs::path styles = tree / "styles";
  write_styles(styles, 25);
  const fs::path libraries = tree / "libraries";
  fs::create_directory(libraries);
  ASSERT_EQ(
      fixtures::run_process(PELMORA_SCAN_BINARY, {"clean", styles.string(), libraries.string()})
          .status,
      0);
  const fs::path library = fs::directory_iterator(libraries)->path();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string progress;  // the text of the line once every file is done
    std::string results;   // the start of what follows the wiped line
  };
  const Case cases[] = {
      {"verify",
       {"verify", library.string()},
       "Bibliotheek controleren: 25/25",
       "25 styles gecontroleerd: 0 ontbreken, 0 gewijzigd, 0 extra.\r\n"},
      {"compare",
       {"compare", styles.string(), "--with", library.string()},
       "Bezig met controleren: 25/25",
       "Relatie "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fixtures::ProcessResult terminal =
        fixtures::run_on_terminal(PELMORA_SCAN_BINARY, c.args, 60, {"COLUMNS"});
    EXPECT_EQ(terminal.status, 0) << terminal.out;
    const std::vector<std::string> lines = drawn_lines(terminal.out);
    ASSERT_GE(lines.size(), 2u) << terminal.out;
    // The last text after a wipe is the first line of the results.
    for (auto line = lines.begin(); line + 1 != lines.end(); ++line) {
      EXPECT_LT(width_of(*line), 60u) << *line;
      EXPECT_LE(occurrences(*line, "/25"), 1u) << *line;
    }
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.starts_with("[") && line.ends_with(c.progress);
    })) << terminal.out;
    EXPECT_THAT(terminal.out, HasSubstr(std::string(CLEAR) + c.results));
    EXPECT_THAT(lines.back(), ::testing::StartsWith(c.results.substr(0, 8)));
  }
}

TEST(ProgressLine, ShowsTheFilesCheckedInTheChosenLanguage) {
  const fixtures::TempFolder tree("cli_progress");
  write_styles(tree.path(), 25);
  const fixtures::ProcessResult terminal = fixtures::run_on_terminal(
      PELMORA_SCAN_BINARY, {"scan", tree.path().string(), "--language=en"}, 80);
  EXPECT_EQ(terminal.status, 0);
  const std::vector<std::string> lines = drawn_lines(terminal.out);
  EXPECT_THAT(lines, ::testing::Contains(bar(0, 30) + "Finding style files\u2026"));
  EXPECT_THAT(lines, ::testing::Contains(bar(30, 30) + "Checking: 25/25"));
}

// Many progress messages in a short time: the line is redrawn for the phases
// and for the last file, and otherwise at most once per 100 ms.
TEST(ProgressLine, IsRedrawnAtMostTenTimesASecond) {
  const fixtures::TempFolder tree("cli_progress");
  write_styles(tree.path(), 600);
  const auto start = std::chrono::steady_clock::now();
  const fixtures::ProcessResult terminal = fixtures::run_on_terminal(
      PELMORA_SCAN_BINARY, {"scan", tree.path().string(), "--jobs", "1"}, 80);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(terminal.status, 0);
  // Counting, the count, the last file, processing, and the summary line after the wipe.
  const std::size_t urgent = 5;
  EXPECT_LE(drawn_lines(terminal.out).size(), urgent + static_cast<std::size_t>(seconds * 10) + 1);
  // 60 progress messages came; without the limit each would be drawn.
  EXPECT_LT(drawn_lines(terminal.out).size(), 60u);
}

// Where progress is not wanted, none is drawn, also on a terminal.
TEST(ProgressLine, IsLeftOutWhenNotWanted) {
  const fixtures::TempFolder tree("cli_progress");
  write_styles(tree.path(), 3);
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> environment;
  };
  const Case cases[] = {
      {"--no-progress", {"--no-progress"}, {}},
      {"quiet", {"-q"}, {}},
      {"a dumb terminal", {}, {"TERM=dumb"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"scan", tree.path().string(), "--language=en"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const fixtures::ProcessResult terminal =
        fixtures::run_on_terminal(PELMORA_SCAN_BINARY, args, 80, c.environment);
    EXPECT_EQ(terminal.status, 0);
    EXPECT_EQ(terminal.out.find("\033["), std::string::npos) << terminal.out;
  }
}

}  // namespace
