// Musical profile.
#include "profile.h"

#include <algorithm>
#include <vector>

#include "local_style_library/numbers.h"
#include "local_style_library/style_analysis.h"
#include "local_style_library/text.h"
#include "local_style_library/vocabulary.h"
#include "shared_values.h"

namespace local_style_library {
namespace {

// Indexed by program number divided by 8, so the order is fixed: program 33 gives index 4, "bass".
constexpr std::string_view FAMILIES[16] = {"piano",         "chromatic percussion",
                                           "organ",         "guitar",
                                           "bass",          "strings",
                                           "ensemble",      "brass",
                                           "reed",          "pipe",
                                           "synth lead",    "synth pad",
                                           "synth effects", "ethnic",
                                           "percussive",    "sound effects"};

// One genre rule: if any of `words` occurs in the cleaned file name, the other three fields
// describe the style.
struct GenreRow {
  std::vector<std::string_view> words;
  std::string_view genre;
  std::string_view subgenre;
  std::string_view feel;
};

// Row order is precedence, since the search stops at the first row that matches: "slow rock" is
// rock because that row stands before the ballad row. Words must be lower case with single spaces,
// the form name_text produces, or they can't match.
const std::vector<GenreRow>& genre_table() {
  static const std::vector<GenreRow> table = {
      {{"waltz", "walzer", "vals"}, "waltz", "waltz", "3/4 flowing"},
      {{"rock", "rocknroll", "rock roll"}, "rock", "rock", "straight rock guitar"},
      {{"boogie"}, "rock", "boogie rock", "driving eighth-note boogie"},
      {{"blues"}, "blues", "blues", "blues shuffle guitar"},
      {{"shuffle"}, "blues", "shuffle", "shuffle swung"},
      {{"country", "cntry", "bluegrass"}, "country", "country", "country guitar"},
      {{"disco"}, "dance", "disco", "four on the floor dance"},
      {{"dance", "techno", "edm"}, "dance", "dance pop", "straight electronic dance"},
      {{"funk"}, "funk", "funk", "syncopated funk groove"},
      {{"swing", "bigband", "big band"}, "jazz", "swing", "swing big band"},
      {{"jazz"}, "jazz", "jazz", "jazz swing"},
      {{"bossa"}, "latin", "bossa nova", "bossa latin"},
      {{"salsa", "rumba", "cha cha", "bachata", "mambo", "latin"},
       "latin",
       "latin",
       "latin percussion"},
      {{"ballad", "slow"}, "pop", "ballad", "slow ballad"},
      {{"schlager"}, "pop", "schlager", "european schlager"},
      {{"gospel", "church", "worship"}, "gospel", "gospel", "gospel worship"},
      {{"march", "marsch"}, "march", "march", "march straight"},
      {{"polka"}, "entertainer", "polka", "polka"},
  };
  return table;
}

struct InstrumentRow {
  std::string_view family;
  std::string_view label;
};
// This order, not that of the families passed in, sets the order of the instruments and so which
// one becomes primary. A family without a row, such as "sound effects", adds no instrument.
constexpr InstrumentRow INSTRUMENTS[] = {
    {"piano", "piano"},      {"organ", "organ"},         {"guitar", "electric guitar"},
    {"bass", "bass guitar"}, {"strings", "strings"},     {"ensemble", "strings"},
    {"brass", "brass"},      {"reed", "saxophone"},      {"pipe", "flute"},
    {"synth lead", "synth"}, {"synth pad", "synth pad"}, {"ethnic", "ethnic"},
};

constexpr std::size_t MAX_KEYWORDS = 40;

// Lower-cased, every run of characters other than a-z and 0-9 one space; not trimmed.
std::string name_text(std::string_view filename) {
  const std::string lowered = lower_case(name_without_extension(filename));
  std::string text;
  text.reserve(lowered.size());
  // True while inside a run of separators, so that "rock_-_roll" becomes "rock roll". A leading
  // run still leaves one space at the front, which the keyword split has to skip.
  bool in_run = false;
  for (char c : lowered) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      text.push_back(c);
      in_run = false;
    } else if (!in_run) {
      text.push_back(' ');
      in_run = true;
    }
  }
  return text;
}

bool contains(const std::vector<std::string>& list, std::string_view item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

Value text_list(const std::vector<std::string>& items) {
  List list;
  list.reserve(items.size());
  for (const std::string& item : items) list.emplace_back(item);
  return Value(std::move(list));
}

// The first row of the keyword table with a word in the name text gives
// genre, subgenre and feel, and its words found become the matched words.
struct GenreMatch {
  std::string_view genre = "pop";
  std::string_view subgenre = "pop";
  std::string_view feel = "straight accompaniment";
  std::vector<std::string> matched;
};

GenreMatch match_genre(const std::string& text) {
  GenreMatch match;
  for (const GenreRow& row : genre_table()) {
    for (std::string_view word : row.words) {
      if (text.find(word) != std::string::npos) match.matched.emplace_back(word);
    }
    if (!match.matched.empty()) {
      match.genre = row.genre;
      match.subgenre = row.subgenre;
      match.feel = row.feel;
      break;
    }
  }
  return match;
}

// The labels of the instrument table whose family the style has, in the
// table's order, each once, then "drums".
std::vector<std::string> instruments_of(std::span<const std::string_view> families) {
  std::vector<std::string> instruments;
  for (const InstrumentRow& row : INSTRUMENTS) {
    const bool present = std::find(families.begin(), families.end(), row.family) != families.end();
    if (present && !contains(instruments, row.label)) instruments.emplace_back(row.label);
  }
  instruments.emplace_back("drums");
  return instruments;
}

// The first instrument that is neither drums nor the bass; "neutral" when none is.
std::string_view primary_instrument(const std::vector<std::string>& instruments) {
  for (const std::string& label : instruments) {
    if (label != "drums" && label != "bass guitar") return label;
  }
  return "neutral";
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text.push_back(' ');
    text += word;
  }
  return text;
}

