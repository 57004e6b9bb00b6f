// Section audit: what each section of a style holds (its span on the
// timeline, its length in bars, its time signature, its notes and channels)
// and what looks cut badly. It walks a style file as the analysis does, with
// the same limits and rejections, but keeps the events the analysis only
// counts. Pure functions; any thread may call them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "local_style_library/errors.h"
#include "local_style_library/vocabulary.h"

namespace local_style_library {

// The slots of a style's structure, one per flag of the structure record in
// its order: Intro 1 to 3, Main A to D, Fill A to D, Ending 1 to 3, break.
inline constexpr int SLOT_INTRO_1 = 0;
inline constexpr int SLOT_MAIN_A = 3;
inline constexpr int SLOT_FILL_A = 7;
inline constexpr int SLOT_ENDING_1 = 11;
inline constexpr int SLOT_BREAK = 14;
inline constexpr int SLOT_COUNT = 15;

// A group of slots under one key of the structure record.
struct SlotGroup {
  std::string_view key;
  int first;  // its first slot
  int size;   // 1: the key holds one flag, not a list
};
inline constexpr SlotGroup SLOT_GROUPS[] = {{key::INTRO, SLOT_INTRO_1, 3},
                                            {key::MAIN, SLOT_MAIN_A, 4},
                                            {key::FILL, SLOT_FILL_A, 4},
                                            {key::ENDING, SLOT_ENDING_1, 3},
                                            {key::BREAK, SLOT_BREAK, 1}};

// The slots whose flags the canonical marker text `section` sets by the
// structure rule, bit i for slot i; 0 for a text that sets none ("main e").
std::uint16_t section_slots(std::string_view section);

// One section: from its marker to the next section marker on the timeline
// that the markers of all tracks share, the last one to the file's end.
struct SectionSpan {
  std::string section;  // the canonical marker text, as the record's `markers` lists it
  std::string
      marker;  // the marker's own text as decoded ("SInt" and "Intro A" both give "intro 1")
  std::int64_t start_tick = 0;
  std::int64_t end_tick = 0;
  // The length in bars, rounded to 2 decimals: over each part of the span
  // between time-signature changes, its ticks divided by that part's ticks
  // per bar, summed.
  double bars = 0.0;
  std::string time_signature;  // in force at start_tick, "N/D" (4/4 before any)
  std::int64_t notes = 0;      // note-ons of velocity above 0 inside the span
  std::uint16_t channels = 0;  // bit c: channel c + 1 has one of those notes
  std::uint16_t slots = 0;     // section_slots(section)
  // The set-up section that starts at the marker "SInt" (in any letter case,
  // with any spaces or signs around it): it plays nothing, so it is never
  // found empty, short or not a whole number of bars.
  bool setup = false;
};

// One finding of the audit.
struct SectionProblem {
  std::string_view problem;            // a key of section_problem (vocabulary.h)
  std::optional<std::size_t> section;  // the span it is about; none for the whole style
};

struct SectionAudit {
  std::int64_t ticks_per_quarter = 0;
  std::int64_t total_ticks = 0;
  std::int64_t notes_before_first = 0;  // notes before the first section marker
  std::vector<SectionSpan> sections;    // in timeline order
  // In timeline order: notes before the first marker, then for each span
  // whether its marker's words came before, whether it is empty, shorter
  // than one bar, or not a whole number of bars (some part of it between
  // time-signature changes fills no whole bars, on the exact ticks); or no
  // section marker at all.
  std::vector<SectionProblem> problems;
};

// The sections of the style file whose bytes are `data`, walked by the
// parser's rules: throws StyleScanError with the parser's message for every
// file that the analysis rejects. Holds the file's notes (8 bytes each)
// while it works.
SectionAudit audit_sections(std::span<const std::uint8_t> data);

// The same for the file at `path`, opened and read as analyze_style_file
// opens and reads it, with the same limits and messages; file-system errors
// pass as std::filesystem::filesystem_error.
SectionAudit audit_sections(const std::filesystem::path& path);

// The first span, other than the set-up one, whose text sets `slot`; nullopt
// when none does.
std::optional<std::size_t> first_section_of_slot(const SectionAudit& audit, int slot);

// The channel numbers (1 to 16) of `channels`, ascending.
std::vector<int> channel_numbers(std::uint16_t channels);

}  // namespace local_style_library
