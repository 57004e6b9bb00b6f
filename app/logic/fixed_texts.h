// The app core's vocabulary: the library's record keys and quality statuses
// (local_style_library/vocabulary.h) under this namespace as key:: and
// status::, with the keys of the app core's own records (the scan summary,
// the reports, the clean library's manifest, the comparison, the section
// report), and the fixed texts that the app core itself writes into records
// and manifests, each defined once: Dutch data texts in every language, never
// translated (the window's own texts live in the catalogue).
#pragma once

#include <string_view>

#include "local_style_library/vocabulary.h"

namespace app_logic {

// Record key names: the library's (local_style_library::key), and those of
// the app core's own records. A constant is the key's text in upper case.
namespace key {
using namespace local_style_library::key;
// the scan summary (also root, found, complete, limited and failed of the library's)
inline constexpr std::string_view READABLE = "readable";
inline constexpr std::string_view BAD = "bad";
inline constexpr std::string_view DUPLICATE_COPIES = "duplicate_copies";
inline constexpr std::string_view DUPLICATE_GROUPS = "duplicate_groups";
inline constexpr std::string_view VARIANT_GROUPS = "variant_groups";
inline constexpr std::string_view USABLE = "usable";
// the report row and the JSON report (also version and scan_root)
inline constexpr std::string_view STATUS = "status";
inline constexpr std::string_view ADVICE = "advice";
inline constexpr std::string_view INTROS = "intros";
inline constexpr std::string_view VARIATIONS = "variations";
inline constexpr std::string_view FILLS = "fills";
inline constexpr std::string_view ENDINGS = "endings";
inline constexpr std::string_view MISSING_SECTIONS = "missing_sections";
inline constexpr std::string_view PROGRAM = "program";
inline constexpr std::string_view CREATED_AT = "created_at";
inline constexpr std::string_view READ_ONLY = "read_only";
inline constexpr std::string_view SUMMARY = "summary";
inline constexpr std::string_view RESULTS = "results";
// the clean library's manifest and the copy job's result (also source, path, failed)
inline constexpr std::string_view SOURCE_ROOT = "source_root";
inline constexpr std::string_view DESTINATION = "destination";
inline constexpr std::string_view SOURCE_UNCHANGED = "source_unchanged";
inline constexpr std::string_view SELECTION_MODE = "selection_mode";
inline constexpr std::string_view INCLUDE_LIMITED = "include_limited";
inline constexpr std::string_view COPIED = "copied";
inline constexpr std::string_view COPY_FAILURES = "copy_failures";
inline constexpr std::string_view COPIED_STYLES = "copied_styles";
inline constexpr std::string_view COPIED_TO = "copied_to";
inline constexpr std::string_view EXCLUDED = "excluded";
inline constexpr std::string_view REASON = "reason";
inline constexpr std::string_view MUSICAL_VARIANTS_KEPT = "musical_variants_kept";
// the styles that the player kept against the rules; only where the player chose
inline constexpr std::string_view KEPT_BY_USER = "kept_by_user";
inline constexpr std::string_view STOPPED = "stopped";  // only in a stopped copy's manifest
// the result of a clean library (pelmora-scan clean --json)
inline constexpr std::string_view LIBRARY = "library";
// the comparison of two collections (pelmora-scan compare)
inline constexpr std::string_view FOLDER = "folder";
inline constexpr std::string_view WITH = "with";
inline constexpr std::string_view COUNTS = "counts";
inline constexpr std::string_view EXACT = "exact";
inline constexpr std::string_view VARIANT = "variant";
inline constexpr std::string_view SAME_NAME = "same_name";
inline constexpr std::string_view NEW = "new";
inline constexpr std::string_view MISSING_FROM_FOLDER = "missing_from_folder";
inline constexpr std::string_view RELATION = "relation";
inline constexpr std::string_view MATCHES = "matches";
// the section report (pelmora-scan sections --json; also path, ticks_per_quarter,
// bars, time_signature, channels, error)
inline constexpr std::string_view SECTIONS = "sections";
inline constexpr std::string_view SECTION = "section";
inline constexpr std::string_view MARKER = "marker";
inline constexpr std::string_view START_TICK = "start_tick";
inline constexpr std::string_view END_TICK = "end_tick";
inline constexpr std::string_view NOTES = "notes";
inline constexpr std::string_view PROBLEMS = "problems";
inline constexpr std::string_view PROBLEM = "problem";
inline constexpr std::string_view TEXT = "text";
}  // namespace key

// The keys of the app core's own records above, once each.
inline constexpr std::string_view APP_KEYS[] = {
    key::READABLE,
    key::BAD,
    key::DUPLICATE_COPIES,
    key::DUPLICATE_GROUPS,
    key::VARIANT_GROUPS,
    key::USABLE,
    key::STATUS,
    key::ADVICE,
    key::INTROS,
    key::VARIATIONS,
    key::FILLS,
    key::ENDINGS,
    key::MISSING_SECTIONS,
    key::PROGRAM,
    key::CREATED_AT,
    key::READ_ONLY,
    key::SUMMARY,
    key::RESULTS,
    key::SOURCE_ROOT,
    key::DESTINATION,
    key::SOURCE_UNCHANGED,
    key::SELECTION_MODE,
    key::INCLUDE_LIMITED,
    key::COPIED,
    key::COPY_FAILURES,
    key::COPIED_STYLES,
    key::COPIED_TO,
    key::EXCLUDED,
    key::REASON,
    key::MUSICAL_VARIANTS_KEPT,
    key::KEPT_BY_USER,
    key::STOPPED,
    key::LIBRARY,
    key::FOLDER,
    key::WITH,
    key::COUNTS,
    key::EXACT,
    key::VARIANT,
    key::SAME_NAME,
    key::NEW,
    key::MISSING_FROM_FOLDER,
    key::RELATION,
    key::MATCHES,
    key::SECTIONS,
    key::SECTION,
    key::MARKER,
    key::START_TICK,
    key::END_TICK,
    key::NOTES,
    key::PROBLEMS,
    key::PROBLEM,
    key::TEXT,
};
namespace status = local_style_library::status;

// The `error` of an error record, or the message of a fatal scan failure, when
// what failed carries no message of its own. (The library's messages are
// local_style_library::msg.)
inline constexpr std::string_view UNKNOWN_FAILURE = "onbekende fout";

// The `error` of a copy failure whose file is no longer the one scanned: its
// size or its SHA-256 as read while copying differs from the scan's record.
inline constexpr std::string_view COPY_MISMATCH = "bestand is veranderd sinds de scan";

// The `reason` of a record that a clean library leaves out (exclusion_reason).
namespace exclusion {
inline constexpr std::string_view DAMAGED = "beschadigd/onbruikbaar";  // error record or damaged
inline constexpr std::string_view EXACT_DUPLICATE = "exact dubbel";
inline constexpr std::string_view LIMITED_NOT_CHOSEN = "beperkt - gebruiker koos alleen volledig";
inline constexpr std::string_view COMPLETE_NOT_CHOSEN = "volledig - gebruiker koos alleen beperkt";
// A style that the player chose to leave out (the window's own choices).
inline constexpr std::string_view LEFT_OUT_BY_USER = "door gebruiker weggelaten";
}  // namespace exclusion

// The clean modes: a clean library's `selection_mode` (its manifest), the
// values of pelmora-scan clean --mode and of the window's clean-mode selector.
namespace clean_mode {
inline constexpr std::string_view COMPLETE = "complete";
inline constexpr std::string_view COMPLETE_AND_LIMITED = "complete_limited";
inline constexpr std::string_view LIMITED = "limited";
// The mode that the window and pelmora-scan clean start with, and whose rules
// a mode of no other name follows.
inline constexpr std::string_view DEFAULT = COMPLETE_AND_LIMITED;
}  // namespace clean_mode

// The `relation` of a style of the compared folder to the other collection
// (compare_collections).
namespace relation {
inline constexpr std::string_view EXACT = "exact";          // the same bytes
inline constexpr std::string_view VARIANT = "variant";      // the same music
inline constexpr std::string_view SAME_NAME = "same_name";  // the same file name, other content
inline constexpr std::string_view NEW = "new";
inline constexpr std::string_view FAILED = "failed";  // a file that could not be analysed
}  // namespace relation

}  // namespace app_logic
