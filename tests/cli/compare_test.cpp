// pelmora-scan compare as a process: the relation of each style of a folder
// to another collection, a folder or a style index, by content; its JSON
// layout letter for letter, the table for people, and its failures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/style_builder.h"
#include "local_style_library/json_text.h"
#include "local_style_library/paths.h"
#include "support/files.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
namespace lsl = local_style_library;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Compares two small collections through the real program and checks what it prints, saves and
// returns. The fixture builds both folders anew for each test, with styles whose seed, tempo and
// name are chosen so that every relation occurs at least once. Its helpers turn relative names
// into the paths the program should print, and one of them spells out the complete expected JSON.
// That text holds only for the collections as the constructor leaves them, so a test that adds a
// style must do so after the comparison that relies on it.
fixtures::ProcessResult run(const std::vector<std::string>& args) {
  return fixtures::run_process(PELMORA_SCAN_BINARY, args);
}

// The seed acts as the identity of the music: equal seeds on both sides mean the same content,
// different seeds unrelated styles.
fixtures::Bytes style(int seed) {
  fixtures::StyleOptions options;
  options.note_seed = seed;
  return fixtures::make_style(options);
}

// The same music as style(seed) at another tempo: other bytes, a musical variant.
fixtures::Bytes faster(int seed) {
  fixtures::StyleOptions options;
  options.note_seed = seed;
  // 400000 microseconds per quarter note is 150 beats per minute.
  options.tempo_us = 400000;
  return fixtures::make_style(options);
}

// A style without any event: its musical fingerprint is the one of no events.
fixtures::Bytes no_events(std::string_view track_name) {
  fixtures::TrackBuilder track;
  // A name changes the bytes but adds no notes, so two such styles differ as files while sharing
  // the fingerprint of no events.
  if (!track_name.empty()) track.track_name(0, track_name);
  return fixtures::StyleBuilder().track(track.end_of_track()).build();
}

// The library (OTHER) and the stick (FOLDER), with a damaged file on each side.
class CompareTest : public ::testing::Test {
 protected:
  // Seven files go into the library and six onto the stick, each chosen for one outcome.
  CompareTest()
      : temp_("cli_compare"), library_(temp_ / "Bibliothek"), stick_(temp_ / "USB Stick") {
    fixtures::write_file(library_ / "Jazz" / "Swing.sty", style(2));
    fixtures::write_file(library_ / "Jazz" / "Empty One.sty", no_events(""));
    // The conversion from UTF-8 keeps the accented letter intact on platforms whose native paths
    // are not UTF-8.
    fixtures::write_file(library_ / "Latin" / lsl::path_from_text("Caf\u00e9 Bossa.sty"), style(1));
    fixtures::write_file(library_ / "Only Here.sty", style(3));
    // The same bytes lie here twice, so one style on the stick has two exact matches.
    fixtures::write_file(library_ / "Pop" / "Pop Ballad Copy.sty", fixtures::complete_style());
    fixtures::write_file(library_ / "Pop" / "Pop Ballad.sty", fixtures::complete_style());
    // Damaged, so it never counts as missing from the other side.
    fixtures::write_file(library_ / "Rock" / "Broken.sty", fixtures::text_bytes("not a style"));

    fixtures::write_file(stick_ / "A copy.sty", fixtures::complete_style());
    fixtures::write_file(stick_ / "Brand New.sty", style(9));
    // Shares only the empty fingerprint with Empty One.sty. The expected relation is new, so
    // having no events does not make two styles variants.
    fixtures::write_file(stick_ / "Empty Two.sty", no_events("Other"));
    fixtures::write_file(stick_ / "Kaputt.sty", fixtures::text_bytes("not a style either"));
    // The same name as Swing.sty apart from letter case, but other music: seed 4 against seed 2.
    fixtures::write_file(stick_ / "SWING.sty", style(4));
    // Seed 1 at another tempo, under another name and in another folder, so only the music links
    // it to the library.
    fixtures::write_file(stick_ / "Tempo" / "Bossa schneller.sty", faster(1));
  }

