// Section markers and quality.
#include "markers.h"

#include <algorithm>
#include <array>
#include <bit>

#include "local_style_library/section_audit.h"
#include "local_style_library/style_analysis.h"
#include "local_style_library/text.h"
#include "local_style_library/vocabulary.h"
#include "utf8.h"

namespace local_style_library {
namespace {

// ASCII bytes are stepped over singly; at each other position utf8_sequence_length decides, and
// its 0 ends the test. An empty payload counts as valid.
bool valid_utf8(const std::uint8_t* p, std::size_t n) {
  for (std::size_t i = 0; i < n;) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    const std::size_t len =
        utf8_sequence_length(std::string_view(reinterpret_cast<const char*>(p), n), i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

// Windows-1252 for 0x80 to 0x9F; 0 marks the five undefined bytes.
constexpr std::array<char16_t, 32> CP1252_HIGH = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Only the two ends are cut: inner NULs and spaces stay, and so do tabs and line breaks anywhere.
// For a text of nothing but NULs and spaces, begin reaches end and the result is empty.
std::string trim_nul_space(std::string text) {
  auto strip = [](char c) { return c == '\0' || c == ' '; };
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && strip(text[begin])) ++begin;
  while (end > begin && strip(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

struct Alias {
  std::string_view key;
  std::string_view value;
};
// Keys are compared with the whole text, so they must be in the form _canonical_marker builds:
// lower case, single spaces. "fill in ac" has no entry; it is kept through its prefix, but
// _apply_marker then finds 'i' after "fill " and sets no flag.
constexpr Alias ALIASES[] = {
    {"sint", "intro 1"},      {"intro a", "intro 1"},   {"intro b", "intro 2"},
    {"intro c", "intro 3"},   {"main a", "main a"},     {"main b", "main b"},
    {"main c", "main c"},     {"main d", "main d"},     {"fill in aa", "fill a"},
    {"fill in ab", "fill a"}, {"fill in ba", "fill b"}, {"fill in bb", "fill b"},
    {"fill in cc", "fill c"}, {"fill in dd", "fill d"}, {"break aa", "break"},
    {"break bb", "break"},    {"break cc", "break"},    {"break dd", "break"},
    {"ending a", "ending 1"}, {"ending b", "ending 2"}, {"ending c", "ending 3"},
};
constexpr std::string_view SECTION_PREFIXES[] = {"intro", "main", "fill", "break", "ending"};

// Each byte of a non-ASCII UTF-8 character fails both ranges, so such a character separates words
// in _canonical_marker.
bool is_alnum_lower(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// White space as the section patterns know it (the ASCII range).
bool is_white(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r') || (c >= '\x1c' && c <= '\x1f');
}

// The character after "prefix", one or more white-space characters, when
// `text` begins so; otherwise '\0'.
char after_prefix_and_space(std::string_view text, std::string_view prefix) {
  // '\0' lies outside every range _apply_marker tests, so a text that does not fit sets nothing.
  if (!text.starts_with(prefix)) return '\0';
  std::size_t i = prefix.size();
  if (i >= text.size() || !is_white(text[i])) return '\0';
  while (i < text.size() && is_white(text[i])) ++i;
  // Only one character is looked at: "intro 12" gives '1' and counts as intro 1.
  return i < text.size() ? text[i] : '\0';
}

// The group must already hold a list longer than `index`. The ranges tested in _apply_marker match
// the list lengths of _empty_structure, so change them together. A repeated marker leaves the flag
// at 1.
void set_flag(Value& structure, std::string_view group, std::size_t index) {
  structure[group].as_list()[index] = Value(1);
}

std::int64_t count_set(const Value* section) {
  if (section == nullptr) return 0;
  if (section->is_list()) {
    std::int64_t n = 0;
    for (const Value& entry : section->as_list()) n += entry.is_set() ? 1 : 0;
    return n;
  }
  return section->is_set() ? 1 : 0;
}

}  // namespace

std::string _decode_text(std::span<const std::uint8_t> payload) {
  const std::uint8_t* p = payload.data();
  const std::size_t n = payload.size();
  // UTF-8 goes first because its multi-byte sequences would also pass as Windows-1252: C3 A9 is
  // one character here but would become two below.
  if (valid_utf8(p, n)) return trim_nul_space(std::string(reinterpret_cast<const char*>(p), n));
  // One undefined byte switches the whole payload to ISO-8859-1. In 80 81, the 80 then becomes
  // U+0080, not U+20AC.
  bool cp1252 = true;
  for (std::size_t i = 0; i < n && cp1252; ++i) {
    if (p[i] >= 0x80 && p[i] <= 0x9F && CP1252_HIGH[p[i] - 0x80] == 0) cp1252 = false;
  }
  std::string out;
  out.reserve(n * 2);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t b = p[i];
    if (cp1252 && b >= 0x80 && b <= 0x9F) {
      append_utf8(out, CP1252_HIGH[b - 0x80]);
    } else {
      append_utf8(out, b);  // ISO-8859-1 and the rest of Windows-1252 agree
    }
  }
  return trim_nul_space(std::move(out));
}

std::string _decode_text(std::string_view payload) {
  return _decode_text(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()));
}

namespace {

// _marker_words, inline in the canonicalisation of every marker of a walk.
[[gnu::always_inline]] inline std::string marker_words(std::string_view text) {
  if (text.empty()) return {};
  const std::string lowered = lower_case(text);
  std::string words;
  words.reserve(lowered.size());
  bool pending_space = false;
  for (char c : lowered) {
    if (is_alnum_lower(c)) {
      if (pending_space && !words.empty()) words.push_back(' ');
      pending_space = false;
      words.push_back(c);
    } else {
      pending_space = true;
    }
  }
  return words;
}

}  // namespace

std::string _marker_words(std::string_view text) { return marker_words(text); }

std::string _canonical_marker(std::string_view text) {
  std::string canonical = marker_words(text);
  for (const Alias& alias : ALIASES) {
    if (canonical == alias.key) return std::string(alias.value);
  }
  for (std::string_view prefix : SECTION_PREFIXES) {
    if (std::string_view(canonical).starts_with(prefix)) return canonical;
  }
  return {};
}

Value _empty_structure() {
  Value structure = Value::object();
  Object& members = structure.as_object();
  // structure_flags in parser.cpp expects exactly these five members and list lengths; a structure
  // of another form is no longer shared between records.
  members.reserve(5);
  members.append(key::INTRO, List{0, 0, 0});
  members.append(key::MAIN, List{0, 0, 0, 0});
  members.append(key::FILL, List{0, 0, 0, 0});
  members.append(key::ENDING, List{0, 0, 0});
  members.append(key::BREAK, 0);
  return structure;
}

std::uint16_t section_slots(std::string_view section) {
  // "intro", "main", "fill" and "ending", white space, then a digit or letter
  // of the range; each pattern is anchored at the start, so the first letter
  // tells which one may match.
  struct SlotPattern {
    std::string_view prefix;
    char first, last;  // the range after the white space
    int slot;          // the slot of `first`
  };
  static constexpr SlotPattern PATTERNS[] = {{"intro", '1', '3', SLOT_INTRO_1},
                                             {"main", 'a', 'd', SLOT_MAIN_A},
                                             {"fill", 'a', 'd', SLOT_FILL_A},
                                             {"ending", '1', '3', SLOT_ENDING_1}};
  if (section.empty()) return 0;
  for (const SlotPattern& pattern : PATTERNS) {
    if (section.front() != pattern.prefix.front()) continue;
    const char c = after_prefix_and_space(section, pattern.prefix);
    if (c < pattern.first || c > pattern.last) return 0;
    return static_cast<std::uint16_t>(1u << (pattern.slot + (c - pattern.first)));
  }
  return section.starts_with("break") ? static_cast<std::uint16_t>(1u << SLOT_BREAK) : 0;
}

void _apply_marker(Value& structure, std::string_view marker) {
  // A marker sets one slot at most.
  for (unsigned slots = section_slots(marker); slots != 0; slots &= slots - 1) {
    const int slot = std::countr_zero(slots);
    const SlotGroup* group = SLOT_GROUPS;
    while (slot >= group->first + group->size) ++group;
    if (group->size == 1) {
      structure.set(group->key, 1);
    } else {
      set_flag(structure, group->key, static_cast<std::size_t>(slot - group->first));
    }
  }
}

// The reasons of app/logic/reasons.cpp name the rules that fail here, as they
// are applied here: keep the two in step (tests/app/reasons_test.cpp).
std::pair<std::string, std::int64_t> _quality_status(const Value& structure, bool has_casm,
                                                     std::int64_t note_count) {
  const std::int64_t intros = count_set(structure.find(key::INTRO));
  const std::int64_t mains = count_set(structure.find(key::MAIN));
  const std::int64_t endings = count_set(structure.find(key::ENDING));
  const std::int64_t fills = count_set(structure.find(key::FILL));
  // The flags of a full structure with CASM add up to 30 + 48 + 30 + 12 + 10 = 130, hence the cap.
  // One intro, two mains, one ending and CASM give 54. The break flag adds nothing.
  const std::int64_t score = std::min<std::int64_t>(
      100, 10 * intros + 12 * mains + 10 * endings + 3 * fills + (has_casm ? 10 : 0));
  // This test comes before the thresholds, so a style without notes is damaged even when every
  // section is present. The score is returned unchanged beside it.
  if (note_count <= 0 || !has_casm || mains == 0) return {std::string(status::DAMAGED), score};
  if (intros >= COMPLETE_INTROS && mains >= COMPLETE_MAINS && endings >= COMPLETE_ENDINGS)
    return {std::string(status::COMPLETE), score};
  return {std::string(status::LIMITED), score};
}

}  // namespace local_style_library
