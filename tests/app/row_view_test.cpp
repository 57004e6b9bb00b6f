// The rating rule, the filters, the search and the texts of the results view.
#include "app/logic/row_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "app/logic/catalogue.h"
#include "app/logic/fixed_texts.h"
#include "app/logic/scan_job.h"
#include "support/records.h"

namespace app_logic {
namespace {

using local_style_library::List;
using local_style_library::Object;
using local_style_library::Value;
using ::testing::ElementsAre;

using fixtures::exact_copy;
using fixtures::structure_record;
using fixtures::with;

// A style record with the keys the results view reads, in /music, its path
// as given here on every platform.
Record style(std::string_view filename, std::string_view quality) {
  // The file name is turned into a std::string because a string and a string_view cannot be joined
  // with a plus sign.
  Record record = fixtures::style_record("/music/" + std::string(filename), quality);
  record.set(key::PATH, "/music/" + std::string(filename));
  return record;
}

// The error record keeps its path as given here on every platform (the scan
// job gives it the platform's separators).
Record failed_file() {
  return with(error_record("/music/broken.sty", "ongeldige MIDI-header"), "path",
              "/music/broken.sty");
}

// The rules are tried in order: damaged or unreadable first, then exact copy, then the quality.
// The advice and the tag follow from the same rule as the status.
TEST(StatusAndAdvice, FirstRuleThatHoldsDecides) {
  struct Case {
    const char* name;
    Record record;
    const char* status;
    const char* advice;
    const char* tag;
  };
  // The damaged exact copy fits two rules and shows which one wins. The primary of a group has a
  // duplicate count but is not itself a copy, so it is still to be included. A record without a
  // quality falls to limited.
  const Case cases[] = {
      {"an error record", failed_file(), "Damaged/unusable", "Do not include", "bad"},
      {"a damaged style", style("a.sty", status::DAMAGED), "Damaged/unusable", "Do not include",
       "bad"},
      {"a damaged exact copy is bad first", exact_copy(style("a.sty", status::DAMAGED)),
       "Damaged/unusable", "Do not include", "bad"},
      {"a complete exact copy", exact_copy(style("a.sty", status::COMPLETE)), "Exact duplicate",
       "Do not include", "duplicate"},
      {"the primary of a group by its quality",
       with(style("a.sty", status::COMPLETE), "duplicate_count", 2), "Complete", "Include",
       "complete"},
      {"a limited style", style("a.sty", status::LIMITED), "Limited", "User choice", "limited"},
      {"a record without a status", Value(Object{}), "Limited", "User choice", "limited"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StatusAndAdvice got = status_and_advice(c.record, "en");
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(got.advice, c.advice);
    EXPECT_EQ(got.tag, c.tag);
  }
  // Status and advice are both translated.
  const StatusAndAdvice dutch = status_and_advice(style("a.sty", status::COMPLETE), "nl");
  EXPECT_EQ(dutch.status, "Volledig");
  EXPECT_EQ(dutch.advice, "Opnemen");
}

// The filters overlap, so one record can appear under several of them. An unknown filter name
// hides nothing.
TEST(RecordMatches, EachFilterShowsItsRecords) {
  struct Row {
    const char* name;
    Record record;
  };
  // The last row has null and empty text as its counts; both must count as zero, so it shows under
  // neither duplicates nor variants.
  const Row rows[] = {
      {"error", failed_file()},
      {"primary", with(style("p.sty", status::COMPLETE), "duplicate_count", 2)},
      {"limited copy", exact_copy(style("c.sty", status::LIMITED))},
      {"damaged copy", exact_copy(style("d.sty", status::DAMAGED))},
      {"variant", with(style("v.sty", status::LIMITED), "variant_count", 1)},
      {"complete", style("k.sty", status::COMPLETE)},
      {"no counts", Value(Object{{key::QUALITY_STATUS, Value(status::COMPLETE)},
                                 {key::DUPLICATE_COUNT, Value()},
                                 {key::VARIANT_COUNT, Value("")}})},
  };
  struct Case {
    const char* filter;
    std::vector<std::string> shown;
  };
  // The limited and bad filters go by quality, not by the shown status: the limited copy appears
  // under limited although its status text would be that of an exact duplicate. Duplicates takes
  // in the primary as well as the copies, while usable keeps the primary and leaves out copies and
  // bad files.
  const Case cases[] = {
      {"all",
       {"error", "primary", "limited copy", "damaged copy", "variant", "complete", "no counts"}},
      {"complete", {"primary", "complete", "no counts"}},
      {"limited", {"limited copy", "variant"}},
      {"bad", {"error", "damaged copy"}},
      {"duplicates", {"primary", "limited copy", "damaged copy"}},
      {"variants", {"variant"}},
      {"usable", {"primary", "variant", "complete", "no counts"}},
      {"no such filter",
       {"error", "primary", "limited copy", "damaged copy", "variant", "complete", "no counts"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    std::vector<std::string> shown;
    for (const Row& row : rows) {
      // The empty search lets every record through, so only the filter decides here.
      if (record_matches(row.record, c.filter, "")) shown.emplace_back(row.name);
    }
    EXPECT_EQ(shown, c.shown);
  }
}

// The caller normalises the search text once; record_matches lower-cases the text of the record
// itself and expects the search to be lower-cased already.
TEST(RecordMatches, SearchLooksInFileNameAndPathLowerCased) {
  Record samba_file =
      with(style("Samba Pop.sty", status::COMPLETE), "path", "/music/Samba Pop.sty");
  // Only the folder holds the searched word here, so a match proves that the path is looked at.
  Record in_samba_folder = with(style("x.sty", status::LIMITED), "path", "/music/samba/x.sty");
  Record other = with(style("Pop.sty", status::LIMITED), "path", "/music/rock/Pop.sty");
  // The capital sharp s becomes ß in lower case, which a mapping limited to ASCII would leave as
  // it is.
  Record german = with(style("GROẞE FAHRT.sty", status::COMPLETE), "path", "/m/GROẞE FAHRT.sty");
  Record without_keys = Value(Object{{key::QUALITY_STATUS, Value(status::COMPLETE)}});

  // Spaces and tabs at both ends go, and the rest becomes lower case.
  const std::string samba = normalized_search("  SAMBA \t");
  EXPECT_EQ(samba, "samba");
  EXPECT_TRUE(record_matches(samba_file, "all", samba));
  EXPECT_TRUE(record_matches(in_samba_folder, "all", samba));
  EXPECT_FALSE(record_matches(other, "all", samba));
  // The search must pass as well as the filter.
  EXPECT_FALSE(record_matches(samba_file, "limited", samba));
  // One space joins the file name and the path.
  EXPECT_TRUE(record_matches(other, "all", normalized_search("pop.sty /music/rock")));
  // Without the joining space the end of the name and the start of the path do not run together
  // into one word.
  EXPECT_FALSE(record_matches(other, "all", "pop.sty/music"));
  // The full Unicode lower-case mapping, on both sides.
  EXPECT_TRUE(record_matches(german, "all", normalized_search("Große")));
  EXPECT_EQ(normalized_search("\u00A0\u3000İ "), "i\u0307");
  // A search of blanks only becomes empty and matches even a record with neither name nor path.
  EXPECT_TRUE(record_matches(without_keys, "all", normalized_search(" ")));
  EXPECT_FALSE(record_matches(without_keys, "all", "x"));
}

TEST(RowCells, ShowEveryColumnWithDashesOnlyForAbsentKeys) {
  // The columns whose cells each case lists, in this order.
  const std::string_view listed[] = {"status", "name",  "format",  "tempo", "meter",  "intros",
                                     "mains",  "fills", "endings", "casm",  "advice", "path"};
  struct Case {
    const char* name;
    Record record;
    std::vector<std::string> cells;
  };
  const Case cases[] = {
      {"an error record",
       failed_file(),
       {"Damaged/unusable", "broken.sty", "—", "—", "—", "0", "0", "0", "0", "No", "Do not include",
        "/music/broken.sty"}},
      {"a complete style",
       style("Pop.sty", status::COMPLETE),
       {"Complete", "Pop.sty", "SFF2", "120.0", "4/4", "3", "4", "4", "3", "Yes", "Include",
        "/music/Pop.sty"}},
      {"a limited style with a fractional tempo and present empty values",
       with(with(with(with(style("", status::LIMITED), "tempo", 92.31), "format", ""), "has_casm",
                 false),
            "structure", structure_record({1, 0, 0}, {1, 1, 0, 0}, {0, 0, 0, 1}, {1, 0, 0})),
       {"Limited", "", "", "92.31", "4/4", "1", "2", "1", "1", "No", "User choice", "/music/"}},
      {"an exact copy named by its name",
       with(exact_copy(style("", status::COMPLETE)), "name", "Ballad"),
       {"Exact duplicate", "Ballad", "SFF2", "120.0", "4/4", "3", "4", "4", "3", "Yes",
        "Do not include", "/music/"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto cells = row_cells(c.record, "en");
    ASSERT_EQ(c.cells.size(), std::size(listed));
    for (std::size_t i = 0; i < std::size(listed); ++i) {
      const auto column = std::find_if(std::begin(TABLE_COLUMNS), std::end(TABLE_COLUMNS),
                                       [&](const TableColumn& t) { return t.key == listed[i]; });
      ASSERT_NE(column, std::end(TABLE_COLUMNS)) << listed[i];
      EXPECT_EQ(cells[std::size_t(column - std::begin(TABLE_COLUMNS))], c.cells[i]) << listed[i];
    }
    for (std::size_t column = 0; column < cells.size(); ++column) {
      EXPECT_EQ(row_cell(c.record, column, "en"), cells[column]) << column;
    }
  }
  const auto dutch = row_cells(failed_file(), "nl");
  EXPECT_EQ(dutch[column_of("status")], "Beschadigd/onbruikbaar");
  EXPECT_EQ(dutch[column_of("casm")], "Nee");
  EXPECT_EQ(dutch[column_of("advice")], "Niet opnemen");
}

// The window makes each column wide enough for the fixed texts that the
// column's fixed_text_keys name; a cell text they leave out would be cut.
TEST(RowCells, FixedTextsOfEveryColumnAreNamedForItsWidth) {
  const std::vector<Record> records = {
      style("a.sty", status::COMPLETE), with(style("b.sty", status::LIMITED), key::HAS_CASM, false),
      style("c.sty", status::DAMAGED), exact_copy(style("d.sty", status::COMPLETE)), failed_file()};
  for (const char* language : {"nl", "en", "de"}) {
    for (std::size_t column = 0; column < std::size(TABLE_COLUMNS); ++column) {
      std::vector<std::string> named;
      for (std::string_view key : TABLE_COLUMNS[column].fixed_text_keys)
        named.push_back(catalogue::tr(language, key));
      if (named.empty()) continue;
      for (const Record& record : records) {
        SCOPED_TRACE(std::string(language) + " column " + std::to_string(column));
        EXPECT_THAT(named, ::testing::Contains(row_cell(record, column, language)));
      }
    }
  }
}

TEST(DetailText, ListsWhatTheRecordHolds) {
  List twelve;
  // Twelve paths, more than the eight that the detail text shows.
  for (int i = 1; i <= 12; ++i) twelve.emplace_back("/v/" + std::to_string(i) + ".sty");
  // The zeros mark the third intro and the fourth main as missing, which gives "Intro 3, Main D".
  Record gaps = with(style("Gaps.sty", status::LIMITED), "structure",
                     structure_record({1, 1, 0}, {1, 1, 1, 0}, {1, 1, 1, 1}, {1, 1, 1}));
  gaps = with(gaps, key::VARIANT_PATHS, Value(twelve));

  struct Case {
    const char* name;
    Record record;
    const char* text;
  };
  // Each fact takes its own line below the path, and only if the record holds it. Variants after
  // the eighth are left out without a sign that there are more. A primary states the number of
  // copies, while a copy names its primary instead. If no line is left at all, a dash stands for
  // the whole text.
  const Case cases[] = {
      {"an error record", failed_file(), "/music/broken.sty\nError: ongeldige MIDI-header"},
      {"missing sections and at most eight variants", gaps,
       "/music/Gaps.sty\nMissing sections: Intro 3, Main D\nMusical variants in this group: "
       "/v/1.sty | /v/2.sty | /v/3.sty | /v/4.sty | /v/5.sty | /v/6.sty | /v/7.sty | /v/8.sty"},
      {"the primary of two copies", with(style("P.sty", status::COMPLETE), "duplicate_count", 2),
       "/music/P.sty\nDuplicate copies: 2"},
      {"an exact copy", exact_copy(style("C.sty", status::COMPLETE)),
       "/music/C.sty\nExactly the same as: /music/primary.sty"},
      {"empty values give no lines",
       Value(Object{{key::PATH, Value("")},
                    {key::ERROR_MESSAGE, Value("")},
                    {key::STRUCTURE, Value(Object{})},
                    {key::DUPLICATE_PRIMARY_PATH, Value()},
                    {key::DUPLICATE_COUNT, Value(0)},
                    {key::VARIANT_PATHS, Value(List{})}}),
       "—"},
      {"no keys at all", Value(Object{}), "—"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(detail_text(c.record, "en"), c.text);
  }
  // Only the label is translated; the error message appears as the record holds it.
  EXPECT_EQ(detail_text(failed_file(), "nl"), "/music/broken.sty\nFout: ongeldige MIDI-header");
}

TEST(SummaryCards, AClickChoosesTheCardsFilter) {
  const std::pair<std::string_view, std::string_view> cards[] = {{"found", "all"},
                                                                 {"readable", ""},
                                                                 {"complete", "complete"},
                                                                 {"limited", "limited"},
                                                                 {"bad", "bad"},
                                                                 {"duplicate_copies", "duplicates"},
                                                                 {"variant_groups", "variants"},
                                                                 {"usable", "usable"}};
  for (const auto& [card, filter] : cards) EXPECT_EQ(card_filter(card), filter) << card;
  EXPECT_EQ(card_filter("failed"), "");
}

TEST(SummaryCards, TipsSayWhatTheyCountAndThatAClickShowsThem) {
  const Record summary =
      Value(Object{{key::DUPLICATE_COPIES, Value(2008)}, {key::DUPLICATE_GROUPS, Value(1762)}});
  EXPECT_EQ(card_tip(summary, "duplicate_copies", "en"),
            "2008 exact duplicates: files with the same bytes as another file, in 1762 groups. The "
            "clean library keeps one file of each group and leaves the duplicates out. The filter "
            "shows 3770 rows: the duplicates and the file kept of each group.\n"
            "Click to show them in the table.");
  EXPECT_EQ(card_tip(summary, "readable", "nl"),
            "De stylebestanden die gelezen konden worden, van welke kwaliteit ook.");
  EXPECT_EQ(
      card_tip(Value(Object{}), "duplicate_copies", "nl"),
      "0 exacte dubbels: bestanden met dezelfde bytes als een ander bestand, in 0 groepen. De "
      "opgeschoonde bibliotheek houdt van elke groep één bestand en laat de dubbels weg. Het "
      "filter toont 0 rijen: de dubbels en het bestand dat van elke groep blijft.\n"
      "Klik om ze in de tabel te tonen.");
  // Every card has a tip of its own in every language.
  for (const catalogue::LanguageName& language : catalogue::LANGUAGE_NAMES) {
    for (std::string_view card : SUMMARY_CARD_KEYS) {
      EXPECT_NE(catalogue::find_text(language.code, "tip_" + std::string(card)), nullptr)
          << language.code << " " << card;
    }
  }
}

TEST(SummaryCardText, ShowsTheValueOrZero) {
  // One key is present with 0 and the key "bad" is absent; both must show as "0", so a card is
  // never blank.
  const Record summary = Value(Object{{key::FOUND, Value(12)}, {key::USABLE, Value(0)}});
  EXPECT_EQ(summary_card_text(summary, "found"), "12");
  EXPECT_EQ(summary_card_text(summary, "usable"), "0");
  EXPECT_EQ(summary_card_text(summary, "bad"), "0");
  EXPECT_EQ(summary_card_text(Value(Object{}), "found"), "0");
}

}  // namespace
}  // namespace app_logic
