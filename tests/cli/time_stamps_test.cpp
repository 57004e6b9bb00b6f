// Any time stamp, from 1601 (NTFS's zero) to 2446 (sticks with broken
// clocks): the style is rated as its content says, and `mtime_ns` holds the
// exact nanoseconds where 64 bits hold them, else the nearest value they can.
// The Linux and the Windows build give the same record (on tmpfs, which holds
// the earliest times; ext4 does not).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

#include "fixtures/style_builder.h"
#include "local_style_library/json_text.h"
#include "local_style_library/paths.h"
#include "local_style_library/vocabulary.h"
#include "support/file_times.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
namespace lsl = local_style_library;

// Days from 1970-01-01 to the first of January of `year` (proleptic Gregorian).
std::int64_t days_to_new_year(std::int64_t year) {
  const std::int64_t y = year - 1;
  return 365 * (year - 1970) + (y / 4 - y / 100 + y / 400) - (1969 / 4 - 1969 / 100 + 1969 / 400);
}

// Memory, where the earliest times fit: /dev/shm, under wine as Z:.
fs::path memory_base() {
  std::error_code error;
  for (const char* candidate : {"Z:/dev/shm", "/dev/shm"})
    if (lsl::platform_path_rule() == lsl::PathRule::windows || candidate[0] == '/')
      if (fs::is_directory(candidate, error)) return candidate;
  return fs::temp_directory_path();
}

TEST(TimeStamps, AnyTimeStampGivesTheSameRecordOnEveryBuild) {
  constexpr std::int64_t EARLIEST = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t LATEST = std::numeric_limits<std::int64_t>::max();
  // June the first, as NTFS takes a time of 0 (1601-01-01) for none; in
  // 2262 the first of January, before the last time that 64 bits hold.
  struct Case {
    std::int64_t year;
    std::int64_t day;
    bool exact;
    std::int64_t beyond;
  };
  const Case cases[] = {{1601, 151, false, EARLIEST}, {1650, 151, false, EARLIEST},
                        {1700, 151, true, 0},         {2262, 0, true, 0},
                        {2300, 151, false, LATEST},   {2446, 151, false, LATEST}};
  const fixtures::TempFolder temp("time_stamps", memory_base());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    const fs::path file = temp / (std::to_string(c.year) + ".sty");
    fixtures::write_file(file, fixtures::complete_style());
    const std::int64_t seconds = (days_to_new_year(c.year) + c.day) * 86400;
    fixtures::set_modification_seconds(file, seconds);
    const fixtures::ProcessResult result =
        fixtures::run_process(PELMORA_SCAN_BINARY, {"analyze", file.string()});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    const lsl::Value records = lsl::parse_json(result.out);
    const lsl::Value& record = records.as_list().at(0);
    EXPECT_EQ(record.text_or(lsl::key::QUALITY_STATUS), "volledig");
    EXPECT_EQ(record.int_or(lsl::key::MTIME_NS), c.exact ? seconds * 1000000000 : c.beyond);
  }
}

}  // namespace
