// Exact duplicates and musical variants across a list of style records.
// The caller owns the list during a call; no lock is taken.
#pragma once

#include "local_style_library/value.h"

namespace local_style_library {

// Recomputes the duplicate and variant marks of every record in place (the
// list keeps its length and order) and returns the duplicate statistics:
// {"exact_groups", "exact_duplicates", "musical_variant_groups"}.
Record mark_duplicates(List& styles);

// Sets `variant_paths` on every record: the paths of the records that share
// its behaviour or musical fingerprint, without its own, sorted by code points.
void mark_variant_paths(List& styles);

}  // namespace local_style_library
