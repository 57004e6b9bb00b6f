// Scan reports: the report row of a record, and the JSON and CSV texts of a
// whole scan, byte for byte as they are written. Qt-free; the window's report
// buttons and the command line's --json and --csv share it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/logic/fixed_texts.h"
#include "local_style_library/json_text.h"
#include "local_style_library/value.h"

namespace app_logic {

using local_style_library::LineEnd;
using local_style_library::List;
using local_style_library::Record;

// What a report row holds in a column, for a record.
enum class ReportValue {
  status,            // the rating's status text (status_and_advice)
  advice,            // the rating's advice text
  text,              // the record's value; empty text when absent
  value_or_null,     // the record's value; null when absent
  section_count,     // count_structure for the section kind `record_key`
  flag,              // true when the record's value is set, else false
  missing_sections,  // the labels of missing_sections, as a list
  count,             // the record's value; 0 when absent or empty
  list,              // the record's value; an empty list when absent or empty
};

struct ReportColumn {
  std::string_view key;  // also the CSV column's name
  ReportValue value;
  // The record's key that `value` reads, where it is not the column's own.
  std::string_view record_key = {};
};

// A report row's columns, in their order: the keys of every row, in that
// order, and the CSV report's columns. A fallback stands in only for an absent
// key; a present value is taken unchanged (counts and lists also fall back
// when empty).
inline constexpr ReportColumn REPORT_COLUMNS[] = {
    {key::STATUS, ReportValue::status},
    {key::ADVICE, ReportValue::advice},
    {key::FILENAME, ReportValue::text},
    {key::PATH, ReportValue::text},
    {key::FORMAT, ReportValue::text},
    {key::TEMPO, ReportValue::value_or_null},
    {key::TIME_SIGNATURE, ReportValue::text},
    {key::INTROS, ReportValue::section_count, key::INTRO},
    {key::VARIATIONS, ReportValue::section_count, key::MAIN},
    {key::FILLS, ReportValue::section_count, key::FILL},
    {key::ENDINGS, ReportValue::section_count, key::ENDING},
    {key::HAS_CASM, ReportValue::flag},
    {key::MISSING_SECTIONS, ReportValue::missing_sections},
    {key::SHA256, ReportValue::text},
    {key::DUPLICATE_KIND, ReportValue::text},
    {key::DUPLICATE_PRIMARY_PATH, ReportValue::text},
    {key::DUPLICATE_COUNT, ReportValue::count},
    {key::VARIANT_COUNT, ReportValue::count},
    {key::VARIANT_PATHS, ReportValue::list},
    {key::ERROR_MESSAGE, ReportValue::text},
};

// The report row of a style or error record: every column of REPORT_COLUMNS,
// in order, status and advice in `language`.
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
