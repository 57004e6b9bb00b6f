// Sorting the results table: numbers as numbers, equal values and absent ones
// in walk order, and sorted rows under a filter and a search.
#include "app/logic/row_order.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/fixed_texts.h"
#include "app/logic/result_rows.h"
#include "app/logic/scan_job.h"
#include "app/logic/table_columns.h"
#include "support/records.h"

namespace app_logic {
namespace {

using local_style_library::Value;
using ::testing::ElementsAre;

constexpr std::size_t STATUS = column_of("status"), NAME = column_of("name"),
                      FORMAT = column_of("format"), TEMPO = column_of("tempo"),
                      METER = column_of("meter"), INTROS = column_of("intros");

Record style(const char* filename, std::string_view quality, double tempo) {
  Record record = fixtures::style_record(std::string("/s/") + filename, quality);
  record.set(key::TEMPO, tempo);
  return record;
}

// Names in row order.
std::vector<std::string> names(const ResultRows& rows) {
  // Rows are read by their place in the table, so the names show the joint effect of order, filter
  // and search.
  std::vector<std::string> out;
  for (std::size_t row = 0; row < rows.row_count(); ++row)
    out.emplace_back(rows.record_at_row(row)->text_or(key::FILENAME));
  return out;
}

// The error record has no tempo and must stay at the bottom in both directions, so descending
// order is not simply ascending order reversed.
TEST(RowOrder, NumbersSortAsNumbersAndTheAbsentLastBothWays) {
  const List records = {
      style("A.sty", status::COMPLETE, 100.0),
      error_record("/s/Broken.sty", "ongeldige MIDI-header"), style("B.sty", status::COMPLETE, 9.5),
      style("C.sty", status::LIMITED, 85.0), style("D.sty", status::LIMITED, 100.0)};
  ResultRows rows;
  rows.set_records(records);
  // Ranks are dense and shared by equal values: 9.5 gets 0, 85 gets 1 and both styles at 100 get
  // 2. The error record gets NO_RANK.
  const Ranks ranks = number_ranks(records, TEMPO);
  EXPECT_THAT(ranks, ElementsAre(2, NO_RANK, 0, 1, 2));

  // The order is set first and the rows are rebuilt by the refresh after it; the same pair of
  // steps follows for each change of order.
  rows.sort_by(ranks, false);
  rows.refresh("all", "");
  // As texts, "100.0" would come before "85.0" and "9.5".
  EXPECT_THAT(names(rows), ElementsAre("B.sty", "C.sty", "A.sty", "D.sty", "Broken.sty"));
  rows.sort_by(ranks, true);
  rows.refresh("all", "");
  // Equal tempos keep walk order in both directions.
  EXPECT_THAT(names(rows), ElementsAre("A.sty", "D.sty", "C.sty", "B.sty", "Broken.sty"));
  rows.unsort();
  rows.refresh("all", "");
  EXPECT_THAT(names(rows), ElementsAre("A.sty", "Broken.sty", "B.sty", "C.sty", "D.sty"));
}

TEST(RowOrder, SortedRowsPassTheFilterAndTheSearchAndKeepTheirIdentifiers) {
  const List records = {
      style("Samba 3.sty", status::LIMITED, 120.0), style("Rock.sty", status::LIMITED, 90.0),
      style("Samba 1.sty", status::COMPLETE, 100.0), style("samba 2.sty", status::LIMITED, 60.0)};
  ResultRows rows;
  rows.set_records(records);
  // The tempos 120, 90, 100 and 60 rank as 3, 1, 2 and 0, so position 3 comes first.
  rows.sort_by(number_ranks(records, TEMPO), false);
  rows.refresh("limited", "samba");
  EXPECT_THAT(names(rows), ElementsAre("samba 2.sty", "Samba 3.sty"));
  // Identifiers follow the position in the record list, not the row: "r3" is the record at
  // position 3 although it stands in row 0.
  EXPECT_EQ(rows.find("r3"), &records[3]);
  EXPECT_EQ(rows.row_of(3), std::optional<std::size_t>(0));
  EXPECT_EQ(rows.row_of(0), std::optional<std::size_t>(1));
  EXPECT_EQ(rows.row_of(1), std::nullopt);  // filtered out
  EXPECT_EQ(rows.find("r1"), nullptr);

  // New results start in walk order.
  rows.set_records(records);
  rows.refresh("all", "");
  // Handing in the records drops the order, even when it is the same list as before.
  EXPECT_FALSE(rows.sorted());
  EXPECT_THAT(names(rows), ElementsAre("Samba 3.sty", "Rock.sty", "Samba 1.sty", "samba 2.sty"));
}

TEST(RowOrder, TextsRankByTheGivenComparisonWithAbsentFormatsLast) {
  List records = {style("b.sty", status::COMPLETE, 1), style("B.sty", status::COMPLETE, 1),
                  error_record("/s/x.sty", "ongeldige MIDI-header"),
                  style("a.sty", status::COMPLETE, 1)};
  records[0].set(key::FORMAT, "SFF2");
  records[1].set(key::FORMAT, "SFF1");
  records[3].set(key::FORMAT, "SMF");
  // The texts are worked out once per record, so the comparison below only reads them.
  std::vector<std::optional<std::string>> texts;
  for (const Record& record : records) texts.push_back(sort_text(record, FORMAT, "en"));
  EXPECT_EQ(texts[2], std::nullopt);  // "—" for an absent format
  // The comparison dereferences both texts, so it relies on being asked only about positions that
  // the first function reports as present. Position 2 has no text.
  const Ranks formats = ranks_by(
      records.size(), [&](std::size_t i) { return texts[i].has_value(); },
      [&](std::size_t a, std::size_t b) { return *texts[a] < *texts[b]; });
  EXPECT_THAT(formats, ElementsAre(1, 0, NO_RANK, 2));

  // Names compared without case: "b" and "B" are equal and keep walk order.
  auto lower = [](std::string text) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF, which a plain char can hold.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  // Every record has a name here, the error record included, so none is reported absent. The ranks
  // are 1, 1, 2 and 0.
  const Ranks by_name = ranks_by(
      records.size(), [](std::size_t) { return true; },
      [&](std::size_t a, std::size_t b) {
        return lower(*sort_text(records[a], NAME, "en")) <
               lower(*sort_text(records[b], NAME, "en"));
      });
  EXPECT_THAT(ordered_positions(by_name, false), ElementsAre(3, 0, 1, 2));
  EXPECT_THAT(ordered_positions(by_name, true), ElementsAre(2, 0, 1, 3));
}

TEST(RowOrder, EachColumnSortsByNumberOrText) {
  // The tempo and the section counts sort by number, the other columns by
  // text: collated once where all records show a handful of texts.
  const std::pair<std::string_view, ColumnSort> sorts[] = {
      {"status", ColumnSort::shared_text}, {"name", ColumnSort::own_text},
      {"format", ColumnSort::shared_text}, {"tempo", ColumnSort::number},
      {"meter", ColumnSort::shared_text},  {"intros", ColumnSort::number},
      {"mains", ColumnSort::number},       {"fills", ColumnSort::number},
      {"endings", ColumnSort::number},     {"casm", ColumnSort::shared_text},
      {"advice", ColumnSort::shared_text}, {"path", ColumnSort::own_text},
  };
  for (const auto& [key, sort] : sorts) {
    const auto column = std::find_if(std::begin(TABLE_COLUMNS), std::end(TABLE_COLUMNS),
                                     [&](const TableColumn& c) { return c.key == key; });
    ASSERT_NE(column, std::end(TABLE_COLUMNS)) << key;
    EXPECT_EQ(column->sort, sort) << key;
  }
  const Record limited = style("L.sty", status::LIMITED, 1);
  EXPECT_EQ(sort_text(limited, STATUS, "nl"), "Beperkt");
  EXPECT_EQ(sort_text(limited, METER, "nl"), "4/4");
  EXPECT_EQ(sort_number(limited, INTROS), 3.0);
}

TEST(RowOrder, RanksThatAreNotDenseSortToo) {
  // The highest rank is far above the number of records, so the sort may not use a rank as an
  // index into something sized by that number. The two sevens keep walk order both ways.
  const Ranks sparse = {1000000, 7, NO_RANK, 7, 3};
  EXPECT_THAT(ordered_positions(sparse, false), ElementsAre(4, 1, 3, 0, 2));
  EXPECT_THAT(ordered_positions(sparse, true), ElementsAre(0, 1, 3, 4, 2));
}

}  // namespace
}  // namespace app_logic
