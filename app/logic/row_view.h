// The one rating rule that the results table and the scan reports share, the
// filter and search test of the results table, and the texts of its rows, its
// summary cards and its detail line. No Qt.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "app/logic/table_columns.h"
#include "local_style_library/record_rules.h"
#include "local_style_library/value.h"
#include "local_style_library/vocabulary.h"

namespace app_logic {

using local_style_library::Record;

// The row tags of the rating, which give a table row its text colour.
namespace row_tag {
inline constexpr std::string_view BAD = "bad";
inline constexpr std::string_view DUPLICATE = "duplicate";
inline constexpr std::string_view COMPLETE = "complete";
inline constexpr std::string_view LIMITED = "limited";
}  // namespace row_tag

struct StatusAndAdvice {
  std::string status;  // in the UI language
  std::string advice;  // in the UI language
  std::string tag;     // one of row_tag
};

// The plain text of a value, as cells and CSV fields show it: texts unchanged,
// integers in decimal, floats in their shortest round-trip form, True/False,
// null as empty text, lists joined by " | ", records as JSON text.
std::string value_text(const local_style_library::Value& value);

// Status text, advice text and row tag of a style or error record.
StatusAndAdvice status_and_advice(const Record& record, std::string_view language);

// Whether the record passes the filter key and the search text (already
// trimmed and lower-cased; may be empty).
bool record_matches(const Record& record, std::string_view filter_key, std::string_view search);

// The summary cards' keys, left to right: keys of the scan summary and catalogue
// keys of the captions. The window's cards and the command line's summary lines
// both follow this list.
inline constexpr std::array<std::string_view, 8> SUMMARY_CARD_KEYS = {
    key::FOUND, key::READABLE,         key::COMPLETE,       key::LIMITED,
    key::BAD,   key::DUPLICATE_COPIES, key::VARIANT_GROUPS, key::USABLE};

// The filter key that a click on the summary card `card_key` chooses:
// `found` all, `complete`, `limited`, `bad`, `duplicate_copies` duplicates,
// `variant_groups` variants, `usable`; "" for `readable`, which has none.
std::string_view card_filter(std::string_view card_key);

// The tooltip of the summary card `card_key` in `language`: what it counts
// (the duplicates card with the summary's copies and groups, and the rows that
// its filter shows, the kept file of each group among them) and, for a card
// with a filter, that a click shows them.
std::string card_tip(const Record& summary, std::string_view card_key, std::string_view language);

// What the filters look at in a record (local_style_library::record_kind),
// taken once so that a table refresh over many records only tests bits.
struct RowFacts {
  bool bad = false;                 // an error record or "beschadigd/onbruikbaar"
  bool exact_copy = false;          // duplicate_kind "exact"
  bool in_duplicate_group = false;  // an exact copy, or a primary (duplicate_count > 0)
  bool variant = false;             // variant_count > 0
  bool complete = false;            // quality_status "volledig"
  bool limited = false;             // quality_status "beperkt"
};
RowFacts row_facts(const Record& record);

// The test of a filter key that leaves records out: true for the facts of a
// record that the filter shows. nullptr for every other key ("all" among them),
// which shows every record. Looked up once, it spares a refresh over many
// records a comparison of the key per record.
using FilterTest = bool (*)(const RowFacts& facts);
FilterTest filter_test(std::string_view filter_key);

// The text that the search looks in: `filename`, one space and `path` (each
// empty when absent), lower-cased with the full Unicode mapping.
std::string record_search_text(const Record& record);

// The search text of the search field: leading and trailing white space
// removed, then lower-cased.
std::string normalized_search(std::string_view field_text);

// The cells of the record's row, in the order of TABLE_COLUMNS
// (table_columns.h), in `language`; "—" stands only for an absent format,
// tempo or meter.
std::array<std::string, COLUMN_COUNT> row_cells(const Record& record, std::string_view language);

// The cell of TABLE_COLUMNS[column]: the same text as row_cells.
std::string row_cell(const Record& record, std::size_t column, std::string_view language);

// The detail text of a record in `language`: its path, error, missing sections,
// primary, copy count and at most eight variant paths, one per line, empty
// lines dropped; "—" when no line remains.
std::string detail_text(const Record& record, std::string_view language);

// The summary card's value: the summary's value under `key` in decimal, "0"
// when absent.
std::string summary_card_text(const Record& summary, std::string_view key);

}  // namespace app_logic
