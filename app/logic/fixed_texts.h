// The fixed texts that the app core writes into records and manifests, each
// defined once: Dutch data texts in every language, never translated (the
// window's own texts live in the catalogue). The record keys and quality
// statuses are the library's (local_style_library/vocabulary.h).
#pragma once

#include <string_view>

namespace scanner_app {

namespace msg {
// The `error` of an error record, or the message of a fatal scan failure, when
// what failed carries no message of its own.
inline constexpr std::string_view UNKNOWN_FAILURE = "onbekende fout";
}  // namespace msg

// The `reason` of a record that a clean library leaves out (exclusion_reason).
namespace exclusion {
inline constexpr std::string_view DAMAGED = "beschadigd/onbruikbaar";  // error record or damaged
inline constexpr std::string_view EXACT_DUPLICATE = "exact dubbel";
inline constexpr std::string_view LIMITED_NOT_CHOSEN = "beperkt - gebruiker koos alleen volledig";
inline constexpr std::string_view COMPLETE_NOT_CHOSEN = "volledig - gebruiker koos alleen beperkt";
}  // namespace exclusion

}  // namespace scanner_app
