// Report rows and the two report texts.
#include "app/logic/report.h"

#include <functional>
#include <iterator>
#include <string>
#include <utility>

#include "app/logic/app_constants.h"
#include "app/logic/fixed_texts.h"
#include "app/logic/row_view.h"
#include "app/logic/structure.h"
#include "local_style_library/numbers.h"
#include "local_style_library/text.h"

namespace app_logic {

using local_style_library::Object;
using local_style_library::Value;

namespace {

// Differs from value_or in that a value that is present but not set also gives way to the
// fallback. The result is a copy, independent of the record.
Value set_or(const Record& record, std::string_view key, Value fallback) {
  const Value* value = record.find(key);
  return value && value->is_set() ? *value : fallback;
}

// True for a text that a spreadsheet program would take for a formula.
bool looks_like_formula(std::string_view text) {
  return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

// A field as it stands in the file: valid UTF-8 (a file name that is not
// becomes readable text with U+FFFD, as in the JSON report), a text that
// looks like a formula behind an apostrophe (a file named "=cmd|...sty" must
// not run in a spreadsheet; numbers stay as they are), then quoted when needed.
void append_field(std::string& line, const Value* value) {
  // A null pointer, for a key the row lacks, becomes an empty field. The text is made valid UTF-8
  // first, so the checks below see exactly what will be written.
  std::string text = local_style_library::valid_utf8_text(value ? value_text(*value) : "");
  // Goes by the value's type, not its look: the number -3 stays -3, while the text "-3" becomes
  // '-3. It happens before the quoting, so the apostrophe ends up inside the quotation marks.
  if (value != nullptr && !value->is_number() && looks_like_formula(text)) text.insert(0, 1, '\'');
  // Without a separator, quotation mark or line break the text cannot be misread, so it is written
  // bare.
  if (text.find_first_of(";\"\r\n") == std::string::npos) {
    line += text;
    return;
  }
  line += '"';
  for (char c : text) {
    // A quotation mark is written twice, so that a reader does not take it for the end of the
    // field: a"b becomes "a""b".
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

Value column_value(const ReportColumn& column, const Record& record,
                   const StatusAndAdvice& rating) {
  const std::string_view name = column.record_key.empty() ? column.key : column.record_key;
  switch (column.value) {
    case ReportValue::status:
      return rating.status;
    case ReportValue::advice:
      return rating.advice;
    case ReportValue::text:
      return record.value_or(name, "");
    case ReportValue::value_or_null:
      return record.value_or(name, nullptr);
    case ReportValue::section_count:
      return count_structure(record, name);
    case ReportValue::flag: {
      const Value* value = record.find(name);
      return value != nullptr && value->is_set();
    }
    case ReportValue::missing_sections: {
      List missing;
      for (const std::string& label : missing_sections(record)) missing.emplace_back(label);
      return Value(std::move(missing));
    }
    case ReportValue::count:
      return set_or(record, name, 0);
    case ReportValue::list:
      return set_or(record, name, Value::list());
  }
  return nullptr;
}

}  // namespace

Record report_record(const Record& record, std::string_view language) {
  const StatusAndAdvice rating = status_and_advice(record, language);
  Object row;
  row.reserve(std::size(REPORT_COLUMNS));
  for (const ReportColumn& column : REPORT_COLUMNS) {
    row.append(column.key, column_value(column, record, rating));
  }
  return Value(std::move(row));
}

// Holds all rows at once; write_json_report and write_csv_report make them one by one instead.
List report_rows(const List& records, std::string_view language) {
  List rows;
  rows.reserve(records.size());
  for (const Record& record : records) rows.push_back(report_record(record, language));
  return rows;
}

namespace {

// The row of report number `i`, made when it is wanted.
using RowAt = std::function<Record(std::size_t i)>;

// Text for a sink in pieces of about this size.
constexpr std::size_t PIECE_BYTES = 1 << 20;

// Both JSON entry points end here and differ only in `row_at` and `sink`. The single members go
// out first, then the list is opened and filled. Each row is asked for once, in ascending order,
// and is released before the next is made.
void write_json(std::size_t count, const RowAt& row_at, const Record& summary,
                std::string_view scan_root, std::string_view created_at, LineEnd line_end,
                const TextSink& sink) {
  local_style_library::JsonObjectStream report({line_end, true}, sink);
  report.member(key::PROGRAM, APP_NAME);
  report.member(key::VERSION, APP_VERSION);
  report.member(key::CREATED_AT, created_at);
  report.member(key::READ_ONLY, true);
  report.member(key::SCAN_ROOT, scan_root);
  report.member(key::SUMMARY, summary);
  report.begin_list(key::RESULTS);
  for (std::size_t i = 0; i < count; ++i) report.item(row_at(i));
  // Must follow the last item: it completes the text, which would otherwise be left unfinished.
  report.finish();
}

void write_csv(std::size_t count, const RowAt& row_at, const TextSink& sink) {
  std::string text = "\xEF\xBB\xBF";
  for (std::size_t i = 0; i < std::size(REPORT_COLUMNS); ++i) {
    if (i > 0) text += ';';
    const Value name(REPORT_COLUMNS[i].key);
    append_field(text, &name);
  }
  text += "\r\n";
  for (std::size_t r = 0; r < count; ++r) {
    const Record row = row_at(r);
    for (std::size_t i = 0; i < std::size(REPORT_COLUMNS); ++i) {
      if (i > 0) text += ';';
      append_field(text, row.find(REPORT_COLUMNS[i].key));
    }
    text += "\r\n";
    if (text.size() >= PIECE_BYTES) {
      sink(text);
      text.clear();
    }
  }
  if (!text.empty()) sink(text);
}

// Captures the list by reference, so it must outlive the returned function. Each call returns a
// copy of the row.
RowAt rows_of(const List& rows) {
  return [&rows](std::size_t i) { return rows[i]; };
}

// Builds the row anew on each call and keeps none. Both the list and the characters behind
// `language` must outlive the returned function.
RowAt rows_made_from(const List& records, std::string_view language) {
  return [&records, language](std::size_t i) { return report_record(records[i], language); };
}

}  // namespace

// The sink only appends to a string, so this text and the streamed one come from the same code and
// cannot drift apart.
std::string json_report_text(const List& rows, const Record& summary, std::string_view scan_root,
                             std::string_view created_at, LineEnd line_end) {
  std::string text;
  write_json(rows.size(), rows_of(rows), summary, scan_root, created_at, line_end,
             [&text](std::string_view piece) { text += piece; });
  return text;
}

std::string csv_report_text(const List& rows) {
  std::string text;
  write_csv(rows.size(), rows_of(rows), [&text](std::string_view piece) { text += piece; });
  return text;
}

void write_json_report(const List& records, std::string_view language, const Record& summary,
                       std::string_view scan_root, std::string_view created_at, LineEnd line_end,
                       const TextSink& sink) {
  write_json(records.size(), rows_made_from(records, language), summary, scan_root, created_at,
             line_end, sink);
}

void write_csv_report(const List& records, std::string_view language, const TextSink& sink) {
  write_csv(records.size(), rows_made_from(records, language), sink);
}

// `file_type` comes without its dot, which is added here: "csv" gives a name ending in ".csv".
std::string report_file_name(std::string_view time_stamp, std::string_view file_type) {
  return "Pelmora_Style_Scan_" + std::string(time_stamp) + "." + std::string(file_type);
}

}  // namespace app_logic