  // The UTF-8 text of a path below the library or the stick ("/" between the
  // parts of `relative`), with the platform's separators.
  std::string in_library(const std::string& relative) const {
    return lsl::path_text(library_ / lsl::path_from_text(relative));
  }
  std::string on_stick(const std::string& relative) const {
    return lsl::path_text(stick_ / lsl::path_from_text(relative));
  }

  // The expected JSON, with `with` as OTHER's resolved path: paths as JSON
  // texts (a Windows path's separators doubled), the platform's line ends.
  std::string expected_json(const std::string& with) const {
    // Quotes and escapes a path, which doubles the backslashes of a Windows path.
    const auto q = [](const std::string& text) { return lsl::to_json_text(lsl::Value(text)); };
    // Builds one element of the styles list, for relations other than a failure, which has an
    // error in place of matches.
    const auto matched = [&](const std::string& path, const char* relation,
                             const std::vector<std::string>& matches) {
      std::string text = "    {\n      \"path\": " + q(path) + ",\n      \"relation\": \"" +
                         relation + "\",\n      \"matches\": ";
      // An empty list stays on one line, while a filled one gets a line per match with commas only
      // in between.
      if (matches.empty()) return text + "[]\n    }";
      text += "[\n";
      for (std::size_t i = 0; i < matches.size(); ++i)
        text += "        " + q(matches[i]) + (i + 1 < matches.size() ? ",\n" : "\n");
      return text + "      ]\n    }";
    };
    // The first five counts add up to the six files on the stick: 1 + 1 + 1 + 2 + 1. The three
    // missing ones are counted from the library's side, and Swing.sty is among them, because a
    // shared name alone does not make a style present. Files directly in a folder are listed
    // before those in its subfolders, so Only Here.sty precedes the two from Jazz.
    return fixtures::platform_lines(
        "{\n"
        "  \"folder\": " +
        q(lsl::path_text(stick_)) +
        ",\n"
        "  \"with\": " +
        q(with) +
        ",\n"
        "  \"counts\": {\n"
        "    \"exact\": 1,\n"
        "    \"variant\": 1,\n"
        "    \"same_name\": 1,\n"
        "    \"new\": 2,\n"
        "    \"failed\": 1,\n"
        "    \"missing_from_folder\": 3\n"
        "  },\n"
        "  \"styles\": [\n" +
        matched(on_stick("A copy.sty"), "exact",
                {in_library("Pop/Pop Ballad Copy.sty"), in_library("Pop/Pop Ballad.sty")}) +
        ",\n" + matched(on_stick("Brand New.sty"), "new", {}) + ",\n" +
        matched(on_stick("Empty Two.sty"), "new", {}) + ",\n" +
        "    {\n      \"path\": " + q(on_stick("Kaputt.sty")) +
        ",\n      \"relation\": \"failed\",\n"
        "      \"error\": \"geen geldig Yamaha/MIDI-stylebestand\"\n    },\n" +
        matched(on_stick("SWING.sty"), "same_name", {in_library("Jazz/Swing.sty")}) + ",\n" +
        matched(on_stick("Tempo/Bossa schneller.sty"), "variant",
                {in_library("Latin/Caf\u00e9 Bossa.sty")}) +
        "\n  ],\n"
        "  \"missing_from_folder\": [\n"
        "    " +
        q(in_library("Only Here.sty")) +
        ",\n"
        "    " +
        q(in_library("Jazz/Empty One.sty")) +
        ",\n"
        "    " +
        q(in_library("Jazz/Swing.sty")) +
        "\n"
        "  ]\n"
        "}\n");
  }

  // Must stay the first member: members are initialised in the order of declaration, and both
  // paths below are built from this one.
  const fixtures::TempFolder temp_;
  const fs::path library_;
  const fs::path stick_;
};