// The energy ladder: the first step that the tempo or the note density reaches.
std::int64_t energy_of(double tempo, double density) {
  if (tempo >= 135 || density >= 150) return 8;
  if (tempo >= 115 || density >= 100) return 7;
  if (tempo >= 95 || density >= 65) return 6;
  if (tempo >= 78 || density >= 35) return 5;
  if (tempo >= 60) return 4;
  return 3;
}

std::string_view mood_of(std::int64_t energy) {
  return energy >= 7 ? "energetic" : energy <= 4 ? "relaxed" : "musical";
}

// The matched words, the words of the name text, the instruments, the genre
// and the subgenre, each once, the first MAX_KEYWORDS of them.
std::vector<std::string> keywords_of(const GenreMatch& match, const std::string& text,
                                     const std::vector<std::string>& instruments) {
  std::vector<std::string> keywords;
  auto add_keyword = [&](std::string_view word) {
    if (keywords.size() < MAX_KEYWORDS && !contains(keywords, word)) keywords.emplace_back(word);
  };
  for (const std::string& word : match.matched) add_keyword(word);
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t space = std::min(text.find(' ', i), text.size());
    if (space > i) add_keyword(std::string_view(text).substr(i, space - i));
    i = space + 1;
  }
  for (const std::string& label : instruments) add_keyword(label);
  add_keyword(match.genre);
  add_keyword(match.subgenre);
  return keywords;
}

// Records with the same instruments share one list of them.
Value supporting_instruments(const std::vector<std::string>& instruments) {
  static SharedValueCache<std::string> instrument_lists;
  std::string instruments_key;
  for (const std::string& label : instruments) (instruments_key += label) += '\n';
  return instrument_lists.get(instruments_key, [&] { return text_list(instruments); });
}

}  // namespace

std::string_view _program_family(std::int64_t program) {
  // The clamp keeps the index within 0 to 15, as 127 / 8 is 15.
  return FAMILIES[std::clamp<std::int64_t>(program, 0, 127) / 8];
}

double _note_density(std::int64_t note_count, double bars) {
  // A comparison with NaN is false, so NaN bars fall to 1.0 like short ones. 480 notes over 4 bars
  // give 120, over 0 bars 480.
  return static_cast<double>(note_count) / (bars >= 1.0 ? bars : 1.0);
}

Value _genre_profile(std::string_view filename, double tempo,
                     std::span<const std::string_view> families, std::int64_t note_count,
                     double bars) {
  const std::string text = name_text(filename);
  const GenreMatch match = match_genre(text);
  const std::vector<std::string> instruments = instruments_of(families);
  const std::int64_t energy = energy_of(tempo, _note_density(note_count, bars));

  Value profile = Value::object();
  Object& members = profile.as_object();
  members.reserve(20);
  members.append(key::GENRE, shared_text(match.genre));
  members.append(key::SUBGENRE, shared_text(match.subgenre));
  members.append(key::FEEL, shared_text(match.feel));
  members.append(key::MOOD, shared_text(mood_of(energy)));
  members.append(key::ENERGY, energy);
  members.append(key::KEYWORDS, text_list(keywords_of(match, text, instruments)));
  members.append(key::PRIMARY_INSTRUMENT, shared_text(primary_instrument(instruments)));
  members.append(key::SUPPORTING_INSTRUMENTS, supporting_instruments(instruments));
  members.append(key::ARRANGEMENT_FOCUS, commonly_shared_text(joined(instruments)));
  members.append(key::BEST_FOR_SONGS, shared_empty_list());
  members.append(key::BEST_FOR_ARTISTS, shared_empty_list());
  members.append(key::SIGNATURE_LEVEL, 0);
  members.append(key::SIGNATURE_REFERENCE, "");
  members.append(key::ANALYSIS_SOURCE, shared_text(local_source::ANALYSIS_SOURCE));
  return profile;
}

void _append_profile_facts(Value& profile, Value time_signature, double note_density,
                           Value program_families, std::string_view quality_status,
                           std::int64_t structure_score) {
  // Facts and KEYS are paired by index, so a change to one array needs the same change in the
  // other.
  Value facts[6] = {std::move(time_signature),   round_to(note_density, 2),
                    std::move(program_families), shared_text(quality_status),
                    Value(structure_score),      Value(ANALYSIS_VERSION)};
  static constexpr std::string_view KEYS[6] = {key::TIME_SIGNATURE,   key::NOTE_DENSITY,
                                               key::PROGRAM_FAMILIES, key::QUALITY_STATUS,
                                               key::STRUCTURE_SCORE,  key::ANALYSIS_VERSION};
  // Held keys keep their places (a stored profile); new ones go last.
  for (int i = 0; i < 6; ++i) profile.set(KEYS[i], std::move(facts[i]));
}

}  // namespace local_style_library
