// Scan reports: the report row of a record, and the JSON and CSV texts of a
// whole scan, byte for byte as they are written. Qt-free; the window's report
// buttons and the command line's --json and --csv share it.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "local_style_library/json_text.h"
#include "local_style_library/value.h"
#include "local_style_library/vocabulary.h"

namespace app_logic {

using local_style_library::LineEnd;
using local_style_library::List;
using local_style_library::Record;

// The 20 keys of a report row, in order; also the CSV column names.
inline constexpr std::array<std::string_view, 20> REPORT_COLUMNS = {
    local_style_library::key::STATUS,           local_style_library::key::ADVICE,
    local_style_library::key::FILENAME,         local_style_library::key::PATH,
    local_style_library::key::FORMAT,           local_style_library::key::TEMPO,
    local_style_library::key::TIME_SIGNATURE,   local_style_library::key::INTROS,
    local_style_library::key::VARIATIONS,       local_style_library::key::FILLS,
    local_style_library::key::ENDINGS,          local_style_library::key::HAS_CASM,
    local_style_library::key::MISSING_SECTIONS, local_style_library::key::SHA256,
    local_style_library::key::DUPLICATE_KIND,   local_style_library::key::DUPLICATE_PRIMARY_PATH,
    local_style_library::key::DUPLICATE_COUNT,  local_style_library::key::VARIANT_COUNT,
    local_style_library::key::VARIANT_PATHS,    local_style_library::key::ERROR_MESSAGE};

// The report row of a style or error record: all 20 keys, status and advice in
// `language`. A fallback stands in only for an absent key; a present value is
// taken unchanged (the counts and variant paths also fall back when empty).
Record report_record(const Record& record, std::string_view language);

// The report rows of every record, in order.
List report_rows(const List& records, std::string_view language);

// The whole JSON report: program, version, `created_at` (UTC, see utc_iso_time),
// read_only, `scan_root` as given, the summary unchanged and the rows; lines end
// with `line_end` and the text ends with one line end.
std::string json_report_text(const List& rows, const Record& summary, std::string_view scan_root,
                             std::string_view created_at, LineEnd line_end);

// The whole CSV report: byte-order mark, the column names, then one line per
// row; ";" between fields, a field quoted only when it holds ";", a quotation
// mark, CR or LF, quotation marks doubled inside; True/False; lists joined by
// " | "; a null as an empty field; every line ends with CR LF on every platform.
// A field whose text begins with "=", "+", "-", "@", a tab or CR and whose
// value is not a number gets a leading apostrophe (before quoting), so that a
// spreadsheet shows it as text instead of running it as a formula.
std::string csv_report_text(const List& rows);

// Receives consecutive pieces of a report's text.
using TextSink = std::function<void(std::string_view piece)>;

// The same texts as json_report_text and csv_report_text of
// report_rows(records, language), handed to `sink` in pieces of about 1 MiB
// while the rows are made one at a time, so neither the whole text nor all
// rows are ever held: a large collection, or one large group of variants
// whose rows each list the whole group, costs memory for one row and one
// piece. What the sink throws passes to the caller.
void write_json_report(const List& records, std::string_view language, const Record& summary,
                       std::string_view scan_root, std::string_view created_at, LineEnd line_end,
                       const TextSink& sink);
void write_csv_report(const List& records, std::string_view language, const TextSink& sink);

// The initial file name the save dialog offers: "Pelmora_Style_Scan_" + stamp + ".csv"/".json".
std::string report_file_name(std::string_view time_stamp, std::string_view file_type);

}  // namespace app_logic