// Against a folder and against a style index of it the comparison is the
// same, but for `with`: the index is read, never rescanned.
TEST_F(CompareTest, WritesTheJsonLayoutForAFolderAndAnIndexAlike) {
  const fs::path index = temp_ / "index.json";
  // The index is made while the library is still in its first state and is stored outside it.
  ASSERT_EQ(run({"index", "scan", library_.string(), "--index", index.string()}).status, 0);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string with;
  };
  // The folder case has to run first, because the loop adds a style to the library after each
  // comparison and a fresh look at the folder would find it. The two cases also differ in option
  // spelling and in argument order.
  const Case cases[] = {
      {"a folder",
       {"compare", stick_.string(), "--with", library_.string(), "--json", "-"},
       lsl::path_text(library_)},
      {"an index",
       {"compare", "--json=-", stick_.string(), "--with=" + index.string()},
       lsl::path_text(index)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fixtures::ProcessResult result = run(c.args);
    // A damaged style on the stick is a result and not a failure of the command, so the status
    // stays 0.
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, expected_json(c.with));
    EXPECT_THAT(result.err, IsEmpty());
    // A style that the library gets after its folder was compared: the index,
    // made before, does not know it, so "Brand New.sty" stays new.
    fixtures::write_file(library_ / "Later.sty", style(9));
  }
}

TEST_F(CompareTest, PrintsATableForPeopleAndWritesTheJsonFile) {
  const std::string json = (temp_ / "vergleich.json").string();
  const fixtures::ProcessResult result =
      run({"compare", stick_.string(), "--with", library_.string(), "--json", json, "--language",
           "en"});
  EXPECT_EQ(result.status, 0) << result.err;
  const std::string a = on_stick("A copy.sty");
  const std::string pad = std::string(on_stick("Tempo/Bossa schneller.sty").size() - a.size(), ' ');
  EXPECT_THAT(result.out, ::testing::StartsWith(fixtures::platform_lines(
                              "Relation         Path" +
                              std::string(on_stick("Tempo/Bossa schneller.sty").size() - 4, ' ') +
                              "  First match\n"
                              "Exact copy       " +
                              a + pad + "  " + in_library("Pop/Pop Ballad Copy.sty") + "\n")));
  EXPECT_THAT(result.out, HasSubstr(fixtures::platform_lines("\nNew              " +
                                                             on_stick("Brand New.sty") + "\n")));
  EXPECT_THAT(result.out,
              HasSubstr(fixtures::platform_lines("\nFailed           " + on_stick("Kaputt.sty"))));
  EXPECT_THAT(result.out,
              HasSubstr(fixtures::platform_lines("  geen geldig Yamaha/MIDI-stylebestand\n")));
  EXPECT_THAT(result.out,
              EndsWith(fixtures::platform_lines(
                  "Exact copies: 1, musical variants: 1, same name: 1, new: 2, failed: 1, "
                  "missing from the folder: 3\nReport saved: " +
                  json + "\n")));
  EXPECT_EQ(fixtures::read_file(json), expected_json(lsl::path_text(library_)));

  const fixtures::ProcessResult dutch =
      run({"compare", stick_.string(), "--with", library_.string()});
  EXPECT_THAT(dutch.out, ::testing::StartsWith("Relatie           Pad"));
  EXPECT_THAT(dutch.out, HasSubstr(fixtures::platform_lines(
                             "\nMuzikale variant  " + on_stick("Tempo/Bossa schneller.sty"))));
  EXPECT_THAT(dutch.out, EndsWith(fixtures::platform_lines("ontbreekt in de map: 3\n")));
}

