// pelmora-scan sections as a process: the table of a file, the problem lines
// and counts of a folder in walk order, --all, the JSON in the project's
// layout with the same spans as the table, --fail-on, and its refusals. Text
// on standard output ends its lines with a line feed on every platform; the
// JSON and standard error take the platform's line end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/section_styles.h"
#include "fixtures/style_builder.h"
#include "local_style_library/json_text.h"
#include "local_style_library/paths.h"
#include "support/files.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
namespace lsl = local_style_library;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

fixtures::ProcessResult run(const std::vector<std::string>& args) {
  return fixtures::run_process(PELMORA_SCAN_BINARY, args);
}

// A style without any section marker.
fixtures::Bytes unmarked_style() {
  fixtures::TrackBuilder track;
  track.marker(0, "SFF1").note_on(0, 0, 60, 90).note_off(480, 0, 60).end_of_track();
  return fixtures::StyleBuilder().track(track).build();
}

// A folder with the badly cut style below a sub-folder, a style without
// problems, a damaged file and a style without markers.
class SectionsTest : public ::testing::Test {
 protected:
  SectionsTest() : temp_("cli_sections"), folder_(temp_ / "Stick") {
    fixtures::write_file(cut_, fixtures::badly_cut_style());
    fixtures::write_file(folder_ / "Clean.sty", fixtures::well_cut_style());
    fixtures::write_file(folder_ / "Kaputt.sty", fixtures::text_bytes("not a style either"));
    fixtures::write_file(folder_ / "Unmarked.prs", unmarked_style());
  }

  std::string path_of(const std::string& relative) const {
    return lsl::path_text(folder_ / lsl::path_from_text(relative));
  }

  const fixtures::TempFolder temp_;
  const fs::path folder_;
  const fs::path cut_ = folder_ / "Pop" / "Cut Badly.sty";
};

TEST_F(SectionsTest, TellsTheSectionsOfAFileInATable) {
  const fixtures::ProcessResult result = run({"sections", cut_.string(), "--language", "en"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, fixtures::platform_lines(path_of("Pop/Cut Badly.sty") +
                                                 "\n"
                                                 "Section     Bars  Meter  Notes  Channels\n"
                                                 "SInt        1.0   4/4    0\n"
                                                 "Intro A     2.0   4/4    4      9\n"
                                                 "Main A      4.0   3/4    6      9 10\n"
                                                 "Fill In AA  1.5   3/4    3      11\n"
                                                 "Main B      3.0   3/4    5      9\n"
                                                 "Main A      1.0   4/4    2      12\n"
                                                 "Fill In BA  0.5   4/4    1      16\n"
                                                 "Ending A    1.0   4/4    2      1\n"
                                                 "Ending B    2.0   4/4    0\n"
                                                 "Problems:\n"
                                                 "  Fill In AA  not a whole number of bars\n"
                                                 "  Main A      this marker came earlier too\n"
                                                 "  Fill In BA  shorter than one bar\n"
                                                 "  Fill In BA  not a whole number of bars\n"
                                                 "  Ending B    no notes: plays silence\n"));
  EXPECT_THAT(result.err, IsEmpty());

  const fixtures::ProcessResult clean = run({"sections", path_of("Clean.sty")});
  EXPECT_THAT(clean.out, EndsWith(fixtures::platform_lines("Geen problemen gevonden.\n")));
  const fixtures::ProcessResult broken = run({"sections", path_of("Kaputt.sty"), "--language=de"});
  EXPECT_EQ(broken.status, 0);
  EXPECT_EQ(broken.out,
            fixtures::platform_lines(path_of("Kaputt.sty") +
                                     "\nFehler: geen geldig Yamaha/MIDI-stylebestand\n"));
}

TEST_F(SectionsTest, ListsTheProblemsOfAFolderInWalkOrderOnAnyNumberOfThreads) {
  const std::string expected =
      path_of("Kaputt.sty") + "\t\tError: geen geldig Yamaha/MIDI-stylebestand\n" +
      path_of("Unmarked.prs") + "\t\tno section markers: the sections cannot be found\n" +
      path_of("Pop/Cut Badly.sty") + "\tFill In AA\tnot a whole number of bars\n" +
      path_of("Pop/Cut Badly.sty") + "\tMain A\tthis marker came earlier too\n" +
      path_of("Pop/Cut Badly.sty") + "\tFill In BA\tshorter than one bar\n" +
      path_of("Pop/Cut Badly.sty") + "\tFill In BA\tnot a whole number of bars\n" +
      path_of("Pop/Cut Badly.sty") + "\tEnding B\tno notes: plays silence\n" +
      "4 styles checked: 6 problems in 2 styles, 1 unreadable\n";
  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(jobs);
    const fixtures::ProcessResult result =
        run({"sections", folder_.string(), "--language", "en", "--jobs", jobs});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, fixtures::platform_lines(expected));
  }
  // A file and a folder: the file's table first, then the folder's lines,
  // the counts over both.
  const fixtures::ProcessResult both = run(
      {"sections", path_of("Unmarked.prs"), (folder_ / "Pop").string(), "--fail-on", "problems"});
  EXPECT_EQ(both.status, 3);
  const std::string cut = path_of("Pop/Cut Badly.sty");
  EXPECT_EQ(both.out, fixtures::platform_lines(
                          path_of("Unmarked.prs") + "\nProblemen:\n" +
                          "  geen sectiemarkers: de secties zijn niet te vinden\n" + cut +
                          "\tFill In AA\tgeen heel aantal maten\n" + cut +
                          "\tMain A\tdeze marker staat er al eerder\n" + cut +
                          "\tFill In BA\tkorter dan één maat\n" + cut +
                          "\tFill In BA\tgeen heel aantal maten\n" + cut +
                          "\tEnding B\tgeen noten: speelt stilte\n" +
                          "2 styles gecontroleerd: 6 problemen in 2 styles, 0 niet te lezen\n"));
}

