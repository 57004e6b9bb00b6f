// The shown rows of the results table: positions under a filter and a search,
// row identifiers, and new results taken in when the owner hands them in anew.
#include "app/logic/result_rows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/logic/fixed_texts.h"
#include "support/records.h"

namespace app_logic {
namespace {

using local_style_library::List;
using local_style_library::Object;
using local_style_library::Value;
using ::testing::ElementsAre;

Record style(const char* filename, std::string_view quality) {
  return fixtures::style_record(std::string("/s/") + filename, quality);
}

TEST(ResultRows, ShowsPositionsThatPassFilterAndSearch) {
  List records = {style("Samba.sty", status::COMPLETE), style("Rock.sty", status::LIMITED),
                  style("samba two.sty", status::LIMITED)};
  ResultRows rows;
  rows.set_records(records);
  EXPECT_EQ(rows.row_count(), 0u);  // nothing before the first refresh
  rows.refresh("all", "");
  EXPECT_THAT(rows.positions(), ElementsAre(0, 1, 2));
  rows.refresh("limited", "");
  EXPECT_THAT(rows.positions(), ElementsAre(1, 2));
  rows.refresh("limited", "samba");
  EXPECT_THAT(rows.positions(), ElementsAre(2));
  EXPECT_EQ(rows.record_at_row(0), &records[2]);
  EXPECT_EQ(rows.record_at_row(1), nullptr);
  EXPECT_EQ(rows.find("r2"), &records[2]);
  EXPECT_EQ(rows.find("r1"), nullptr);  // a record, but not shown
  rows.clear();
  EXPECT_EQ(rows.find("r2"), nullptr);
}

TEST(ResultRows, TakesInTheRecordsWhenTheyAreGivenAnew) {
  List records = {style("A.sty", status::COMPLETE), style("B.sty", status::COMPLETE)};
  ResultRows rows;
  rows.set_records(records);
  rows.refresh("complete", "a.sty");
  EXPECT_THAT(rows.positions(), ElementsAre(0));
  // Replaced by a list of the same length in the same buffer, and said so:
  // what the filter and the search took from the old records is dropped.
  const List replacement = {style("A.sty", status::LIMITED), style("C.sty", status::COMPLETE)};
  const Record* buffer = records.data();
  records = replacement;
  ASSERT_EQ(records.data(), buffer);
  rows.set_records(records);
  EXPECT_EQ(rows.record_at_row(0), nullptr);  // no row until the next refresh
  rows.refresh("complete", "");
  EXPECT_THAT(rows.positions(), ElementsAre(1));
  rows.refresh("all", "c.sty");
  EXPECT_THAT(rows.positions(), ElementsAre(1));
  records.push_back(style("D.sty", status::COMPLETE));
  rows.set_records(records);
  rows.refresh("complete", "");
  EXPECT_THAT(rows.positions(), ElementsAre(1, 2));
  EXPECT_EQ(rows.find("r2"), &records[2]);
}

TEST(ResultRows, RowIdentifiersAreRAndThePosition) {
  EXPECT_EQ(ResultRows::iid(0), "r0");
  EXPECT_EQ(ResultRows::iid(123), "r123");
  EXPECT_EQ(ResultRows::position_of("r0"), std::optional<std::size_t>(0));
  EXPECT_EQ(ResultRows::position_of("r45"), std::optional<std::size_t>(45));
  for (const char* bad : {"", "r", "x1", "r01", "r-1", "r+1", "r1a", "R1", " r1"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(ResultRows::position_of(bad), std::nullopt);
  }
}

}  // namespace
}  // namespace app_logic
