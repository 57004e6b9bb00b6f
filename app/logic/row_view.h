// The one rating rule that the results table and the scan reports share, and
// the filter and search test of the results table. No Qt.
#pragma once

#include <string>
#include <string_view>

#include "local_style_library/value.h"

namespace scanner_app {

using local_style_library::Record;

struct StatusAndAdvice {
  std::string status;  // in the UI language
  std::string advice;  // in the UI language
  std::string tag;     // "bad", "duplicate", "complete" or "limited"
};

// Status text, advice text and row tag of a style or error record.
StatusAndAdvice status_and_advice(const Record& record, std::string_view language);

// Whether the record passes the filter key and the search text (already
// trimmed and lower-cased; may be empty).
bool record_matches(const Record& record, std::string_view filter_key, std::string_view search);

}  // namespace scanner_app
