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

  // These defaults stand when no row matches the name.
  std::string_view genre = "pop";
  std::string_view subgenre = "pop";
  std::string_view feel = "straight accompaniment";
  std::vector<std::string> matched;
  for (const GenreRow& row : genre_table()) {
    for (std::string_view word : row.words) {
      // A substring test, so one name can match several words of a row: "rocknroll" yields both
      // "rock" and "rocknroll". All of them are kept as keywords.
      if (text.find(word) != std::string::npos) matched.emplace_back(word);
    }
    if (!matched.empty()) {
      genre = row.genre;
      subgenre = row.subgenre;
      feel = row.feel;
      break;
    }
  }

  std::vector<std::string> instruments;
  for (const InstrumentRow& row : INSTRUMENTS) {
    const bool present = std::find(families.begin(), families.end(), row.family) != families.end();
    // "strings" and "ensemble" share the label "strings", so a label already listed is not added
    // twice.
    if (present && !contains(instruments, row.label)) instruments.emplace_back(row.label);
  }
  // Added whatever the families are, so the list is never empty.
  instruments.emplace_back("drums");
  // Bass and drums do not count as a lead: a style with just those two stays "neutral". The view
  // points into `instruments`, which must not change until the profile is built.
  std::string_view primary = "neutral";
  for (const std::string& label : instruments) {
    if (label != "drums" && label != "bass guitar") {
      primary = label;
      break;
    }
  }
  std::string focus;
  for (const std::string& label : instruments) {
    if (!focus.empty()) focus.push_back(' ');
    focus += label;
  }

  const double density = _note_density(note_count, bars);
  // Tempo or density alone is enough for a level, and the highest level is tested first. Tempo 100
  // with density 120 misses 8 but reaches 7 through its density. Level 4 depends on tempo alone;
  // slower and sparser styles keep 3.
  std::int64_t energy = 3;
  if (tempo >= 135 || density >= 150) {
    energy = 8;
  } else if (tempo >= 115 || density >= 100) {
    energy = 7;
  } else if (tempo >= 95 || density >= 65) {
    energy = 6;
  } else if (tempo >= 78 || density >= 35) {
    energy = 5;
  } else if (tempo >= 60) {
    energy = 4;
  }
  // Levels 5 and 6 are the ones left for "musical".
  const std::string_view mood = energy >= 7 ? "energetic" : energy <= 4 ? "relaxed" : "musical";

  std::vector<std::string> keywords;
  // Once the limit is reached further words are dropped silently, so the order of the calls below
  // decides what survives: matched genre words first, then the name's own words, the instruments,
  // and last the genre and subgenre.
  auto add_keyword = [&](std::string_view word) {
    if (keywords.size() < MAX_KEYWORDS && !contains(keywords, word)) keywords.emplace_back(word);
  };
  for (const std::string& word : matched) add_keyword(word);
  for (std::size_t i = 0; i < text.size();) {
    // Without a further space find() returns npos, which min() turns into the end of the text. In
    // " waltz 2" the first pass finds a space at 0 and adds nothing, then "waltz" and "2" follow.
    const std::size_t space = std::min(text.find(' ', i), text.size());
    if (space > i) add_keyword(std::string_view(text).substr(i, space - i));
    i = space + 1;
  }
  for (const std::string& label : instruments) add_keyword(label);
  add_keyword(genre);
  add_keyword(subgenre);

  Value profile = Value::object();
  Object& members = profile.as_object();
  // Room for the 14 members appended here and the six that _append_profile_facts may add later.
  members.reserve(20);
  members.append(key::GENRE, shared_text(genre));
  members.append(key::SUBGENRE, shared_text(subgenre));
  members.append(key::FEEL, shared_text(feel));
  members.append(key::MOOD, shared_text(mood));
  members.append(key::ENERGY, energy);
  members.append(key::KEYWORDS, text_list(keywords));
  members.append(key::PRIMARY_INSTRUMENT, shared_text(primary));
  // Records with the same instruments share one list of them.
  static SharedValueCache<std::string> instrument_lists;
  // Labels contain spaces themselves, so a newline ends each one in the key; otherwise "synth"
  // followed by "pad" would look like "synth pad".
  std::string instruments_key;
  for (const std::string& label : instruments) (instruments_key += label) += '\n';
  members.append(key::SUPPORTING_INSTRUMENTS,
                 instrument_lists.get(instruments_key, [&] { return text_list(instruments); }));
  // The focus depends on the instruments alone, so it repeats across styles and goes to the
  // process-wide cache.
  members.append(key::ARRANGEMENT_FOCUS, commonly_shared_text(focus));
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
