// Why a style is not complete, in plain words for players: the rating rules
// that failed for a readable style, or what a failure message of an error
// record means and what the player can do about it. The window shows these
// under the detail lines and in the assessment cell's tooltip; `pelmora-scan
// scan --list` prints them. No Qt.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "local_style_library/value.h"

namespace app_logic {

using local_style_library::Record;

// One reason: the catalogue key of its text and, for a count of missing
// sections, that count (the text's {count}); 0 otherwise.
struct Reason {
  std::string_view key;
  int count = 0;

  bool operator==(const Reason&) const = default;
};

// The reasons of a record that is not complete, in this order:
// - an error record: the one reason that explains its `error` message (a
//   fixed message of the library, or any other failure of reading the file);
// - a readable style rated "beschadigd/onbruikbaar" or "beperkt": the rating
//   rules that failed, as the rating applies them: no notes, no CASM chunk, no
//   main variation (each of which makes a style damaged), then how many
//   intros, main variations and endings a complete style would have more
//   (the count of mains only when there is at least one).
// A style rated "volledig" (an exact copy of one too) has none; a record
// without `note_count` is never said to have no notes. The counts read
// the record's `structure`, `has_casm` and `note_count` as the rating does
// (`_quality_status`, local_style_library/src/markers.cpp).
std::vector<Reason> reasons(const Record& record);

// The catalogue key of the reason for a failure message: the key of the
// library's fixed message (a message followed by a track number or a status
// byte counts as that message), "reason_unreadable" for any other text.
std::string_view failure_reason_key(std::string_view message);

// The texts of reasons(record) in `language`.
std::vector<std::string> reason_texts(const Record& record, std::string_view language);

// The reason texts joined by "; "; empty for a complete style.
std::string reasons_line(const Record& record, std::string_view language);

// reasons_line behind the `why` caption ("Why: intros missing: 1 of 3"), as the
// window shows it under the details and in the assessment cell's tooltip;
// empty for a complete style.
std::string why_line(const Record& record, std::string_view language);

}  // namespace app_logic
