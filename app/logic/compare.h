// The comparison of two collections by their music, not their names: which
// styles of a folder (a USB stick) another collection (a library folder or a
// style index) already has, as exact copies, as musical variants or only under
// the same name, which are new, and which of the other's are missing from the
// folder. No Qt; any thread.
#pragma once

#include <string_view>

#include "local_style_library/value.h"

namespace app_logic {

using local_style_library::List;
using local_style_library::Record;

// The musical fingerprint of an empty event stream, the SHA-256 of no bytes:
// every style without events has it, so it never makes two styles variants.
inline constexpr std::string_view EMPTY_STREAM_SHA256 =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// Compares `folder_records`, the style records and error records of the
// folder in walk order, with `other_styles`, the other collection's style
// records in its order. Each style of the folder takes the first relation that
// holds: "exact" (a style of the other has its `sha256`), "variant" (its
// `musical_sha256`, unless empty or EMPTY_STREAM_SHA256), "same_name" (its
// `filename` after the full Unicode lower-case mapping), else "new"; an error
// record is "failed" and never matched. Returns, in this order: `folder`
// (`folder_text`), `with` (`other_text`), `counts` (exact, variant,
// same_name, new, failed, missing_from_folder), `styles` (per record `path`,
// `relation` and `matches`, the `path` of every style of the other that
// satisfies the relation, in its order, empty for "new"; for a failed one
// `path`, `relation` and `error`) and `missing_from_folder` (the `path` of
// every style of the other whose `sha256` no style of the folder has and
// whose `musical_sha256` is EMPTY_STREAM_SHA256 or no style of the folder's).
Record compare_collections(const List& folder_records, const List& other_styles,
                           std::string_view folder_text, std::string_view other_text);

}  // namespace app_logic
