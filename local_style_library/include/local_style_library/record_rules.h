// What a record is, by the rules that every reader of records shares: an
// error record or a style record, an exact copy or not, a primary or a
// variant, and its quality status. The window's rating, filters, summary,
// reports and clean library, the command line, and the style index and its
// queries all ask these and spell none of the rules themselves. Pure
// functions; any thread.
#pragma once

#include <cstdint>
#include <string>

#include "local_style_library/value.h"

namespace local_style_library {

// True for an error record, the stand-in for a file that failed: its
// `record_type` is "error". A style record never holds `record_type`.
bool is_error_record(const Value& record);

// True for an exact copy, which mark_duplicates marked a copy of its group's
// primary: its `duplicate_kind` is "exact". A primary is no exact copy.
bool is_exact_copy(const Value& record);

// A record's `quality_status` as the rules tell it apart.
enum class Quality : std::uint8_t {
  none,      // no status, or one that is not a text
  complete,  // "volledig"
  limited,   // "beperkt"
  damaged,   // "beschadigd/onbruikbaar"
  other,     // any other text
};

// What the rules say of one record, read in one pass over its members, so a
// walk over many records (a refresh of the window's table) reads each once.
struct RecordKind {
  bool error_record = false;  // is_error_record
  bool exact_copy = false;    // is_exact_copy
  bool has_copies = false;    // `duplicate_count` greater than 0: the primary of an exact group
  bool variant = false;       // `variant_count` greater than 0: a musical variant
  Quality quality = Quality::none;
  // Damaged: an error record, or one rated "beschadigd/onbruikbaar".
  bool damaged() const { return error_record || quality == Quality::damaged; }
};

// The kind of `record`. A count is taken as a whole number (a float cut
// towards zero, true as 1); absent, empty or of another kind, it is 0.
RecordKind record_kind(const Value& record);

// The quality status of a record of the style index: computed again from
// its structure, its CASM and its notes, as the index's scan, summary and
// searchable styles take it, since a record of an older index may lack the
// status or hold an outdated one.
std::string stored_quality_status(const Value& record);

}  // namespace local_style_library
