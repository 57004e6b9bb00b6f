// The library's vocabulary: every key name that the library writes into a
// record (style records, profiles, the style index and its queries), the
// quality statuses, and the other fixed texts that records hold as values.
// Each is defined here once; code names the constant, never the text. Statuses
// and values are Dutch or English data texts in every language: the window
// translates a status only for display. The keys of the app's own records
// (scan summary, reports, manifest, comparison) live in app/logic/fixed_texts.h.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>

namespace local_style_library {

// Record key names. A constant is the key's text in upper case, except
// ERROR_MESSAGE ("error"), since windows.h defines ERROR as a macro.
namespace key {
// style record: file facts
inline constexpr std::string_view ID = "id";
inline constexpr std::string_view NAME = "name";
inline constexpr std::string_view FILENAME = "filename";
inline constexpr std::string_view PATH = "path";
inline constexpr std::string_view SIZE = "size";
inline constexpr std::string_view MTIME_NS = "mtime_ns";
inline constexpr std::string_view SHA256 = "sha256";
inline constexpr std::string_view SOURCE = "source";
inline constexpr std::string_view SOURCE_LABEL = "source_label";
inline constexpr std::string_view SCAN_ROOT = "scan_root";
// style record: the parse result
inline constexpr std::string_view MIDI_FORMAT = "midi_format";
inline constexpr std::string_view TRACK_COUNT = "track_count";
inline constexpr std::string_view TICKS_PER_QUARTER = "ticks_per_quarter";
inline constexpr std::string_view TEMPO = "tempo";
inline constexpr std::string_view TIME_SIGNATURE = "time_signature";
inline constexpr std::string_view BARS = "bars";
inline constexpr std::string_view NOTE_COUNT = "note_count";
inline constexpr std::string_view AVERAGE_VELOCITY = "average_velocity";
inline constexpr std::string_view CHANNELS = "channels";
inline constexpr std::string_view PROGRAMS = "programs";
inline constexpr std::string_view PROGRAM_FAMILIES = "program_families";
inline constexpr std::string_view MARKERS = "markers";
inline constexpr std::string_view STRUCTURE = "structure";
inline constexpr std::string_view FORMAT = "format";
inline constexpr std::string_view HAS_CASM = "has_casm";
inline constexpr std::string_view QUALITY_STATUS = "quality_status";
inline constexpr std::string_view STRUCTURE_SCORE = "structure_score";
inline constexpr std::string_view MUSICAL_SHA256 = "musical_sha256";
inline constexpr std::string_view BEHAVIOR_SHA256 = "behavior_sha256";
inline constexpr std::string_view AI_PROFILE = "ai_profile";
// style record: duplicate and variant marks
inline constexpr std::string_view DUPLICATE_COUNT = "duplicate_count";
inline constexpr std::string_view VARIANT_COUNT = "variant_count";
inline constexpr std::string_view DUPLICATE_OF = "duplicate_of";
inline constexpr std::string_view DUPLICATE_KIND = "duplicate_kind";
inline constexpr std::string_view DUPLICATE_PRIMARY_PATH = "duplicate_primary_path";
inline constexpr std::string_view VARIANT_KIND = "variant_kind";
inline constexpr std::string_view VARIANT_PATHS = "variant_paths";
// structure record
inline constexpr std::string_view INTRO = "intro";
inline constexpr std::string_view MAIN = "main";
inline constexpr std::string_view FILL = "fill";
inline constexpr std::string_view ENDING = "ending";
inline constexpr std::string_view BREAK = "break";
// musical profile (also time_signature, program_families, quality_status,
// structure_score)
inline constexpr std::string_view GENRE = "genre";
inline constexpr std::string_view SUBGENRE = "subgenre";
inline constexpr std::string_view FEEL = "feel";
inline constexpr std::string_view MOOD = "mood";
inline constexpr std::string_view ENERGY = "energy";
inline constexpr std::string_view KEYWORDS = "keywords";
inline constexpr std::string_view PRIMARY_INSTRUMENT = "primary_instrument";
inline constexpr std::string_view SUPPORTING_INSTRUMENTS = "supporting_instruments";
inline constexpr std::string_view ARRANGEMENT_FOCUS = "arrangement_focus";
inline constexpr std::string_view BEST_FOR_SONGS = "best_for_songs";
inline constexpr std::string_view BEST_FOR_ARTISTS = "best_for_artists";
inline constexpr std::string_view SIGNATURE_LEVEL = "signature_level";
inline constexpr std::string_view SIGNATURE_REFERENCE = "signature_reference";
inline constexpr std::string_view ANALYSIS_SOURCE = "analysis_source";
inline constexpr std::string_view NOTE_DENSITY = "note_density";
inline constexpr std::string_view ANALYSIS_VERSION = "analysis_version";
// error record (record_type, filename, name, path, error, quality_status)
inline constexpr std::string_view RECORD_TYPE = "record_type";
inline constexpr std::string_view ERROR_MESSAGE = "error";
// index scan result (also found, failed, complete, limited; and the root of
// the app's scan summary)
inline constexpr std::string_view ROOT = "root";
inline constexpr std::string_view FOUND = "found";
inline constexpr std::string_view COMPLETE = "complete";
inline constexpr std::string_view LIMITED = "limited";
inline constexpr std::string_view FAILED = "failed";
// style index, its scan result, duplicate statistics and queries
inline constexpr std::string_view VERSION = "version";
inline constexpr std::string_view ROOTS = "roots";
inline constexpr std::string_view STYLES = "styles";
inline constexpr std::string_view LAST_SCAN = "last_scan";
inline constexpr std::string_view INDEXED = "indexed";
inline constexpr std::string_view FAILURES = "failures";
inline constexpr std::string_view DUPLICATE_EXAMPLES = "duplicate_examples";
inline constexpr std::string_view EXACT_GROUPS = "exact_groups";
inline constexpr std::string_view EXACT_DUPLICATES = "exact_duplicates";
inline constexpr std::string_view MUSICAL_VARIANT_GROUPS = "musical_variant_groups";
inline constexpr std::string_view UNUSABLE = "unusable";
inline constexpr std::string_view TOTAL_INDEXED = "total_indexed";
inline constexpr std::string_view FILE = "file";
inline constexpr std::string_view SAME_AS = "same_as";
inline constexpr std::string_view TOTAL = "total";
inline constexpr std::string_view SEARCHABLE = "searchable";
inline constexpr std::string_view VARIANT_STYLES = "variant_styles";
inline constexpr std::string_view DUPLICATE_SOURCES = "duplicate_sources";
inline constexpr std::string_view ADDED_LOCAL = "added_local";
inline constexpr std::string_view HIDDEN_EXACT_DUPLICATES = "hidden_exact_duplicates";
}  // namespace key

namespace detail {
// The key lists `lists` one after another, as one array.
template <std::size_t... N>
constexpr std::array<std::string_view, (N + ...)> joined_keys(
    const std::string_view (&... lists)[N]) {
  std::array<std::string_view, (N + ...)> all{};
  std::size_t at = 0;
  ((std::copy(std::begin(lists), std::end(lists), all.begin() + at), at += N), ...);
  return all;
}
}  // namespace detail

// The file facts of a style record, in their order, as analyze_style_file
// sets them before the parse result.
inline constexpr std::string_view FILE_FACT_KEYS[] = {
    key::ID,       key::NAME,   key::FILENAME, key::PATH,         key::SIZE,
    key::MTIME_NS, key::SHA256, key::SOURCE,   key::SOURCE_LABEL, key::SCAN_ROOT,
};

// The keys of the parse result, in their order, as _parse_style sets them.
inline constexpr std::string_view PARSE_RESULT_KEYS[] = {
    key::MIDI_FORMAT,     key::TRACK_COUNT,    key::TICKS_PER_QUARTER, key::TEMPO,
    key::TIME_SIGNATURE,  key::BARS,           key::NOTE_COUNT,        key::AVERAGE_VELOCITY,
    key::CHANNELS,        key::PROGRAMS,       key::PROGRAM_FAMILIES,  key::MARKERS,
    key::STRUCTURE,       key::FORMAT,         key::HAS_CASM,          key::QUALITY_STATUS,
    key::STRUCTURE_SCORE, key::MUSICAL_SHA256, key::BEHAVIOR_SHA256,   key::AI_PROFILE,
};

// The keys of a style record as analyze_style_file makes it, in their order:
// the file facts, then the parse result.
inline constexpr auto STYLE_RECORD_KEYS = detail::joined_keys(FILE_FACT_KEYS, PARSE_RESULT_KEYS);

// The marks that mark_duplicates adds to a style record (mark_variant_paths
// adds VARIANT_PATHS).
inline constexpr std::string_view DUPLICATE_MARK_KEYS[] = {
    key::DUPLICATE_COUNT, key::VARIANT_COUNT,          key::DUPLICATE_OF,
    key::DUPLICATE_KIND,  key::DUPLICATE_PRIMARY_PATH, key::VARIANT_KIND,
};

namespace detail {
inline constexpr std::string_view OTHER_KEYS[] = {
    key::VARIANT_PATHS,
    key::INTRO,
    key::MAIN,
    key::FILL,
    key::ENDING,
    key::BREAK,
    key::GENRE,
    key::SUBGENRE,
    key::FEEL,
    key::MOOD,
    key::ENERGY,
    key::KEYWORDS,
    key::PRIMARY_INSTRUMENT,
    key::SUPPORTING_INSTRUMENTS,
    key::ARRANGEMENT_FOCUS,
    key::BEST_FOR_SONGS,
    key::BEST_FOR_ARTISTS,
    key::SIGNATURE_LEVEL,
    key::SIGNATURE_REFERENCE,
    key::ANALYSIS_SOURCE,
    key::NOTE_DENSITY,
    key::ANALYSIS_VERSION,
    key::RECORD_TYPE,
    key::ERROR_MESSAGE,
    key::ROOT,
    key::FOUND,
    key::COMPLETE,
    key::LIMITED,
    key::FAILED,
    key::VERSION,
    key::ROOTS,
    key::STYLES,
    key::LAST_SCAN,
    key::INDEXED,
    key::FAILURES,
    key::DUPLICATE_EXAMPLES,
    key::EXACT_GROUPS,
    key::EXACT_DUPLICATES,
    key::MUSICAL_VARIANT_GROUPS,
    key::UNUSABLE,
    key::TOTAL_INDEXED,
    key::FILE,
    key::SAME_AS,
    key::TOTAL,
    key::SEARCHABLE,
    key::VARIANT_STYLES,
    key::DUPLICATE_SOURCES,
    key::ADDED_LOCAL,
    key::HIDDEN_EXACT_DUPLICATES,
};
}  // namespace detail

// Every key name above, once each. Members under these names share one static
// copy of the name (see Key in value.h).
inline constexpr auto SYSTEM_KEYS =
    detail::joined_keys(FILE_FACT_KEYS, PARSE_RESULT_KEYS, DUPLICATE_MARK_KEYS, detail::OTHER_KEYS);

// The quality statuses of `quality_status`, Dutch in data in every language.
namespace status {
inline constexpr std::string_view COMPLETE = "volledig";
inline constexpr std::string_view LIMITED = "beperkt";
inline constexpr std::string_view DAMAGED = "beschadigd/onbruikbaar";
}  // namespace status

// `record_type` of an error record, the stand-in for a file that failed; a
// style record has no `record_type`.
namespace record_type {
inline constexpr std::string_view ERROR_RECORD = "error";
}

// `duplicate_kind` of an exact copy; a record that is not one has no `duplicate_kind`.
namespace duplicate_kind {
inline constexpr std::string_view EXACT = "exact";
}

// `variant_kind` of a musical variant: the same behaviour fingerprint (events
// and CASM chunk) with other bytes, or the same musical fingerprint (events)
// with another CASM chunk.
namespace variant_kind {
inline constexpr std::string_view SAME_MUSIC_AND_CASM = "same_music_and_casm";
inline constexpr std::string_view SAME_MIDI_PATTERN = "same_midi_pattern";
}  // namespace variant_kind

// `format` of a style record.
namespace formats {
inline constexpr std::string_view SMF = "SMF";
inline constexpr std::string_view SFF1 = "SFF1";
inline constexpr std::string_view SFF2 = "SFF2";
}  // namespace formats

// `problem` of a section audit's finding: a stable key for scripts, whose
// text in each language is the catalogue's "section_problem_" + key.
namespace section_problem {
inline constexpr std::string_view EMPTY = "empty";                // a span without notes
inline constexpr std::string_view SHORT = "short";                // shorter than one bar
inline constexpr std::string_view PARTIAL_BAR = "partial_bar";    // not a whole number of bars
inline constexpr std::string_view MARKED_TWICE = "marked_twice";  // its marker text came before
inline constexpr std::string_view NOTES_BEFORE_FIRST = "notes_before_first";
inline constexpr std::string_view NO_MARKERS = "no_markers";
}  // namespace section_problem

// The fixed file facts of every style record that a local analysis makes:
// `id` is ID_PREFIX followed by the file's `sha256`.
namespace local_source {
inline constexpr std::string_view ID_PREFIX = "local:";
inline constexpr std::string_view SOURCE = "local_yamaha_library";
inline constexpr std::string_view SOURCE_LABEL = "Mijn Yamaha";
// `analysis_source` of the musical profile.
inline constexpr std::string_view ANALYSIS_SOURCE = "local_style_scan";
}  // namespace local_source

}  // namespace local_style_library
