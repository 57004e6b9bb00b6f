// Musical profile: instrument families, genre words of the file name,
// instruments, energy, mood and keywords.
#include "profile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "local_style_library/vocabulary.h"

namespace local_style_library {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

std::vector<std::string> texts(const Value& list) {
  std::vector<std::string> out;
  for (const Value& v : list.as_list()) out.emplace_back(v.as_string());
  return out;
}

// The families come before the tempo here, while _genre_profile takes the tempo first. Most tests
// vary the name or the families, so those can be given without spelling out the numbers. Zero
// notes and bars are valid input.
Value profile_of(std::string_view filename, std::vector<std::string_view> families = {},
                 double tempo = 120.0, std::int64_t notes = 0, double bars = 0.0) {
  return _genre_profile(filename, tempo, families, notes, bars);
}

TEST(GenreProfile, FileNameTable) {
  struct Case {
    const char* filename;
    const char* genre;
    const char* subgenre;
    // The words expected at the front of the keywords, in the order of the genre table rather than
    // of the name: "Big_Band Swing" gives "swing" first.
    std::vector<std::string> matched;
  };
  // Matching looks for substrings, so "Intervals" counts as a waltz through "vals", and
  // "RockNRoll" matches both "rock" and "rocknroll". Apostrophes, hyphens and underscores act as
  // spaces, which is why "Rock'n'Roll" misses "rocknroll" while "Cha-Cha" matches "cha cha". A
  // name without a match falls back to pop.
  const Case cases[] = {
      {"Slow Rock.sty", "rock", "rock", {"rock"}},
      {"RockNRoll.sty", "rock", "rock", {"rock", "rocknroll"}},
      {"Rock'n'Roll Party.sty", "rock", "rock", {"rock"}},
      {"Intervals.sty", "waltz", "waltz", {"vals"}},
      {"Big_Band Swing.sty", "jazz", "swing", {"swing", "big band"}},
      {"Cha-Cha.prs", "latin", "latin", {"cha cha"}},
      {"Disco Dance.sty", "dance", "disco", {"disco"}},
      {"Blues Shuffle.sty", "blues", "blues", {"blues"}},
      {"Bossa Latin.sty", "latin", "bossa nova", {"bossa"}},
      {"My Song.sty", "pop", "pop", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filename);
    const Value p = profile_of(c.filename);
    EXPECT_EQ(p.text_or(key::GENRE), c.genre);
    EXPECT_EQ(p.text_or(key::SUBGENRE), c.subgenre);
    // The matched words lead the keywords.
    const std::vector<std::string> keywords = texts(*p.find(key::KEYWORDS));
    // Has to stop the test when it fails, because the range below would otherwise run past the end
    // of the list.
    ASSERT_GE(keywords.size(), c.matched.size());
    EXPECT_EQ(std::vector<std::string>(keywords.begin(), keywords.begin() + c.matched.size()),
              c.matched);
  }
  EXPECT_EQ(profile_of("My Song.sty").text_or(key::FEEL), "straight accompaniment");
}

TEST(GenreProfile, KeysInstrumentsAndKeywords) {
  const Value p = profile_of("Rock'n'Roll Party.sty");
  EXPECT_THAT(
      p.as_object().keys(),
      ElementsAre("genre", "subgenre", "feel", "mood", "energy", "keywords", "primary_instrument",
                  "supporting_instruments", "arrangement_focus", "best_for_songs",
                  "best_for_artists", "signature_level", "signature_reference", "analysis_source"));
  // The matched word comes first, then the remaining words of the name without repeating "rock",
  // then the instrument.
  EXPECT_THAT(texts(*p.find(key::KEYWORDS)), ElementsAre("rock", "n", "roll", "party", "drums"));
  // Drums are listed although no family was given, and they come last when there are others.
  EXPECT_THAT(texts(*p.find(key::SUPPORTING_INSTRUMENTS)), ElementsAre("drums"));
  EXPECT_EQ(p.text_or(key::PRIMARY_INSTRUMENT), "neutral");
  EXPECT_EQ(p.text_or(key::ARRANGEMENT_FOCUS), "drums");
  EXPECT_EQ(p.text_or(key::FEEL), "straight rock guitar");
  EXPECT_TRUE(p.find(key::BEST_FOR_SONGS)->as_list().empty());
  // The fallback of -1 keeps a missing key from passing as level 0.
  EXPECT_EQ(p.int_or(key::SIGNATURE_LEVEL, -1), 0);
  EXPECT_EQ(p.text_or(key::ANALYSIS_SOURCE), "local_style_scan");

  const Value strings = profile_of("x.sty", {"strings", "ensemble", "bass"});
  // Three families give two labels besides the drums, since "strings" appears once for strings and
  // ensemble together. Bass leads here but is not chosen as the primary instrument.
  EXPECT_THAT(texts(*strings.find(key::SUPPORTING_INSTRUMENTS)),
              ElementsAre("bass guitar", "strings", "drums"));
  EXPECT_EQ(strings.text_or(key::PRIMARY_INSTRUMENT), "strings");
  EXPECT_EQ(strings.text_or(key::ARRANGEMENT_FOCUS), "bass guitar strings drums");
  EXPECT_EQ(profile_of("x.sty", {"bass"}).text_or(key::PRIMARY_INSTRUMENT), "neutral");

  // Table order, whatever the order of the families; families without a label add nothing.
  const Value many =
      profile_of("x.sty", {"ethnic", "sound effects", "reed", "piano", "percussive"});
  EXPECT_THAT(texts(*many.find(key::SUPPORTING_INSTRUMENTS)),
              ElementsAre("piano", "saxophone", "ethnic", "drums"));
}

TEST(GenreProfile, KeywordsStopAtForty) {
  std::string name;
  // Together with "Rock" the name has 51 words, more than the list can hold.
  for (int i = 0; i < 50; ++i) name += "w" + std::to_string(i) + " ";
  const Value p = profile_of(name + "Rock.sty", {"piano"});
  const std::vector<std::string> keywords = texts(*p.find(key::KEYWORDS));
  ASSERT_EQ(keywords.size(), 40u);
  EXPECT_EQ(keywords[0], "rock");  // the matched word
  // One matched word and the 39 words w0 to w38 fill the 40 places, so the later words and the
  // instruments drop out.
  EXPECT_EQ(keywords[1], "w0");
  EXPECT_EQ(keywords[39], "w38");
  // Repeats are dropped: "rock" matches and is a word of the name too.
  EXPECT_THAT(texts(*profile_of("rock ROCK.sty").find(key::KEYWORDS)),
              ElementsAre("rock", "drums"));
}

TEST(GenreProfile, EnergyLadderAndMood) {
  struct Case {
    const char* name;
    double tempo;
    std::int64_t notes;
    double bars;
    std::int64_t energy;
    const char* mood;
  };
  // Tempo and density can each lift the energy on their own: density 100 gives 7 even at tempo 10.
  // The pair 59.99 and 60.0 has the same density, 3499 / 100 = 34.99, so the step from 3 to 4
  // comes from the tempo. In these cases 3 and 4 are relaxed, 5 and 6 musical, 7 and 8 energetic.
  const Case cases[] = {
      {"tempo 120, density below 150", 120.0, 149, 1.0, 7, "energetic"},
      {"tempo 120, density 150", 120.0, 150, 1.0, 8, "energetic"},
      {"tempo 135", 135.0, 0, 0.0, 8, "energetic"},
      {"slow and sparse", 59.99, 3499, 100.0, 3, "relaxed"},
      {"tempo 60", 60.0, 3499, 100.0, 4, "relaxed"},
      {"slow but dense", 50.0, 40, 1.0, 5, "musical"},
      {"tempo 95", 95.0, 0, 0.0, 6, "musical"},
      {"density 100", 10.0, 100, 1.0, 7, "energetic"},
      {"half a bar counts as one", 10.0, 48, 0.5, 5, "musical"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Value p = profile_of("x.sty", {}, c.tempo, c.notes, c.bars);
    EXPECT_EQ(p.int_or(key::ENERGY), c.energy);
    EXPECT_EQ(p.text_or(key::MOOD), c.mood);
  }
  // Fewer than one bar counts as one, so 48 notes in half a bar give 48 and not 96. The same rule
  // avoids a division by zero.
  EXPECT_EQ(_note_density(48, 0.5), 48.0);
  EXPECT_EQ(_note_density(48, 0.0), 48.0);
  EXPECT_EQ(_note_density(50, 2.5), 20.0);
}

// A family spans eight programs, so the index is program / 8: 33 gives 4, bass, and 127 gives 15,
// the last one. Numbers outside 0 to 127 go to the nearest end instead of indexing past the table.
TEST(ProgramFamily, SixteenFamiliesClamped) {
  EXPECT_EQ(_program_family(0), "piano");
  EXPECT_EQ(_program_family(-5), "piano");
  EXPECT_EQ(_program_family(8), "chromatic percussion");
  EXPECT_EQ(_program_family(33), "bass");
  EXPECT_EQ(_program_family(48), "ensemble");
  EXPECT_EQ(_program_family(127), "sound effects");
  EXPECT_EQ(_program_family(128), "sound effects");
  EXPECT_EQ(_program_family(255), "sound effects");
}

// "Polka.Mix.sty" loses ".sty", and the dot that is left separates two words. In the last name the
// first two bytes are a UTF-8 letter; it acts as a separator, so "rger" remains, and "walzer"
// moves ahead of it as the matched word.
TEST(GenreProfile, NameStemAndSeparators) {
  // Only the last extension goes; a leading dot starts no extension.
  EXPECT_THAT(texts(*profile_of("Polka.Mix.sty").find(key::KEYWORDS)),
              ElementsAre("polka", "mix", "drums", "entertainer"));
  EXPECT_THAT(texts(*profile_of(".sty").find(key::KEYWORDS)), ElementsAre("sty", "drums", "pop"));
  // Upper-case non-ASCII letters are lower-cased and then separate words.
  EXPECT_THAT(texts(*profile_of("\xC3\x84RGER Walzer.sty").find(key::KEYWORDS)),
              ElementsAre("walzer", "rger", "drums", "waltz"));
}

TEST(ProfileFacts, AppendedLastOrSetInPlace) {
  Value fresh = profile_of("x.sty");
  _append_profile_facts(fresh, "3/4", 12.345, List{"bass"}, status::LIMITED, 64);
  // A fresh profile has none of these six keys, so they all go to the end, in a fixed order.
  const std::vector<std::string_view> keys = fresh.as_object().keys();
  EXPECT_THAT(std::vector<std::string_view>(keys.end() - 6, keys.end()),
              ElementsAre("time_signature", "note_density", "program_families", "quality_status",
                          "structure_score", "analysis_version"));
  // The density is rounded to 2 decimals when it is stored.
  EXPECT_EQ(*fresh.find(key::NOTE_DENSITY), Value(12.35));
  EXPECT_EQ(*fresh.find(key::ANALYSIS_VERSION), Value(2));

  // A stored profile that holds some of the keys keeps their places.
  Value stored = Value::object();
  // Set before the genre so that it stands first. The call below must replace its value without
  // moving it, and add the missing keys behind the genre.
  stored.set(key::QUALITY_STATUS, status::COMPLETE);
  stored.set(key::GENRE, "rock");
  _append_profile_facts(stored, "4/4", 1.0, Value::list(), status::LIMITED, 50);
  EXPECT_THAT(stored.as_object().keys(),
              ElementsAre("quality_status", "genre", "time_signature", "note_density",
                          "program_families", "structure_score", "analysis_version"));
  // The key order alone would not show whether the old value was replaced.
  EXPECT_EQ(stored.text_or(key::QUALITY_STATUS), status::LIMITED);
}

}  // namespace
}  // namespace local_style_library
