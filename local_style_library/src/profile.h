// Musical profile: instrument families of program numbers and the small
// descriptive record stored under `ai_profile`. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "local_style_library/value.h"

namespace local_style_library {

inline constexpr std::int64_t ANALYSIS_VERSION = 2;

// The General MIDI family of a program number; values below 0 count as 0 and
// values above 127 as 127.
std::string_view _program_family(std::int64_t program);

// The musical profile up to `analysis_source`, before its parse facts
// (_append_profile_facts): genre, subgenre and feel from the
// words of the file name, instruments from the families, energy from the
// rounded tempo and the note density (`note_count` per bar, bars below 1
// counting as 1), mood, keywords (at most 40), and the fixed empty fields.
Value _genre_profile(std::string_view filename, double tempo,
                     std::span<const std::string_view> families, std::int64_t note_count,
                     double bars);

// The note density of the profile: notes per bar, bars below 1 (or not a
// number) counting as 1, unrounded.
double _note_density(std::int64_t note_count, double bars);

// Sets the parse facts on a profile, in order: time_signature,
// note_density (rounded to 2 decimals), program_families, quality_status,
// structure_score and analysis_version (ANALYSIS_VERSION). A key the profile
// holds keeps its place, a new one goes last. The parse and the upgraded copy
// of a stored record (_upgrade_style_record) both make their facts here.
void _append_profile_facts(Value& profile, Value time_signature, double note_density,
                           Value program_families, std::string_view quality_status,
                           std::int64_t structure_score);

}  // namespace local_style_library
