// Section markers and quality: payload decoding, canonical names, the
// structure rule and the quality rating.
#include "markers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "local_style_library/json_text.h"
#include "local_style_library/vocabulary.h"

namespace local_style_library {
namespace {

// The flags of a structure record as one compact text, e.g. "i100 m0000 f0000 e000 b0".
std::string flags(const Value& structure) {
  // Each group gives its first letter and one digit per list entry, so the text also shows the
  // length of each list. All four sections and the break entry must be present, because the
  // results of find are dereferenced without a check.
  std::string out;
  for (const char* group : {"intro", "main", "fill", "ending"}) {
    out += group[0];
    for (const Value& flag : structure.find(group)->as_list()) out += std::to_string(flag.as_int());
    out += ' ';
  }
  // The break entry is a single number rather than a list, so it is read outside the loop.
  out += "b" + std::to_string(structure.find(key::BREAK)->as_int());
  return out;
}

// Every row runs the whole chain: payload bytes to text, text to canonical name, name to structure
// flags. A failure in either check therefore points to the stage that went wrong.
TEST(CanonicalMarker, MarkerTable) {
  struct Case {
    std::string marker;  // as it stands in the file
    std::string canonical;
    std::string flags;
  };
  // Expected both for markers with no canonical name and for names that fit no slot: "Intro D"
  // still becomes "intro d" but sets nothing, as the letters stand for the numbers 1 to 3 there.
  const std::string none = "i000 m0000 f0000 e000 b0";
  // Near misses sit beside the matches. "Breakdown" sets the break flag while "Maintenance" sets
  // no main flag, and "Fill In BA" shortens to "fill b" while "Fill In BC" keeps its full name and
  // sets nothing. The row with NUL bytes passes its length of 10, since a plain literal would end
  // at the first NUL.
  const Case cases[] = {
      {"Intro A", "intro 1", "i100 m0000 f0000 e000 b0"},
      {"INTRO-A", "intro 1", "i100 m0000 f0000 e000 b0"},
      {"intro_a", "intro 1", "i100 m0000 f0000 e000 b0"},
      {"Intro 1", "intro 1", "i100 m0000 f0000 e000 b0"},
      {"Intro1", "intro1", none},
      {"Intro D", "intro d", none},
      {"Intro 12", "intro 12", "i100 m0000 f0000 e000 b0"},
      {"SInt", "intro 1", "i100 m0000 f0000 e000 b0"},
      {"Main A", "main a", "i000 m1000 f0000 e000 b0"},
      {"Main AB", "main ab", "i000 m1000 f0000 e000 b0"},
      {"Main E", "main e", none},
      {"Maintenance", "maintenance", none},
      {"Fill In AB", "fill a", "i000 m0000 f1000 e000 b0"},
      {"Fill In BA", "fill b", "i000 m0000 f0100 e000 b0"},
      {"Fill In BC", "fill in bc", none},
      {"Break DD", "break", "i000 m0000 f0000 e000 b1"},
      {"Breakdown", "breakdown", "i000 m0000 f0000 e000 b1"},
      {"Ending C", "ending 3", "i000 m0000 f0000 e001 b0"},
      {"Ending D", "ending d", none},
      {"SFF2", "", none},
      {"Verse", "", none},
      {"BREA\xE2\x84\xAA", "break", "i000 m0000 f0000 e000 b1"},  // Kelvin sign
      {"\xC4\xB0NTRO A", "", none},  // capital I with dot: the dot becomes a space
      {std::string(" \0Main\0B \0", 10), "main b", "i000 m0100 f0000 e000 b0"},
      {"Main-D!!", "main d", "i000 m0001 f0000 e000 b0"},
      {"Fill In DD", "fill d", "i000 m0000 f0001 e000 b0"},
      {"Ending 2", "ending 2", "i000 m0000 f0000 e010 b0"},
      {"", "", none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marker);
    const std::string canonical = _canonical_marker(_decode_text(c.marker));
    EXPECT_EQ(canonical, c.canonical);
    // An empty name means the marker is no section, so it is left out of the list instead of being
    // passed on as an empty string.
    const std::vector<std::string> markers =
        canonical.empty() ? std::vector<std::string>{} : std::vector<std::string>{canonical};
    EXPECT_EQ(flags(_structure_from_markers(markers)), c.flags);
  }
}

TEST(DecodeText, FallsBackFromUtf8ToWindows1252ToLatin1) {
  struct Case {
    const char* name;
    std::string payload;
    std::string text;  // UTF-8
  };
  // The fallback applies to the payload as a whole, not byte by byte: 0x80 alone is the euro sign
  // in Windows-1252, but beside the undefined 0x81 it becomes U+0080, because both bytes are then
  // read as Latin-1. Malformed UTF-8 is never repaired; its bytes are reread one by one, so a
  // cut-off E2 82 yields two characters.
  const Case cases[] = {
      {"valid UTF-8 kept", "Caf\xC3\xA9", "Caf\xC3\xA9"},
      {"byte-order mark kept", "\xEF\xBB\xBFMain A", "\xEF\xBB\xBFMain A"},
      {"Windows-1252 euro sign", "5\x80", "5\xE2\x82\xAC"},
      {"Windows-1252 e acute", "Caf\xE9", "Caf\xC3\xA9"},
      {"undefined 0x81 falls to Latin-1", "A\x81\x80", "A\xC2\x81\xC2\x80"},
      {"overlong form is not UTF-8", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
      {"encoded surrogate is not UTF-8", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
      {"above U+10FFFF is not UTF-8", "\xF5\x80\x80\x80",
       "\xC3\xB5\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"},
      {"truncated sequence", "ab\xE2\x82", "ab\xC3\xA2\xE2\x80\x9A"},
      {"NUL and space trimmed, tab kept", std::string("\0 \tX \0", 6), "\tX"},
      {"only NUL and spaces", std::string(" \0 ", 3), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(_decode_text(c.payload), c.text);
  }
  // The 0x81 of a Latin-1 payload becomes U+0081 and then a separator.
  EXPECT_EQ(_canonical_marker(_decode_text(std::string("Main\x81"
                                                       "C"))),
            "main c");
}

TEST(QualityStatus, StatusAndScore) {
  // Builds a record from plain numbers, with lists of any length, so that rows can hold shapes the
  // marker rule does not produce, such as four intros or an empty fill list.
  auto structure = [](std::vector<int> intro, std::vector<int> main, std::vector<int> fill,
                      std::vector<int> ending) {
    auto list = [](const std::vector<int>& flags) {
      List out;
      for (int f : flags) out.emplace_back(f);
      return Value(out);
    };
    Value s = Value::object();
    s.set(key::INTRO, list(intro));
    s.set(key::MAIN, list(main));
    s.set(key::FILL, list(fill));
    s.set(key::ENDING, list(ending));
    s.set(key::BREAK, 0);
    return s;
  };
  struct Case {
    const char* name;
    Value structure;
    bool has_casm;
    std::int64_t notes;
    std::string_view status;
    std::int64_t score;
  };
  // The uncapped scores fit 10 per intro, 12 per main, 10 per ending and 3 per fill, plus 10 in
  // rows with both CASM and notes. Two intros, four mains and one ending give 20 + 48 + 10 + 10 =
  // 88. The full style would reach 120 and is held at 100. Status is judged apart from the score:
  // a style without notes is damaged even at 100, and missing fills do not keep a style from being
  // complete.
  const Case cases[] = {
      {"full style caps at 100", structure({1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1}), true,
       10, status::COMPLETE, 100},
      {"no fills still complete", structure({1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 1}), true,
       10, status::COMPLETE, 100},
      {"two intros one ending", structure({1, 1, 0}, {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 0, 0}), true,
       10, status::LIMITED, 88},
      {"one intro four mains one ending", structure({1, 0, 0}, {1, 1, 1, 1}, {}, {1, 0, 0}), true,
       10, status::LIMITED, 78},
      {"no notes", structure({1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1}), true, 0,
       status::DAMAGED, 100},
      {"no CASM still scored", structure({1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1}), false,
       10, status::DAMAGED, 100},
      {"no mains", structure({1, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 1}, {1, 1, 1}), true, 10,
       status::DAMAGED, 82},
      {"fresh structure", _empty_structure(), false, 0, status::DAMAGED, 0},
      {"not a record", Value(), true, 5, status::DAMAGED, 10},
      {"longer lists count every set entry", structure({1, 1, 1, 1}, {1}, {}, {}), true, 3,
       status::LIMITED, 62},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [status, score] = _quality_status(c.structure, c.has_casm, c.notes);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(score, c.score);
  }
}

TEST(QualityStatus, ReadsStoredRecordsLeniently) {
  // Values read back from an index file: any set value counts, a non-list
  // section counts 1 when set, missing keys count 0.
  const Value stored =
      parse_json(R"({"intro": [true, "x", 0], "main": [1.5, {"a": 1}, [1], null, ""], "ending": 3,)"
                 R"( "fill": "yes"})");
  // The local name status does not hide the namespace in status::LIMITED, because lookup before
  // the double colon ignores variables.
  const auto [status, score] = _quality_status(stored, true, 1);
  // intros 2, mains 3, endings 1, fills 1.
  EXPECT_EQ(status, status::LIMITED);
  // The true and "x" count as intros and the 0 does not; 1.5, the record and the filled list count
  // as mains, while null and the empty string do not. The ending value 3 counts once, not three
  // times, so the sum is 79.
  EXPECT_EQ(score, 20 + 36 + 10 + 3 + 10);
  const auto [missing_status, missing_score] =
      _quality_status(parse_json(R"({"ending": []})"), true, 1);
  // With no main section the style is damaged, though it has CASM and a note.
  EXPECT_EQ(missing_status, status::DAMAGED);
  // The empty ending list adds nothing, so only the last 10 of the sum above remains.
  EXPECT_EQ(missing_score, 10);
}

TEST(StructureRule, FlagsOnlyEverSetAndRepeatsChangeNothing) {
  // The names are already canonical and go straight to the structure rule, out of section order on
  // purpose of the check: position in the list must not matter.
  const std::vector<std::string> markers = {"main a", "main a", "intro 3", "ending 1",
                                            "fill c", "break",  "main d"};
  // The repeated "main a" must still show as 1; a rule that counted markers would give m2001.
  EXPECT_EQ(flags(_structure_from_markers(markers)), "i001 m1001 f0010 e100 b1");
}

}  // namespace
}  // namespace local_style_library
