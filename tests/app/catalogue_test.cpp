// The message catalogue: complete tables in every language, placeholders kept,
// selector texts that turn back into their keys, and the filling rules of tr.
#include "app/logic/catalogue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/logic/row_view.h"
#include "app/platform/file_manager.h"

namespace app_logic::catalogue {
namespace {

using ::testing::ElementsAre;

// A set drops repeats, so a key listed twice shows up only as a difference between this size and
// entries.size(). With "stop" in a table twice, the set holds one key and the table two entries.
std::set<std::string> keys_of(const LanguageTable& table) {
  std::set<std::string> keys;
  for (const Entry& entry : table.entries) keys.emplace(entry.key);
  return keys;
}

// The multiset ignores the order of the names but counts them. A translation may put {total}
// before {done}, yet dropping one of them or using it twice makes the comparison with the English
// text fail.
std::multiset<std::string> placeholders(std::string_view text) {
  std::multiset<std::string> names;
  for (std::size_t open = text.find('{'); open != std::string_view::npos;
       open = text.find('{', open + 1)) {
    // The next search starts at open + 1 rather than after the closing brace, so an opening brace
    // inside a placeholder is seen as well: "{do{ne}}" gives "do{ne" and "ne".
    const std::size_t close = text.find('}', open);
    // For "{path}" open is 0 and close is 5, so the name is the 4 characters from position 1. An
    // opening brace that is not closed adds no name here; the filling check in the placeholder
    // test shows it instead.
    if (close != std::string_view::npos) names.emplace(text.substr(open + 1, close - open - 1));
  }
  return names;
}

// Returns a reference into TEXT, which is why the loop variable is a reference too. An unknown
// code throws, so a test cannot go on with an empty table by mistake.
const LanguageTable& table(std::string_view code) {
  for (const LanguageTable& t : TEXT) {
    if (t.code == code) return t;
  }
  throw std::out_of_range(std::string(code));
}

// The keys beyond the window's first 66: the reasons why a style is not
// complete (app/logic/reasons.h), the notice of a folder without styles, and
// the texts of the command line.
const std::set<std::string> ADDED_KEYS = {
    "no_styles_notice",
    "why",
    "reason_no_notes",
    "reason_no_casm",
    "reason_no_main",
    "reason_intros_missing",
    "reason_mains_missing",
    "reason_endings_missing",
    "reason_not_a_style_file",
    "reason_invalid_header",
    "reason_unsupported_division",
    "reason_missing_track",
    "reason_incomplete_track",
    "reason_too_many_events",
    "reason_unexpected_end_of_data",
    "reason_invalid_length",
    "reason_incomplete_event",
    "reason_invalid_running_status",
    "reason_incomplete_meta_event",
    "reason_incomplete_meta_data",
    "reason_incomplete_sysex_data",
    "reason_unsupported_status",
    "reason_incomplete_channel_event",
    "reason_tick_too_large",
    "reason_file_too_small",
    "reason_file_too_large",
    "reason_not_a_regular_file",
    "reason_folder_missing",
    "reason_index_unreadable",
    "reason_unreadable",
    // a report refused inside the scanned folder or over a style file
    "report_inside_source",
    // stopping a job, progress, the shown rows, accessible names, the row menu
    "stop",
    "scan_stopped",
    "stopped_notice",
    "copy_stopped",
    "shown",
    "files_found",
    "time_left_seconds",
    "time_left_minutes",
    "language",
    "clean_mode_name",
    "results_table",
    "copy_path",
    // help for words: the cards, three headings and the variants line
    "tip_found",
    "tip_readable",
    "tip_complete",
    "tip_limited",
    "tip_bad",
    "tip_duplicate_copies",
    "tip_variant_groups",
    "tip_usable",
    "tip_card_click",
    "tip_format",
    "tip_casm",
    "tip_advice",
    "tip_variants",
    // the copy-done box's button, a saved report shown, a folder dragged over the window
    "show_library",
    "show_report",
    "drop_notice",
    // duplicates a player can decide: the groups, the player's choices, the row menu
    "group_copies",
    "tip_group_copies",
    "choices_count",
    "tip_choices",
    "choice_keep",
    "choice_keep_copy",
    "choice_leave_out",
    "choice_undo",
    "tip_kept_copy",
    "tip_you_keep",
    "tip_you_leave_out",
    // the command line's usage errors, folder errors, compare and verify
    "usage_hint",
    "usage_unknown_option",
    "usage_language_needed",
    "usage_unknown_language",
    "usage_jobs_needed",
    "usage_jobs_range",
    "usage_file_needed",
    "usage_stdout_twice",
    "usage_choice_needed",
    "usage_unknown_choice",
    "usage_mode_needed",
    "usage_unknown_mode",
    "usage_scan_needs_folder",
    "usage_scan_one_folder",
    "usage_clean_needs_folders",
    "usage_clean_too_many",
    "usage_verify_folder",
    "usage_compare_folder",
    "usage_compare_with",
    "folder_missing",
    "folder_is_file",
    "other_missing",
    "index_unreadable",
    "relation_exact",
    "relation_variant",
    "relation_same_name",
    "relation_new",
    "relation_failed",
    "compare_relation",
    "compare_first_match",
    "compare_counts",
    "verify_counts",
    "verify_no_manifest",
    "verify_bad_manifest",
    "verify_checking",
    "verify_unreadable",
    "verify_manifest_incomplete",
    // the section audit's problems, and the command line's sections
    "section_problem_empty",
    "section_problem_short",
    "section_problem_partial_bar",
    "section_problem_marked_twice",
    "section_problem_notes_before_first",
    "section_problem_no_markers",
    "sections_section",
    "sections_bars",
    "sections_notes",
    "sections_channels",
    "sections_problems",
    "sections_no_problems",
    "sections_counts",
    "sections_input_missing",
    "usage_sections_needs_input",
    // failed output, memory running out, a report over an input, the index
    // lock's wait and names that a FAT stick cannot hold
    "output_failed",
    "out_of_memory",
    "usage_same_report",
    "report_over_input",
    "lock_waiting",
    "fat_unsafe_names",
    // the section strip in the window's details
    "strip_title",
    "tip_strip",
    "strip_break",
    "strip_empty",
    "strip_tip",
    "strip_tip_empty",
    "strip_tip_missing",
    // the command line for scripts: --list's flags, clean --dry-run, and the
    // messages of index and analyze
    "usage_needs_list",
    "usage_dry_run_json",
    "clean_dry_run",
    "usage_unknown_option_quoted",
    "usage_scan_root_twice",
    "usage_scan_root_needed",
    "usage_analyze_needs_file",
    "usage_index_file_needed",
    "usage_wait_needed",
    "usage_index_required",
    "usage_takes_one_argument",
    "usage_takes_arguments",
    "usage_index_subcommand",
    "usage_unknown_subcommand",
    "index_missing",
    "merge_cannot_read",
    "merge_read_failed",
    "merge_not_array",
    "usage_index_jobs_needed",
    "usage_index_jobs_range",
};

TEST(Catalogue, EveryLanguageHoldsTheSameKeysOnce) {
  const std::set<std::string> english = keys_of(table("en"));
  // Adding an English text means adding its key to ADDED_KEYS too, or this sum no longer fits. The
  // loop below then tells which listed key is absent, which the total alone cannot.
  EXPECT_EQ(english.size(), 66u + ADDED_KEYS.size());
  for (const std::string& key : ADDED_KEYS) EXPECT_EQ(english.count(key), 1u) << key;
  // The loop indexes both lists with one counter, so unequal lengths must end the test here; going
  // on could read past the end of LANGUAGE_NAMES.
  ASSERT_EQ(TEXT.size(), LANGUAGE_NAMES.size());
  for (std::size_t i = 0; i < TEXT.size(); ++i) {
    SCOPED_TRACE(std::string(TEXT[i].code));
    // Compared by position: the tables and the language names have to stand in the same order, not
    // just hold the same codes.
    EXPECT_EQ(TEXT[i].code, LANGUAGE_NAMES[i].code);
    // This count is needed beside the set comparison below. A table with one key repeated and none
    // missing gives the same set as English, and only its number of entries is one too high.
    EXPECT_EQ(TEXT[i].entries.size(), english.size()) << "a key appears twice";
    EXPECT_EQ(keys_of(TEXT[i]), english);
  }
}

TEST(Catalogue, EveryTextKeepsTheEnglishPlaceholdersAndFixedWords) {
  for (const LanguageTable& language : TEXT) {
    for (const Entry& entry : language.entries) {
      SCOPED_TRACE(std::string(language.code) + " " + std::string(entry.key));
      const std::string_view* english = find_text("en", entry.key);
      ASSERT_NE(english, nullptr);
      EXPECT_EQ(placeholders(entry.text), placeholders(*english));
      EXPECT_FALSE(entry.text.empty());
      // Only the texts of a copy's end break lines: two line breaks before {path}.
      if (entry.key == "copy_done" || entry.key == "copy_stopped") {
        EXPECT_NE(entry.text.find("\n\n{path}"), std::string_view::npos);
      } else {
        EXPECT_EQ(entry.text.find('\n'), std::string_view::npos);
      }
      // Every text must fill: no lone braces anywhere.
      const std::string filled =
          fill(entry.text,
               {{"done", 1},       {"total", 2},     {"copied", 3},         {"failed", 4},
                {"path", "P"},     {"error", "E"},   {"count", 5},          {"shown", 6},
                {"seconds", 7},    {"minutes", 8},   {"command", "C"},      {"option", "O"},
                {"value", "V"},    {"values", "W"},  {"exact", 6},          {"variant", 7},
                {"same_name", 8},  {"new", 9},       {"missing", 10},       {"checked", 11},
                {"changed", 12},   {"extra", 13},    {"reasons", "R"},      {"notes", 14},
                {"styles", 15},    {"problems", 16}, {"with_problems", 17}, {"scan", "S"},
                {"copies", 1},     {"groups", 2},    {"rows", 3},           {"include", "I"},
                {"choice", "C"},   {"exclude", "X"}, {"duplicates", "D"},   {"variants", "V"},
                {"slot", "S"},     {"marker", "M"},  {"bars", "B"},         {"time_signature", "T"},
                {"channels", "9"}, {"excluded", 18}, {"name", "N"},         {"given", 19}});
      EXPECT_EQ(filled.find_first_of("{}"), std::string::npos) << filled;
    }
    EXPECT_EQ(tr(language.code, "tempo"), "BPM");
    EXPECT_EQ(tr(language.code, "casm"), "CASM");
  }
}

// The keys that the core keeps in lists (some of them names of the library's
// vocabulary, which the check of the sources does not read as keys).
TEST(Catalogue, EveryKeyOfTheCoresKeyListsHasAnEnglishText) {
  std::vector<std::string_view> keys(FILTER_KEYS.begin(), FILTER_KEYS.end());
  keys.insert(keys.end(), SUMMARY_CARD_KEYS.begin(), SUMMARY_CARD_KEYS.end());
  for (const CleanMode& mode : CLEAN_MODES) keys.push_back(mode.text_key);
  for (std::string_view key : keys) EXPECT_NE(find_text(FALLBACK_LANGUAGE, key), nullptr) << key;
}

TEST(Catalogue, SelectorTextsAreDistinctWithinALanguage) {
  for (const LanguageTable& language : TEXT) {
    SCOPED_TRACE(std::string(language.code));
    std::set<std::string> filters;
    // Inserting the texts into a set merges equal ones. If two filter keys had the same
    // translation, the set would be smaller than FILTER_KEYS and the chosen text could not be
    // turned back into one key.
    for (std::string_view key : FILTER_KEYS) filters.insert(tr(language.code, key));
    EXPECT_EQ(filters.size(), FILTER_KEYS.size());
    std::set<std::string> modes;
    // The same check for the modes, whose text key is a member of each entry rather than the entry
    // itself.
    for (const CleanMode& mode : CLEAN_MODES) modes.insert(tr(language.code, mode.text_key));
    EXPECT_EQ(modes.size(), CLEAN_MODES.size());
  }
  std::set<std::string_view> names;
  for (const LanguageName& language : LANGUAGE_NAMES) {
    names.insert(language.name);
    // Checked before the lookup below because at() throws on an absent name, which would hide
    // which language was the cause.
    ASSERT_EQ(LANGUAGE_BY_NAME.count(language.name), 1u);
    EXPECT_EQ(LANGUAGE_BY_NAME.at(language.name), language.code);
  }
  EXPECT_EQ(names.size(), LANGUAGE_NAMES.size());
  // The loop proves that each language name leads to its code; equal sizes then prove that the map
  // has no further names, such as one left over from a removed language.
  EXPECT_EQ(LANGUAGE_BY_NAME.size(), LANGUAGE_NAMES.size());
  // The first place in the list is fixed as well, which the checks on sets above would not notice.
  EXPECT_EQ(LANGUAGE_NAMES.front().name, "Nederlands");
}

// Exact texts from several languages, with the dash, the ellipsis and accented letters written as
// escapes. The structural checks above would accept a changed or misencoded sentence as long as
// its placeholders are right.
TEST(Catalogue, KnownTextsStandAsWritten) {
  EXPECT_EQ(tr("nl", "ready"), "Kies een map of USB-stick om te beginnen.");
  EXPECT_EQ(tr("en", "counting"), "Finding style files\u2026");
  EXPECT_EQ(tr("nl", "save_limited"), "Alleen beperkt \u2014 controleren");
  EXPECT_EQ(tr("de", "read_only"),
            "NUR LESEN \u2014 keine Dateien werden gel\u00f6scht, verschoben, umbenannt oder "
            "ge\u00e4ndert");
  EXPECT_EQ(tr("fr", "scanning", {{"done", 1}, {"total", 2}}), "Analyse : 1/2");
  EXPECT_EQ(tr("nl", "report_inside_source"),
            "Kies voor het rapport een plaats buiten de gescande map, en niet op een "
            "stylebestand.");
  EXPECT_EQ(tr("en", "report_inside_source"),
            "Choose a place for the report outside the scanned folder, and not over a style "
            "file.");
  EXPECT_EQ(tr("pt", "done", {{"total", 7}}),
            "Conclu\u00eddo: 7 arquivos verificados. Nada foi alterado.");
}

// The call to tr or fill is made while the array of cases is built, so all results exist before
// the first comparison, and an exception from one call ends the test before any case is compared.
struct TrCase {
  const char* name;
  std::string actual;
  std::string expected;
};

// Two fallbacks are covered. An unknown or empty language code takes the English text; a key that
// is in no table becomes the text itself and is filled like one, so "x{y}" with y = "z" gives
// "xz". Filling is all or nothing: with done but no total, even {done} stays as it was.
TEST(Tr, FillsAndFallsBack) {
  const TrCase cases[] = {
      {"dutch with both values", tr("nl", "scanning", {{"done", 10}, {"total", 25}}),
       "Bezig met controleren: 10/25"},
      {"english with both values", tr("en", "scanning", {{"done", 10}, {"total", 25}}),
       "Checking: 10/25"},
      {"no values leaves the braces", tr("nl", "scanning"),
       "Bezig met controleren: {done}/{total}"},
      {"one value missing leaves the whole text unfilled", tr("en", "scanning", {{"done", 3}}),
       "Checking: {done}/{total}"},
      {"a key no table holds gives the key", tr("nl", "no_such_key"), "no_such_key"},
      {"a key used as its own text is filled too", tr("en", "x{y}", {{"y", "z"}}), "xz"},
      {"a language without a table reads english", tr("xx", "scan"), "SCAN"},
      {"an empty language code reads english", tr("", "ready"),
       "Choose a folder or USB drive to begin."},
      {"braces in a path are inserted unchanged", tr("en", "saved", {{"path", "C:/a{total}/b}"}}),
       "Report saved: C:/a{total}/b}"},
      {"braces in a copy path are inserted unchanged",
       tr("nl", "copy_done", {{"copied", 3}, {"failed", 0}, {"path", "F{x"}}),
       "Opgeschoonde bibliotheek klaar: 3 styles gekopieerd, 0 kopieerfouten.\n\nF{x"},
      {"unused values are ignored", tr("en", "ready", {{"path", "p"}}),
       "Choose a folder or USB drive to begin."},
      {"texts without placeholders are filled too", tr("en", "scan", {}), "SCAN"},
  };
  // The trace adds the case's name to a failure, since the compared strings alone do not tell
  // which call made them.
  for (const TrCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.actual, c.expected);
  }
}

// One bad brace leaves the whole text as it was: "a { b {done}" keeps {done} although a value for
// it was given. Doubled braces are no error and become single ones, so "{{done}} {done}" with done
// = 1 gives "{done} 1". Filling goes over the text once, so the "{b}" put in for {a} stays, even
// though b has a value.
TEST(Fill, ReturnsTheTextUnfilledWhenFillingFails) {
  const TrCase cases[] = {
      {"lone opening brace", fill("a { b {done}", {{"done", 1}}), "a { b {done}"},
      {"opening brace at the end", fill("{done} {", {{"done", 1}}), "{done} {"},
      {"lone closing brace", fill("{done} }", {{"done", 1}}), "{done} }"},
      {"nested brace", fill("{do{ne}}", {{"done", 1}}), "{do{ne}}"},
      {"empty placeholder", fill("{}", {{"done", 1}}), "{}"},
      {"doubled braces stand for one", fill("{{done}} {done}", {{"done", 1}}), "{done} 1"},
      {"inserted values are not searched again", fill("{a}{b}", {{"a", "{b}"}, {"b", "x"}}),
       "{b}x"},
      {"non-ascii around placeholders", fill("\u00e9{a}\u2026", {{"a", "\u00fc"}}),
       "\u00e9\u00fc\u2026"},
  };
  for (const TrCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.actual, c.expected);
  }
}

// The platform is passed as a value instead of being taken from the build, so one machine checks
// the program names of all three.
TEST(FileManager, EachPlatformHasItsProgram) {
  using platform::Platform;
  EXPECT_EQ(platform::file_manager_program(Platform::windows), "explorer");
  EXPECT_EQ(platform::file_manager_program(Platform::macos), "open");
  EXPECT_EQ(platform::file_manager_program(Platform::other), "xdg-open");
}

TEST(CleanModes, AreInDisplayOrder) {
  std::vector<std::string_view> modes;
  for (const CleanMode& mode : CLEAN_MODES) modes.push_back(mode.mode);
  // ElementsAre compares the order as well as the contents, so reordering CLEAN_MODES fails here
  // even when no mode is added or removed.
  EXPECT_THAT(modes, ElementsAre("complete", "complete_limited", "limited"));
}

}  // namespace
}  // namespace app_logic::catalogue
