// Scan reports on POSIX: the JSON and CSV reports of a folder whose names hold
// quotation marks byte for byte, and local time stamps under the TZ variable.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/logic/fixed_texts.h"
#include "app/logic/report.h"
#include "app/logic/scan_job.h"
#include "app/logic/time_stamps.h"
#include "fixtures/style_builder.h"
#include "support/files.h"
#include "support/golden.h"

namespace app_logic {
namespace {

namespace fs = std::filesystem;
using local_style_library::Object;
using local_style_library::Value;
using ::testing::ElementsAreArray;

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t pos = text.find(from); pos != std::string::npos;
       pos = text.find(from, pos + to.size()))
    text.replace(pos, from.size(), to);
  return text;
}

// A folder of fixture styles: a complete style, a limited one and its musical
// variant (other CASM, same music) in a folder whose name holds ";" and
// quotation marks, an exact group of two, and a file that is no style at all.
struct FixtureScan {
  FixtureScan() {
    root = fs::temp_directory_path() /
           ("pelmora-report-" +
            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(root);
    root = fs::canonical(root);
    fixtures::StyleOptions limited;
    limited.intros = 1;
    limited.mains = 2;
    limited.fills = 1;
    limited.endings = 1;
    fixtures::StyleOptions variant = limited;
    variant.casm_seed = 7;
    fixtures::StyleOptions grouped;
    grouped.tempo_us = 650000;
    grouped.note_seed = 3;
    fixtures::write_file(root / "Complete.sty", fixtures::make_style());
    fixtures::write_file(root / "Limited.sty", fixtures::make_style(limited));
    fixtures::write_file(root / "Bossa; \"Nova\"" / "Samba \"Live\"; Mix.sty",
                         fixtures::make_style(variant));
    fixtures::write_file(root / "Group" / "Original.sty", fixtures::make_style(grouped));
    fixtures::write_file(root / "Group" / "Second.sty", fixtures::make_style(grouped));
    fixtures::write_file(root / "Broken.sty", fixtures::text_bytes("this is not a style file"));
    run_scan(
        root,
        [this](WorkerMessage message) {
          if (auto* done = std::get_if<DoneMessage>(&message)) {
            records = std::move(done->records);
            summary = std::move(done->summary);
          }
        },
        1);
  }
  ~FixtureScan() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  fs::path root;
  List records;
  Record summary;
};

// Compares with the golden file reports/`name`, in which @ROOT@ stands for
// the fixture root.
void expect_matches_file(const std::string& actual, const std::string& name, const fs::path& root) {
  fixtures::expect_golden(replace_all(actual, root.string(), "@ROOT@"), fs::path("reports") / name);
}

TEST(ScanReport, JsonAndCsvByteForByte) {
  const FixtureScan scan;
  ASSERT_EQ(scan.records.size(), 6u);
  const std::string json =
      json_report_text(report_rows(scan.records, "en"), scan.summary, scan.root.string(),
                       "2026-03-01T13:25:30.000120+00:00", LineEnd::lf);
  expect_matches_file(json, "scan_report_en.json", scan.root);
  expect_matches_file(csv_report_text(report_rows(scan.records, "nl")), "scan_report_nl.csv",
                      scan.root);
}

TEST(TimeStamps, FileNameStampIsLocalTime) {
  const char* saved = std::getenv("TZ");
  const std::string saved_tz = saved ? saved : "";
  const TimePoint moment = std::chrono::sys_days{std::chrono::year{2025} / 12 / 31} +
                           std::chrono::hours{23} + std::chrono::minutes{5} +
                           std::chrono::seconds{9} + std::chrono::milliseconds{900};
  setenv("TZ", "UTC0", 1);
  tzset();
  EXPECT_EQ(local_time_stamp(moment), "20251231_230509");
  setenv("TZ", "CET-1", 1);  // one hour east of UTC: the next day and year
  tzset();
  EXPECT_EQ(local_time_stamp(moment), "20260101_000509");
  if (saved)
    setenv("TZ", saved_tz.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
  EXPECT_EQ(report_file_name("20260101_000509", "csv"), "Pelmora_Style_Scan_20260101_000509.csv");
}

}  // namespace
}  // namespace app_logic