TEST_F(SectionsTest, ListsEverySectionWithAll) {
  const fixtures::ProcessResult result = run({"sections", "--all", folder_.string()});
  EXPECT_EQ(result.status, 0) << result.err;
  const std::string cut = path_of("Pop/Cut Badly.sty");
  EXPECT_THAT(result.out, StartsWith(fixtures::platform_lines(
                              path_of("Clean.sty") + "\tSInt\t1.0\t4/4\t0\t\t\n" +
                              path_of("Clean.sty") + "\tIntro A\t1.0\t4/4\t5\t9 10\t\n")));
  EXPECT_THAT(
      result.out,
      HasSubstr(fixtures::platform_lines(
          path_of("Kaputt.sty") + "\t\t\t\t\t\tFout: geen geldig Yamaha/MIDI-stylebestand\n" +
          path_of("Unmarked.prs") +
          "\t\t\t\t\t\tgeen sectiemarkers: de secties zijn niet te vinden\n" + cut +
          "\tSInt\t1.0\t4/4\t0\t\t\n" + cut + "\tIntro A\t2.0\t4/4\t4\t9\t\n")));
  EXPECT_THAT(
      result.out,
      HasSubstr(fixtures::platform_lines(
          cut + "\tFill In BA\t0.5\t4/4\t1\t16\tkorter dan één maat; geen heel aantal maten\n" +
          cut + "\tEnding A\t1.0\t4/4\t2\t1\t\n" + cut +
          "\tEnding B\t2.0\t4/4\t0\t\tgeen noten: speelt stilte\n" +
          "4 styles gecontroleerd: 6 problemen in 2 styles, 1 niet te lezen\n")));
}

