// The index queries: searchable styles and the summary over an index scanned
// from a fixture tree, and the merge with a built-in catalogue.
#include "local_style_library/index_queries.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "fixtures/style_builder.h"
#include "local_style_library/json_text.h"
#include "local_style_library/style_index.h"
#include "local_style_library/vocabulary.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace local_style_library {
namespace {

namespace fs = std::filesystem;
using fixtures::TempFolder;
using ::testing::ElementsAre;

// Whole records are compared as text, so member order counts and a failure prints both sides in
// readable form.
std::string text_of(const Value& value) { return to_json_text(value); }

// A library of six styles: a complete style and its exact copy, two variants
// of its music (another CASM chunk, no CASM chunk: damaged), a limited style,
// and one whose file is deleted after the scan.
class ScannedIndex : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each option set changes one thing from the default style: no CASM chunk, another CASM seed,
    // or other notes. That decides which fingerprints the files still share.
    fixtures::StyleOptions no_casm;
    no_casm.casm = false;
    fixtures::StyleOptions other_casm;
    other_casm.casm_seed = 9;
    fixtures::StyleOptions other_notes;
    other_notes.note_seed = 5;
    fixtures::write_file(lib() / "a.sty", fixtures::complete_style());
    fixtures::write_file(lib() / "broken.sty", fixtures::make_style(no_casm));
    fixtures::write_file(lib() / "gone.sty", fixtures::make_style(other_notes));
    fixtures::write_file(lib() / "limited.prs", fixtures::limited_style());
    fixtures::write_file(lib() / "variant.sty", fixtures::make_style(other_casm));
    fixtures::write_file(lib() / "copies" / "a.sty", fixtures::complete_style());
    // The scan must come before the removal: gone.sty has to be in the index while its file no
    // longer exists.
    scan_folder(lib(), index());
    fs::remove(lib() / "gone.sty");
  }
  fs::path lib() const { return folder_ / "lib"; }
  fs::path index() const { return folder_ / "index.json"; }
  // Joins the name to the library folder and returns the native text, the form in which the index
  // stores its paths.
  std::string path(std::string_view name) const { return (lib() / name).string(); }

  // GoogleTest builds a new fixture object for each test, so every test scans its own folder and
  // cannot disturb another's index.
  TempFolder folder_;
};

TEST_F(ScannedIndex, SearchableStylesLeaveOutCopiesDamagedAndDeletedFiles) {
  // Three of the six records drop out: the copy in the subfolder, whose path is longer than that
  // of a.sty, the damaged broken.sty, and gone.sty, whose file is missing.
  const List styles = searchable_styles(index());
  std::vector<std::string> paths;
  for (const Value& style : styles) paths.emplace_back(style.text_or(key::PATH));
  EXPECT_THAT(paths, ElementsAre(path("a.sty"), path("limited.prs"), path("variant.sty")));

  // Records of the current analysis come back unchanged by the upgrade.
  const Value stored = load_index(index());
  // Position 0 is a.sty in both lists, so the two texts describe the same record.
  EXPECT_EQ(text_of(styles[0]), text_of(stored.find(key::STYLES)->as_list()[0]));
}

TEST_F(ScannedIndex, SummaryCountsWithoutTestingFiles) {
  // Searchable is 6 less one exact copy and one unusable style, which gives 4. That is one more
  // than the search above returns, because gone.sty still counts here. Complete, limited and
  // unusable add up to the total: 4 + 1 + 1 = 6.
  EXPECT_EQ(text_of(index_summary(index())),
            text_of(Value(Object{{key::TOTAL, 6},
                                 {key::SEARCHABLE, 4},
                                 {key::EXACT_DUPLICATES, 1},
                                 {key::VARIANT_STYLES,
                                  4},  // a, its copy, variant.sty and broken.sty share the music
                                 {key::ROOTS, List{Value(lib().string())}},
                                 {key::COMPLETE, 4},
                                 {key::LIMITED, 1},
                                 {key::UNUSABLE, 1}})));
}

// The summary that counts each record as it reads the file is the summary
// of the index read whole, for every shape of file: the scanned index, one
// whose `styles` list is repeated (the last holds), one whose list a later
// member replaces with no list (no index), and items that are no records.
TEST_F(ScannedIndex, SummaryWhileReadingIsTheSummaryOfTheWholeIndex) {
  const std::string scanned = fixtures::read_file(index());
  const std::string styles = text_of(*load_index(index()).find(key::STYLES));
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"scanned", scanned},
      {"styles repeated", "{\"styles\": [{\"duplicate_kind\": \"exact\"}], \"styles\": " + styles +
                              ", \"roots\": [\"/r\"]}"},
      {"styles replaced by no list", "{\"styles\": " + styles + ", \"styles\": 5}"},
      {"items that are no records", "{\"styles\": [1, \"x\", null, [], {}]}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = folder_ / "case.json";
    fixtures::write_file(file, fixtures::text_bytes(c.text));
    const std::optional<Record> whole = read_index_file(file);
    const std::optional<Record> counted = summary_of_index_file(file);
    ASSERT_EQ(counted.has_value(), whole.has_value());
    if (whole) {
      EXPECT_EQ(text_of(*counted), text_of(summary_of_index(*whole)));
    }
    EXPECT_EQ(text_of(index_summary(file)), text_of(summary_of_index(load_index(file))));
  }
}

