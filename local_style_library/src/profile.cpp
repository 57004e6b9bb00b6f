// Musical profile.
#include "profile.h"

#include <algorithm>
#include <vector>

#include "local_style_library/numbers.h"
#include "local_style_library/text.h"

namespace local_style_library {
namespace {

constexpr std::string_view FAMILIES[16] = {"piano",         "chromatic percussion",
                                           "organ",         "guitar",
                                           "bass",          "strings",
                                           "ensemble",      "brass",
                                           "reed",          "pipe",
                                           "synth lead",    "synth pad",
                                           "synth effects", "ethnic",
                                           "percussive",    "sound effects"};

struct GenreRow {
  std::vector<std::string_view> words;
  std::string_view genre;
  std::string_view subgenre;
  std::string_view feel;
};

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
constexpr InstrumentRow INSTRUMENTS[] = {
    {"piano", "piano"},      {"organ", "organ"},         {"guitar", "electric guitar"},
    {"bass", "bass guitar"}, {"strings", "strings"},     {"ensemble", "strings"},
    {"brass", "brass"},      {"reed", "saxophone"},      {"pipe", "flute"},
    {"synth lead", "synth"}, {"synth pad", "synth pad"}, {"ethnic", "ethnic"},
};

constexpr std::size_t MAX_KEYWORDS = 40;

// The file name without its last extension; a dot that is the first or the
// last character starts no extension.
std::string_view stem(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return name;
  return name.substr(0, dot);
}

// Lower-cased, every run of characters other than a-z and 0-9 one space; not trimmed.
std::string name_text(std::string_view filename) {
  const std::string lowered = lower_case(stem(filename));
  std::string text;
  text.reserve(lowered.size());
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
  return FAMILIES[std::clamp<std::int64_t>(program, 0, 127) / 8];
}

double _note_density(std::int64_t note_count, double bars) {
  return static_cast<double>(note_count) / (bars < 1.0 ? 1.0 : bars);
}

Value _genre_profile(std::string_view filename, double tempo,
                     std::span<const std::string_view> families, std::int64_t note_count,
                     double bars) {
  const std::string text = name_text(filename);

  std::string_view genre = "pop";
  std::string_view subgenre = "pop";
  std::string_view feel = "straight accompaniment";
  std::vector<std::string> matched;
  for (const GenreRow& row : genre_table()) {
    for (std::string_view word : row.words) {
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
    if (present && !contains(instruments, row.label)) instruments.emplace_back(row.label);
  }
  instruments.emplace_back("drums");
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
  const std::string_view mood = energy >= 7 ? "energetic" : energy <= 4 ? "relaxed" : "musical";

  std::vector<std::string> keywords;
  auto add_keyword = [&](std::string_view word) {
    if (keywords.size() < MAX_KEYWORDS && !contains(keywords, word)) keywords.emplace_back(word);
  };
  for (const std::string& word : matched) add_keyword(word);
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t space = std::min(text.find(' ', i), text.size());
    if (space > i) add_keyword(std::string_view(text).substr(i, space - i));
    i = space + 1;
  }
  for (const std::string& label : instruments) add_keyword(label);
  add_keyword(genre);
  add_keyword(subgenre);

  Value profile = Value::object();
  Object& members = profile.as_object();
  members.reserve(20);
  members.append("genre", genre);
  members.append("subgenre", subgenre);
  members.append("feel", feel);
  members.append("mood", mood);
  members.append("energy", energy);
  members.append("keywords", text_list(keywords));
  members.append("primary_instrument", primary);
  members.append("supporting_instruments", text_list(instruments));
  members.append("arrangement_focus", focus);
  members.append("best_for_songs", Value::list());
  members.append("best_for_artists", Value::list());
  members.append("signature_level", 0);
  members.append("signature_reference", "");
  members.append("analysis_source", "local_style_scan");
  return profile;
}

void _append_profile_facts(Value& profile, std::string_view time_signature, double note_density,
                           Value program_families, std::string_view quality_status,
                           std::int64_t structure_score) {
  Value facts[6] = {Value(time_signature), round_to(note_density, 2), std::move(program_families),
                    Value(quality_status), Value(structure_score),    Value(ANALYSIS_VERSION)};
  static constexpr std::string_view KEYS[6] = {"time_signature",   "note_density",
                                               "program_families", "quality_status",
                                               "structure_score",  "analysis_version"};
  // Held keys keep their places (a stored profile); new ones go last.
  for (int i = 0; i < 6; ++i) profile.set(KEYS[i], std::move(facts[i]));
}

}  // namespace local_style_library