// The JSON holds what the table shows, in the layout of every JSON file the
// system writes; a damaged file is its path and error.
TEST_F(SectionsTest, WritesTheJsonInTheProjectsLayout) {
  const fixtures::ProcessResult result =
      run({"sections", folder_.string(), "--json", "-", "--language", "en"});
  EXPECT_EQ(result.status, 0) << result.err;
  const lsl::Value json = lsl::parse_json(result.out);
  EXPECT_EQ(result.out, lsl::to_json_text(json, {lsl::platform_line_end(), true}));
  // Everything else goes to standard error.
  EXPECT_THAT(result.err, HasSubstr("\tEnding B\tno notes: plays silence"));
  ASSERT_EQ(json.as_list().size(), 4u);
  EXPECT_EQ(lsl::to_json_text(json.as_list()[1]),
            "{\n  \"path\": " + lsl::to_json_text(lsl::Value(path_of("Kaputt.sty"))) +
                ",\n  \"error\": \"geen geldig Yamaha/MIDI-stylebestand\"\n}");
  const lsl::Value& cut = json.as_list()[3];
  EXPECT_EQ(cut.text_or("path"), path_of("Pop/Cut Badly.sty"));
  EXPECT_EQ(cut.int_or("ticks_per_quarter"), 480);
  const lsl::List& sections = cut.find("sections")->as_list();
  ASSERT_EQ(sections.size(), 9u);
  EXPECT_EQ(lsl::to_json_text(sections[2]),
            "{\n"
            "  \"section\": \"main a\",\n"
            "  \"marker\": \"Main A\",\n"
            "  \"start_tick\": 5760,\n"
            "  \"end_tick\": 11520,\n"
            "  \"bars\": 4.0,\n"
            "  \"time_signature\": \"3/4\",\n"
            "  \"notes\": 6,\n"
            "  \"channels\": [\n"
            "    9,\n"
            "    10\n"
            "  ]\n"
            "}");
  EXPECT_EQ(sections[8].text_or("marker"), "Ending B");
  EXPECT_EQ(lsl::to_json_text(*sections[8].find("channels")), "[]");
  std::vector<std::string> problems;
  for (const lsl::Value& problem : cut.find("problems")->as_list()) {
    problems.push_back(std::string(problem.text_or("section")) + "|" +
                       std::string(problem.text_or("problem")) + "|" +
                       std::string(problem.text_or("text")));
  }
  EXPECT_THAT(problems, ElementsAre("fill a|partial_bar|not a whole number of bars",
                                    "main a|marked_twice|this marker came earlier too",
                                    "fill b|short|shorter than one bar",
                                    "fill b|partial_bar|not a whole number of bars",
                                    "ending 2|empty|no notes: plays silence"));
  const lsl::Value& unmarked = json.as_list()[2];
  EXPECT_EQ(lsl::to_json_text(*unmarked.find("problems")),
            "[\n  {\n    \"section\": \"\",\n    \"problem\": \"no_markers\",\n    \"text\": \"no "
            "section markers: the sections cannot be found\"\n  }\n]");

  // To a file beside the text, with its message.
  const fs::path file = temp_ / "sections.json";
  const fixtures::ProcessResult saved =
      run({"sections", folder_.string(), "--json", file.string(), "--language", "en"});
  EXPECT_EQ(saved.status, 0) << saved.err;
  EXPECT_EQ(fixtures::read_file(file), result.out);
  EXPECT_THAT(
      saved.out,
      EndsWith(fixtures::platform_lines("1 unreadable\nReport saved: " + file.string() + "\n")));
}

TEST_F(SectionsTest, RefusesWhatItCannotDo) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string err;  // the start of standard error
  };
  const std::string missing = (temp_ / "nothing here").string();
  const Case cases[] = {
      {"no input",
       {"sections"},
       2,
       "pelmora-scan sections: sections heeft een bestand of map (FILE|FOLDER) nodig\n"},
      {"an unknown --fail-on",
       {"sections", folder_.string(), "--fail-on", "bad"},
       2,
       "pelmora-scan sections: --fail-on kent bad niet; mogelijk zijn: problems\n"},
      {"an input that is not there",
       {"sections", folder_.string(), missing, "--language", "en"},
       1,
       "pelmora-scan: there is neither a file nor a folder here: " + missing + "\n"},
      {"the JSON inside the folder",
       {"sections", folder_.string(), "--json", (folder_ / "out.json").string(), "--language",
        "en"},
       1,
       "pelmora-scan: " + (folder_ / "out.json").string() + ": Choose a place for the report"},
      {"the JSON over a file given",
       {"sections", path_of("Unmarked.prs"), "--json", path_of("Unmarked.prs"), "--language", "en"},
       1,
       "pelmora-scan: " + path_of("Unmarked.prs") + ": Choose a place for the report"},
      {"the JSON in a folder that is not there",
       {"sections", cut_.string(), "--json", (temp_ / "no" / "x.json").string(), "--language",
        "en"},
       1,
       "pelmora-scan: Could not save report: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fixtures::ProcessResult result = run(c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_THAT(result.err, StartsWith(fixtures::platform_lines(c.err)));
  }
  const fixtures::Bytes unmarked = unmarked_style();
  EXPECT_EQ(fixtures::read_file(path_of("Unmarked.prs")),
            std::string(unmarked.begin(), unmarked.end()));
}

}  // namespace
