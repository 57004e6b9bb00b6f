// Scan reports: the report row of a record and both report texts, byte for
// byte, on a scan of fixture styles; and the time stamps.
#include "app/logic/report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/fixed_texts.h"
#include "app/logic/scan_job.h"
#include "app/logic/time_stamps.h"
#include "fixtures/style_builder.h"
#include "support/files.h"

namespace app_logic {
namespace {

namespace fs = std::filesystem;
using local_style_library::Object;
using local_style_library::Value;
using ::testing::ElementsAreArray;

// The keys of a report row, in their order.
std::vector<std::string_view> report_keys() {
  std::vector<std::string_view> keys;
  for (const ReportColumn& column : REPORT_COLUMNS) keys.push_back(column.key);
  return keys;
}

// The summary and the separate scan root both hold a Windows path, so each backslash in it must
// come out doubled by JSON escaping. With no rows, the results stay a bare [] on one line.
TEST(ScanReport, JsonWithWindowsLineEndsEndsWithOneLineEnd) {
  // The members of the summary appear in the report in the order given here, root before found.
  const Record summary(Object{{key::ROOT, "C:\\Styles"}, {key::FOUND, 0}});
  const std::string json =
      json_report_text({}, summary, "C:\\Styles", "2026-03-01T13:25:30+00:00", LineEnd::crlf);
  // Program name and version are spelled out, so a change of either must be made here too. The
  // dash in the version is expected as the character itself in UTF-8, not as a JSON escape.
  EXPECT_EQ(json,
            "{\r\n"
            "  \"program\": \"Pelmora Style Scanner\",\r\n"
            "  \"version\": \"v0.1.5 \u2014 20260831\",\r\n"
            "  \"created_at\": \"2026-03-01T13:25:30+00:00\",\r\n"
            "  \"read_only\": true,\r\n"
            "  \"scan_root\": \"C:\\\\Styles\",\r\n"
            "  \"summary\": {\r\n"
            "    \"root\": \"C:\\\\Styles\",\r\n"
            "    \"found\": 0\r\n"
            "  },\r\n"
            "  \"results\": []\r\n"
            "}\r\n");
}

TEST(ReportRecord, FallbacksOnlyForAbsentKeys) {
  struct RowCase {
    const char* name;
    Record record;
    Record expected_part;  // the keys to check, with their expected values
  };
  const RowCase cases[] = {
      {"absent keys take the fallbacks", Record(Object{{key::QUALITY_STATUS, status::LIMITED}}),
       Record(Object{{key::FILENAME, ""},
                     {key::FORMAT, ""},
                     {key::TEMPO, nullptr},
                     {key::TIME_SIGNATURE, ""},
                     {key::HAS_CASM, false},
                     {key::DUPLICATE_COUNT, 0},
                     {key::VARIANT_PATHS, Value::list()},
                     {key::ERROR_MESSAGE, ""}})},
      {"present empty or null values stay as they are",
       Record(Object{
           {key::FILENAME, ""}, {key::TEMPO, nullptr}, {key::FORMAT, nullptr}, {key::SHA256, ""}}),
       Record(Object{
           {key::FILENAME, ""}, {key::TEMPO, nullptr}, {key::FORMAT, nullptr}, {key::SHA256, ""}})},
      {"empty counts and lists become 0 and []",
       Record(Object{
           {key::DUPLICATE_COUNT, nullptr}, {key::VARIANT_COUNT, ""}, {key::VARIANT_PATHS, ""}}),
       Record(Object{{key::DUPLICATE_COUNT, 0},
                     {key::VARIANT_COUNT, 0},
                     {key::VARIANT_PATHS, Value::list()}})},
      {"set counts are taken unchanged",
       Record(Object{{key::DUPLICATE_COUNT, 2}, {key::VARIANT_COUNT, 1}, {key::TEMPO, 120.0}}),
       Record(Object{{key::DUPLICATE_COUNT, 2}, {key::VARIANT_COUNT, 1}, {key::TEMPO, 120.0}})},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Record row = report_record(c.record, "en");
    EXPECT_THAT(row.as_object().keys(), ElementsAreArray(report_keys()));
    for (const auto& member : c.expected_part.as_object())
      EXPECT_EQ(*row.find(member.key.text()), member.value) << member.key.text();
  }
}

// The CSV line of a report row that holds `value` in the filename column and
// empty text in every other.
std::string csv_line_with_filename(const Value& value) {
  Record row(Object{});
  for (std::string_view key : report_keys()) row.set(key, "");
  row.set(key::FILENAME, value);
  const std::string text = csv_report_text({row});
  return text.substr(text.find("\r\n") + 2);
}

// The CSV line of a row with `field` in the filename column.
std::string line_with_filename_field(std::string_view field) {
  const std::vector<std::string_view> keys = report_keys();
  const auto at = std::size_t(std::find(keys.begin(), keys.end(), key::FILENAME) - keys.begin());
  return std::string(at, ';') + std::string(field) + std::string(keys.size() - 1 - at, ';') +
         "\r\n";
}

TEST(CsvReport, WritesEachFieldAsItMustStand) {
  struct FieldCase {
    const char* name;
    Value value;
    const char* field;
  };
  const FieldCase cases[] = {
      {"plain text", "plain text", "plain text"},
      {"quotation marks, quoted and doubled", "with \"quotes\"", "\"with \"\"quotes\"\"\""},
      {"a semicolon, quoted", "a;b", "\"a;b\""},
      {"a line feed, quoted", "two\nlines", "\"two\nlines\""},
      {"a carriage return, quoted", "cr\rhere", "\"cr\rhere\""},
      {"null, an empty field", nullptr, ""},
      {"an integer", 3, "3"},
      {"a float in its shortest form", 120.0, "120.0"},
      {"true", true, "True"},
      {"false", false, "False"},
      {"a list joined", Value(List{"Intro 3", "Main D"}), "Intro 3 | Main D"},
      {"an empty list", Value::list(), ""},
      {"a list with a semicolon, quoted", Value(List{"x;y"}), "\"x;y\""},
      {"equals sign", "=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"plus", "+1+1.sty", "'+1+1.sty"},
      {"minus", "-2.sty", "'-2.sty"},
      {"at sign", "@SUM(A1).sty", "'@SUM(A1).sty"},
      {"tab", "\tcmd.sty", "'\tcmd.sty"},
      {"carriage return, then quoted", "\rcmd.sty", "\"'\rcmd.sty\""},
      {"semicolon, quoted around the apostrophe", "=a;b.sty", "\"'=a;b.sty\""},
      {"joined list whose first item looks like one", Value(List{"=x.sty", "y.sty"}),
       "'=x.sty | y.sty"},
      {"formula sign later in the text", "a=b.sty", "a=b.sty"},
      {"negative number stays a number", -1.5, "-1.5"},
      {"negative integer stays a number", -3, "-3"},
      {"empty text", "", ""},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(csv_line_with_filename(c.value), line_with_filename_field(c.field));
  }
}

TEST(TimeStamps, UtcWithMicrosecondsOnlyWhenNotZero) {
  // A sys_days value counts in UTC, so the result does not depend on the time zone of the machine.
  const TimePoint whole = std::chrono::sys_days{std::chrono::year{2025} / 3 / 1} +
                          std::chrono::hours{13} + std::chrono::minutes{25} +
                          std::chrono::seconds{30};
  EXPECT_EQ(utc_iso_time(whole), "2025-03-01T13:25:30+00:00");
  EXPECT_EQ(utc_iso_time(whole + std::chrono::microseconds{123456}),
            "2025-03-01T13:25:30.123456+00:00");
  // The fraction has six digits, padded with zeros: 5 microseconds give .000005.
  EXPECT_EQ(utc_iso_time(whole + std::chrono::microseconds{5}), "2025-03-01T13:25:30.000005+00:00");
  // Below a microsecond counts as zero.
  EXPECT_EQ(utc_iso_time(whole + std::chrono::nanoseconds{999}), "2025-03-01T13:25:30+00:00");
}

#if __has_include(<unistd.h>)
#endif

}  // namespace
}  // namespace app_logic