// Wide characters and emoji take two columns on a terminal: the table pads by
// columns, so the first matches line up under their heading.
TEST(CompareTable, PadsByTheColumnsANameTakes) {
  const fixtures::TempFolder temp("cli_compare_width");
  const fs::path library = temp / "Library";
  const fs::path stick = temp / "Stick";
  const char* names[] = {"\u6771\u4eac.sty", "Abcd.sty", "\U0001F3B9.sty", "e\u0301.sty"};
  for (int i = 0; i < 4; ++i) {
    fixtures::write_file(library / ("Style " + std::to_string(i) + ".sty"), style(i + 1));
    fixtures::write_file(stick / lsl::path_from_text(names[i]), style(i + 1));
  }
  const fixtures::ProcessResult result =
      run({"compare", stick.string(), "--with", library.string(), "--language", "en"});
  ASSERT_EQ(result.status, 0) << result.err;
  // Abcd.sty and the two CJK characters are eight columns; the emoji six, and
  // e with a combining accent five: padded by two and by three.
  const std::string pads[] = {"", "", "  ", "   "};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_THAT(
        result.out,
        HasSubstr("Exact copy  " + lsl::path_text(stick / lsl::path_from_text(names[i])) + pads[i] +
                  "  " + lsl::path_text(library / ("Style " + std::to_string(i) + ".sty")) +
                  fixtures::platform_lines("\n")));
  }
}

TEST_F(CompareTest, EmptyFoldersOnEitherSide) {
  fs::create_directories(temp_ / "leer");
  const std::string empty = (temp_ / "leer").string();
  const fixtures::ProcessResult stick_empty =
      run({"compare", empty, "--with", library_.string(), "--json", "-"});
  EXPECT_EQ(stick_empty.status, 0);
  const lsl::Value first = lsl::parse_json(stick_empty.out);
  // Comparing the counts as text also fixes the order of the keys. Six of the seven library files
  // are missing here, as the damaged one is left out.
  EXPECT_EQ(lsl::to_json_text(*first.find("counts")),
            lsl::to_json_text(lsl::parse_json(
                R"({"exact": 0, "variant": 0, "same_name": 0, "new": 0, "failed": 0,)"
                R"( "missing_from_folder": 6})")));
  EXPECT_TRUE(first.find("styles")->as_list().empty());

  const fixtures::ProcessResult library_empty =
      run({"compare", stick_.string(), "--with", empty, "--json", "-"});
  EXPECT_EQ(library_empty.status, 0);
  const lsl::Value second = lsl::parse_json(library_empty.out);
  // The five readable styles on the stick have nothing to match, and the damaged one still fails.
  EXPECT_EQ(second.find("counts")->int_or("new"), 5);
  EXPECT_EQ(second.find("counts")->int_or("failed"), 1);
  EXPECT_TRUE(second.find("missing_from_folder")->as_list().empty());
}

TEST_F(CompareTest, OtherThatCannotBeReadFails) {
  // The closing brace is absent, so the text is not even valid JSON.
  fixtures::write_file(temp_ / "kein index.json", fixtures::text_bytes("{\"styles\": 3"));
  const std::string not_index = (temp_ / "kein index.json").string();
  const std::string nothing = (temp_ / "nichts").string();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string err;
  };
  // The messages tell apart a file that is no index, a path with nothing behind it, and a missing
  // first folder; without a language option the text is Dutch.
  const Case cases[] = {
      {"no index",
       {"compare", stick_.string(), "--with", not_index},
       "pelmora-scan: dit bestand is geen leesbare style-index: " + not_index + "\n"},
      {"no index, in English",
       {"compare", stick_.string(), "--with", not_index, "--language=en"},
       "pelmora-scan: this file is not a readable style index: " + not_index + "\n"},
      {"nothing there",
       {"compare", stick_.string(), "--with", nothing, "--language=en"},
       "pelmora-scan: there is neither a folder nor a style index file here: " + nothing + "\n"},
      {"folder missing",
       {"compare", nothing, "--with", library_.string(), "--language=en"},
       "pelmora-scan: the chosen folder does not exist: " + nothing + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fixtures::ProcessResult result = run(c.args);
    // Status 1 is for a side that cannot be read at all, and then no part of a report reaches
    // standard output.
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.out, IsEmpty());
    EXPECT_EQ(result.err, fixtures::platform_lines(c.err));
  }
}

}  // namespace