TEST(IndexQueries, AMissingIndexIsEmpty) {
  TempFolder folder;
  EXPECT_TRUE(searchable_styles(folder / "missing.json").empty());
  // A missing index still gives every key, with zeros and an empty list, so callers need no
  // special case for a first run.
  EXPECT_EQ(text_of(index_summary(folder / "missing.json")),
            "{\n  \"total\": 0,\n  \"searchable\": 0,\n  \"exact_duplicates\": 0,\n"
            "  \"variant_styles\": 0,\n  \"roots\": [],\n  \"complete\": 0,\n  \"limited\": 0,\n"
            "  \"unusable\": 0\n}");
}

TEST(MergeWithBuiltin, HidesLocalFilesTheCatalogueHolds) {
  // Inputs and expected result are JSON text, which allows missing keys, null values and empty
  // digests to be written directly.
  struct Case {
    const char* name;
    const char* builtin;
    const char* local;
    const char* merged;
    int added, hidden;
  };
  // Digests are matched without regard to case, but the stored spelling stays: "ABC" hides "abc"
  // and remains "ABC". A local record that is added can itself hide later ones. Existing values
  // are extended: a count of 2 with two hidden records becomes 4, and the sources gain one entry
  // for each, null where the path is missing. An absent or empty digest never matches, not even
  // another empty one.
  const Case cases[] = {
      {"upper-case built-in digest hides a lower-case local one",
       R"([{"id": "b", "sha256": "ABC"}])", R"([{"path": "/l.sty", "sha256": "abc"}])",
       R"([{"id": "b", "sha256": "ABC", "duplicate_sources": ["/l.sty"], "duplicate_count": 1}])",
       0, 1},
      {"records without sha256 never hide and are never hidden",
       R"([{"id": "b"}, {"id": "c", "sha256": ""}])", R"([{"path": "/l.sty"}, {"path": "/m.sty"}])",
       R"([{"id": "b"}, {"id": "c", "sha256": ""}, {"path": "/l.sty"}, {"path": "/m.sty"}])", 2, 0},
      {"the later of two equal built-ins takes the hidden record",
       R"([{"id": "b1", "sha256": "s"}, {"id": "b2", "sha256": "s"}])",
       R"([{"path": "/l.sty", "sha256": "s"}])",
       R"([{"id": "b1", "sha256": "s"},
           {"id": "b2", "sha256": "s", "duplicate_sources": ["/l.sty"], "duplicate_count": 1}])",
       0, 1},
      {"a later local copy hides behind the first local one", "[]",
       R"([{"path": "/l.sty", "sha256": "s", "duplicate_count": 0}, {"path": "/m.sty", "sha256": "S"}])",
       R"([{"path": "/l.sty", "sha256": "s", "duplicate_count": 1, "duplicate_sources": ["/m.sty"]}])",
       1, 1},
      {"present counts and sources grow; a hidden record without path adds null",
       R"([{"sha256": "s", "duplicate_count": 2, "duplicate_sources": ["/x"]}])",
       R"([{"path": "/l.sty", "sha256": "s"}, {"sha256": "s"}])",
       R"([{"sha256": "s", "duplicate_count": 4, "duplicate_sources": ["/x", "/l.sty", null]}])", 0,
       2},
      {"a null count counts as 0", R"([{"sha256": "s", "duplicate_count": null}])",
       R"([{"path": "/l.sty", "sha256": "s"}])",
       R"([{"sha256": "s", "duplicate_count": 1, "duplicate_sources": ["/l.sty"]}])", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Value builtin = parse_json(c.builtin);
    const Value local = parse_json(c.local);
    // The inputs are captured beforehand because the merged records gain counts and sources, and
    // those changes must land in copies.
    const std::string builtin_before = text_of(builtin);
    const std::string local_before = text_of(local);
    const auto [merged, counters] = merge_with_builtin(builtin.as_list(), local.as_list());
    // The expected text is parsed and written again, so its spacing and line breaks do not matter,
    // but the order of its members does.
    EXPECT_EQ(text_of(Value(merged)), text_of(parse_json(c.merged)));
    EXPECT_EQ(text_of(counters), text_of(Value(Object{{key::ADDED_LOCAL, c.added},
                                                      {key::HIDDEN_EXACT_DUPLICATES, c.hidden}})));
    // A caller can go on using both lists after the merge, including the built-in record whose
    // merged copy took the hidden file.
    EXPECT_EQ(text_of(builtin), builtin_before);
    EXPECT_EQ(text_of(local), local_before);
  }
}

}  // namespace
}  // namespace local_style_library
