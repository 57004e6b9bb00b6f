// Report rows and the two report texts.
#include "app/logic/report.h"

#include "app/logic/app_constants.h"
#include "app/logic/row_view.h"
#include "app/logic/structure.h"
#include "local_style_library/numbers.h"
#include "local_style_library/text.h"

namespace scanner_app {

using local_style_library::Object;
using local_style_library::Value;

namespace {

Value present_or(const Record& record, std::string_view key, Value fallback) {
  const Value* value = record.find(key);
  return value ? *value : fallback;
}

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
  std::string text = local_style_library::valid_utf8_text(value ? value_text(*value) : "");
  if (value != nullptr && !value->is_number() && looks_like_formula(text)) text.insert(0, 1, '\'');
  if (text.find_first_of(";\"\r\n") == std::string::npos) {
    line += text;
    return;
  }
  line += '"';
  for (char c : text) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

}  // namespace

Record report_record(const Record& record, std::string_view language) {
  const StatusAndAdvice rating = status_and_advice(record, language);
  List missing;
  for (const std::string& label : missing_sections(record)) missing.emplace_back(label);
  const Value* casm = record.find("has_casm");
  return Value(Object{
      {"status", rating.status},
      {"advice", rating.advice},
      {"filename", present_or(record, "filename", "")},
      {"path", present_or(record, "path", "")},
      {"format", present_or(record, "format", "")},
      {"tempo", present_or(record, "tempo", nullptr)},
      {"time_signature", present_or(record, "time_signature", "")},
      {"intros", count_structure(record, "intro")},
      {"variations", count_structure(record, "main")},
      {"fills", count_structure(record, "fill")},
      {"endings", count_structure(record, "ending")},
      {"has_casm", casm != nullptr && casm->is_set()},
      {"missing_sections", Value(std::move(missing))},
      {"sha256", present_or(record, "sha256", "")},
      {"duplicate_kind", present_or(record, "duplicate_kind", "")},
      {"duplicate_primary_path", present_or(record, "duplicate_primary_path", "")},
      {"duplicate_count", set_or(record, "duplicate_count", 0)},
      {"variant_count", set_or(record, "variant_count", 0)},
      {"variant_paths", set_or(record, "variant_paths", Value::list())},
      {"error", present_or(record, "error", "")},
  });
}

List report_rows(const List& records, std::string_view language) {
  List rows;
  rows.reserve(records.size());
  for (const Record& record : records) rows.push_back(report_record(record, language));
  return rows;
}

std::string json_report_text(const List& rows, const Record& summary, std::string_view scan_root,
                             std::string_view created_at, LineEnd line_end) {
  const Value report(Object{
      {"program", APP_NAME},
      {"version", APP_VERSION},
      {"created_at", created_at},
      {"read_only", true},
      {"scan_root", scan_root},
      {"summary", summary},
      {"results", Value(rows)},
  });
  return local_style_library::to_json_text(report, {line_end, true});
}

std::string csv_report_text(const List& rows) {
  std::string text = "\xEF\xBB\xBF";
  for (std::size_t i = 0; i < REPORT_COLUMNS.size(); ++i) {
    if (i > 0) text += ';';
    const Value name(REPORT_COLUMNS[i]);
    append_field(text, &name);
  }
  text += "\r\n";
  for (const Record& row : rows) {
    for (std::size_t i = 0; i < REPORT_COLUMNS.size(); ++i) {
      if (i > 0) text += ';';
      append_field(text, row.find(REPORT_COLUMNS[i]));
    }
    text += "\r\n";
  }
  return text;
}

std::string report_file_name(std::string_view time_stamp, std::string_view file_type) {
  return "Pelmora_Style_Scan_" + std::string(time_stamp) + "." + std::string(file_type);
}

}  // namespace scanner_app
