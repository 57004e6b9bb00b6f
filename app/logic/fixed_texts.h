// The app core's vocabulary: the library's record keys and quality statuses
// (local_style_library/vocabulary.h) under this namespace as key:: and
// status::, and the fixed texts that the app core itself writes into records
// and manifests, each defined once: Dutch data texts in every language, never
// translated (the window's own texts live in the catalogue).
#pragma once

#include <string_view>

#include "local_style_library/vocabulary.h"

namespace app_logic {

namespace key = local_style_library::key;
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
