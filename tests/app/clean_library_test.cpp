// The clean library: candidates and exclusions per mode, the destination rule,
// folder names, and the copy worker's files, messages and manifest.
#include "app/logic/clean_library.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#if __has_include(<sys/resource.h>)
#include <sys/resource.h>
#define PELMORA_HAVE_RLIMIT 1
#endif

#include "app/logic/fixed_texts.h"
#include "app/logic/scan_job.h"
#include "clean_library_fixture.h"
#include "fixtures/style_builder.h"
#include "local_style_library/json_text.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace app_logic {
namespace {

namespace fs = std::filesystem;
using fixtures::TempFolder;
using local_style_library::Object;
using local_style_library::PathRule;
using local_style_library::Value;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using namespace clean_library_fixture;

Record error_record(const fs::path& path) {
  return app_logic::error_record(path, "ongeldige MIDI-header");
}

// Takes one member from each entry of a list in the manifest and keeps the list's order, so two
// calls on the same list give texts that belong together by position.
std::vector<std::string> texts_of(const Record& manifest, std::string_view list,
                                  std::string_view key) {
  std::vector<std::string> texts;
  const Value* entries = manifest.find(list);
  // An absent list and an empty one give the same result. A test that must tell them apart has to
  // look in the manifest itself.
  if (entries == nullptr) return texts;
  for (const Value& entry : entries->as_list()) texts.emplace_back(entry.text_or(key));
  return texts;
}

// The run must have messages and end with copy_done: back() needs a non-empty vector, and std::get
// throws on another kind of message. The reference points into the run, so the run has to outlive
// it.
const CopyDoneMessage& done_of(const CopyRun& run) {
  return std::get<CopyDoneMessage>(run.messages.back());
}

// A scan with one record of each kind the clean library tells apart.
struct MixedScan {
  // The file contents are plain words, not styles; what the worker selects on is in the records.
  // Copy.sty and Damaged copy.sty hold the same bytes as the files they duplicate.
  explicit MixedScan(const fs::path& root) : root(root) {
    write(root / "Complete.sty", "complete");
    write(root / "Limited.sty", "limited");
    write(root / "Damaged.sty", "damaged");
    write(root / "Broken.sty", "broken");
    write(root / "Primary.sty", "primary");
    write(root / "Copy.sty", "primary");
    write(root / "Damaged copy.sty", "damaged");
    write(root / "Variant.sty", "variant");
    Record primary = style(root / "Primary.sty", status::COMPLETE);
    // The primary has a count of duplicates but no duplicate kind, so it remains a candidate. The
    // record for Copy.sty has the kind "exact" and stays out.
    primary.set(key::DUPLICATE_COUNT, 1);
    Record variant = style(root / "Variant.sty", status::LIMITED);
    // Having a variant is no reason to leave a style out: this record is copied in the modes that
    // take limited styles.
    variant.set(key::VARIANT_COUNT, 1);
    // The expected lists in the tests follow this order, so moving a record here changes them as
    // well.
    records = {style(root / "Complete.sty", status::COMPLETE),
               style(root / "Limited.sty", status::LIMITED),
               style(root / "Damaged.sty", status::DAMAGED),
               primary,
               style(root / "Copy.sty", status::COMPLETE, "exact"),
               style(root / "Damaged copy.sty", status::DAMAGED, "exact"),
               variant,
               error_record(root / "Broken.sty")};
  }
  fs::path root;
  List records;
};

// The copied and excluded styles together account for all 8 records in each mode: 2 + 6, 4 + 4 and
// 2 + 6. Damage is named before duplication, so the damaged exact copy gets the damage reason, and
// a record with a reading error is listed as damaged too.
TEST(CleanLibrary, EachModeCopiesItsStatusesAndListsWhyTheRestStayedOut) {
  struct ModeCase {
    const char* mode;
    std::vector<std::string> copied;
    std::vector<std::string> excluded;
    std::vector<std::string> reasons;
    bool include_limited;
  };
  const std::string damaged = "beschadigd/onbruikbaar";
  const std::string exact = "exact dubbel";
  // Each reason belongs to the excluded name at the same position. Mode "limited" also expects
  // include_limited to be true, since that member tells whether limited styles are taken, not
  // whether complete ones are.
  const ModeCase cases[] = {
      {"complete",
       {"Complete.sty", "Primary.sty"},
       {"Limited.sty", "Damaged.sty", "Copy.sty", "Damaged copy.sty", "Variant.sty", "Broken.sty"},
       {"beperkt - gebruiker koos alleen volledig", damaged, exact, damaged,
        "beperkt - gebruiker koos alleen volledig", damaged},
       false},
      {"complete_limited",
       {"Complete.sty", "Limited.sty", "Primary.sty", "Variant.sty"},
       {"Damaged.sty", "Copy.sty", "Damaged copy.sty", "Broken.sty"},
       {damaged, exact, damaged, damaged},
       true},
      {"limited",
       {"Limited.sty", "Variant.sty"},
       {"Complete.sty", "Damaged.sty", "Primary.sty", "Copy.sty", "Damaged copy.sty", "Broken.sty"},
       {"volledig - gebruiker koos alleen beperkt", damaged,
        "volledig - gebruiker koos alleen beperkt", exact, damaged, damaged},
       true},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.mode);
    // A new folder per mode, because the worker refuses a library folder that already exists and
    // files of an earlier mode would spoil the count at the end.
    TempFolder temp;
    const MixedScan scan(temp.path() / "Styles");
    // "Out" does not exist yet, so the worker has to create the missing parent along with the
    // library.
    const fs::path destination = temp.path() / "Out" / "Library";
    const CopyRun run = run_copy(scan.root, destination, scan.records, c.mode);

    std::vector<std::string> copied_names;
    // Only the file names are compared, since the temporary folder's path differs from run to run.
    for (const std::string& target : texts_of(run.manifest, "copied_styles", "copied_to"))
      copied_names.push_back(fs::path(target).filename().string());
    EXPECT_EQ(copied_names, c.copied);
    for (const std::string& name : c.copied)
      EXPECT_EQ(fixtures::read_file(destination / name), fixtures::read_file(scan.root / name))
          << name;
    std::vector<std::string> excluded_names;
    for (const std::string& source : texts_of(run.manifest, "excluded", "source"))
      excluded_names.push_back(fs::path(source).filename().string());
    // Compared in record order, so the names and the reasons checked on the next line can be
    // matched by position.
    EXPECT_EQ(excluded_names, c.excluded);
    EXPECT_EQ(texts_of(run.manifest, "excluded", "reason"), c.reasons);
    EXPECT_EQ(*run.manifest.find(key::INCLUDE_LIMITED), Value(c.include_limited));
    EXPECT_EQ(*run.manifest.find(key::COPIED), Value(static_cast<int>(c.copied.size())));
    // The library holds the copies and the manifest, nothing else.
    EXPECT_EQ(static_cast<std::size_t>(
                  std::distance(fs::directory_iterator(destination), fs::directory_iterator())),
              c.copied.size() + 1);
  }
}

// Fixes the manifest's members, their order and their values for one copied style. Programs that
// read the manifest see the same layout for a full library and for one without failures or
// exclusions, because empty lists are written as well.
TEST(CleanLibrary, ManifestMembersInOrderWithRecordFields) {
  TempFolder temp;
  const fs::path root = temp.path() / "Styles";
  write(root / "Samba.sty", "samba");
  Record no_sha = style(root / "Samba.sty", status::COMPLETE);
  // A record without a hash still has to give a manifest entry with a sha256 member, holding an
  // empty text, as the expected entry below shows.
  no_sha.erase(key::SHA256);
  const List records = {no_sha};
  const fs::path destination = temp.path() / "Library";
  const CopyRun run = run_copy(root, destination, records, "complete");

  EXPECT_THAT(run.manifest.as_object().keys(),
              ElementsAre("program", "version", "created_at", "source_root", "destination",
                          "source_unchanged", "selection_mode", "include_limited", "copied",
                          "copy_failures", "copied_styles", "excluded", "musical_variants_kept"));
  EXPECT_EQ(run.manifest.text_or(key::PROGRAM), "Pelmora Style Scanner");
  // The program's version is part of the expected text, so this line has to change together with
  // it.
  EXPECT_EQ(run.manifest.text_or(key::VERSION), "v0.1.5 \u2014 20260831");
  // The fixed clock makes this value predictable. It is written in UTC with an explicit offset and
  // in whole seconds.
  EXPECT_EQ(run.manifest.text_or(key::CREATED_AT), "2026-03-01T13:25:30+00:00");
  EXPECT_EQ(run.manifest.text_or(key::SOURCE_ROOT), root.string());
  EXPECT_EQ(run.manifest.text_or(key::DESTINATION), destination.string());
  EXPECT_EQ(*run.manifest.find(key::SOURCE_UNCHANGED), Value(true));
  EXPECT_EQ(run.manifest.text_or(key::SELECTION_MODE), "complete");
  EXPECT_EQ(*run.manifest.find(key::MUSICAL_VARIANTS_KEPT), Value(true));
  // The entry holds the full source and target paths, while the quality status is passed on from
  // the record unchanged.
  const Value expected_entry(Object{{key::SOURCE, (root / "Samba.sty").string()},
                                    {key::COPIED_TO, (destination / "Samba.sty").string()},
                                    {key::QUALITY_STATUS, status::COMPLETE},
                                    {key::SHA256, ""}});
  EXPECT_THAT(run.manifest.find(key::COPIED_STYLES)->as_list(), ElementsAre(expected_entry));
  EXPECT_THAT(run.manifest.find(key::COPY_FAILURES)->as_list(), IsEmpty());
  EXPECT_THAT(run.manifest.find(key::EXCLUDED)->as_list(), IsEmpty());
  // The manifest text ends with one line feed after the closing brace.
  const std::string text = fixtures::read_file(destination / std::string(MANIFEST_NAME));
  const std::string end = fixtures::platform_lines("}\n");
  // Compares the last end.size() characters. A text shorter than that would make the subtraction
  // wrap around, and substr would then throw instead of comparing.
  EXPECT_EQ(text.substr(text.size() - end.size()), end);
  // The version holds a dash outside ASCII. It must be written as the character itself, so its
  // escaped form may not occur in the file.
  EXPECT_EQ(text.find("\\u2014"), std::string::npos);
}

TEST(CleanLibrary, OnlyLimitedStylesUnderModeCompleteGiveAnEmptyLibrary) {
  TempFolder temp;
  const fs::path root = temp.path() / "Styles";
  write(root / "A.sty", "a");
  write(root / "B.sty", "b");
  const List records = {style(root / "A.sty", status::LIMITED),
                        style(root / "B.sty", status::LIMITED)};
  const fs::path destination = temp.path() / "Library";
  const CopyRun run = run_copy(root, destination, records, "complete");

  ASSERT_EQ(run.messages.size(), 1u);  // copy_done alone, no progress
  const Record& result = done_of(run).result;
  EXPECT_EQ(result, Value(Object{{key::COPIED, 0},
                                 {key::FAILED, 0},
                                 {key::PATH, destination.string()},
                                 {key::EXCLUDED, 2}}));
  EXPECT_EQ(texts_of(run.manifest, "excluded", "reason"),
            std::vector<std::string>(2, "beperkt - gebruiker koos alleen volledig"));
  EXPECT_EQ(std::distance(fs::directory_iterator(destination), fs::directory_iterator()), 1);
}

// With 25 candidates the reports come at 10, 20 and 25. The last one is posted although 25 is not
// a multiple of ten, so the progress shown reaches the total.
TEST(CleanLibrary, ProgressAfterEveryTenthCandidateAndTheLast) {
  TempFolder temp;
  const fs::path root = temp.path() / "Styles";
  List records;
  for (int i = 0; i < 25; ++i) {
    const fs::path path = root / ("Style " + std::to_string(100 + i) + ".sty");
    write(path, std::to_string(i));
    records.push_back(style(path, status::COMPLETE));
  }
  const CopyRun run = run_copy(root, temp.path() / "Library", records, "complete");

  std::vector<std::pair<std::int64_t, std::int64_t>> progress;
  // Other kinds of message are skipped and the order of posting is kept, so a report that comes
  // twice or too early changes the list.
  for (const WorkerMessage& message : run.messages)
    if (const auto* p = std::get_if<CopyProgressMessage>(&message))
      progress.emplace_back(p->done, p->total);
  EXPECT_THAT(progress, ElementsAre(std::pair<std::int64_t, std::int64_t>{10, 25},
                                    std::pair<std::int64_t, std::int64_t>{20, 25},
                                    std::pair<std::int64_t, std::int64_t>{25, 25}));
  // Needs to be an ASSERT, because done_of on the next line throws when the run ended in another
  // message.
  ASSERT_TRUE(std::holds_alternative<CopyDoneMessage>(run.messages.back()));
  EXPECT_EQ(done_of(run).result.int_or(key::COPIED), 25);
}

TEST(CleanLibrary, SubFolderKeptWithPermissionBitsAndTimes) {
  TempFolder temp;
  const fs::path root = temp.path() / "Styles";
  const fs::path source = root / "Latin" / "Samba.sty";
  write(source, "samba bytes");
  // Replaces all bits, leaving read access for the owner and the group. A copy created with the
  // usual default bits would differ. The content has to be written first, since the file is
  // read-only afterwards.
  fs::permissions(source, fs::perms::owner_read | fs::perms::group_read, fs::perm_options::replace);
  // A time 400 days back cannot be mistaken for the moment of copying, and the odd nanoseconds
  // make a copy that keeps whole seconds only show up as different where the file system stores
  // finer times.
  const auto old_time = fs::last_write_time(source) - std::chrono::hours(24 * 400) +
                        std::chrono::nanoseconds(123456789);
  fs::last_write_time(source, old_time);
  const List records = {style(source, status::COMPLETE)};
  const fs::path destination = temp.path() / "Library";
  const CopyRun run = run_copy(root, destination, records, "complete");

  // The style lies in "Latin" below the root, and that relative path is repeated under the
  // library.
  const fs::path copy = destination / "Latin" / "Samba.sty";
  ASSERT_TRUE(fs::exists(copy));
  EXPECT_EQ(fixtures::read_file(copy), "samba bytes");
  // The source's time is read back rather than compared with old_time, as the file system may have
  // rounded the value when storing it.
  EXPECT_EQ(fs::last_write_time(copy), fs::last_write_time(source));
  // Windows keeps only the read-only attribute of these bits.
  EXPECT_EQ(fs::status(copy).permissions(), fs::status(source).permissions());
  EXPECT_EQ(texts_of(run.manifest, "copied_styles", "copied_to"),
            std::vector<std::string>{copy.string()});
}

TEST(CleanLibrary, StyleRemovedAfterTheScanIsACopyFailure) {
  TempFolder temp;
  const fs::path root = temp.path() / "Styles";
  write(root / "Kept.sty", "kept");
  write(root / "Gone.sty", "gone");
  const List records = {style(root / "Gone.sty", status::COMPLETE),
                        style(root / "Kept.sty", status::LIMITED)};
  fs::remove(root / "Gone.sty");
  const fs::path destination = temp.path() / "Library";
  const CopyRun run = run_copy(root, destination, records, "complete_limited");

  EXPECT_EQ(done_of(run).result, Value(Object{{key::COPIED, 1},
                                              {key::FAILED, 1},
                                              {key::PATH, destination.string()},
                                              {key::EXCLUDED, 0}}));
  EXPECT_EQ(texts_of(run.manifest, "copy_failures", "source"),
            std::vector<std::string>{(root / "Gone.sty").string()});
  const std::vector<std::string> errors = texts_of(run.manifest, "copy_failures", "error");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0], ::testing::HasSubstr(fixtures::missing_file_message()));
  EXPECT_FALSE(fs::exists(destination / "Gone.sty"));
  EXPECT_EQ(fixtures::read_file(destination / "Kept.sty"), "kept");
}

// A style outside the root has no path relative to it, so its bare file name is placed directly in
// the library. The names then clash, and the second and third get a counter before the extension:
// "Pop (2).sty" and "Pop (3).sty".
TEST(CleanLibrary, StylesOutsideTheRootWithOneNameNeverOverwriteEachOther) {
  TempFolder temp;
  const fs::path root = temp.path() / "Styles";
  write(temp.path() / "Elsewhere" / "One" / "Pop.sty", "first");
  write(temp.path() / "Elsewhere" / "Two" / "Pop.sty", "second");
  write(temp.path() / "Elsewhere" / "Three" / "Pop.sty", "third");
  // The styles all lie elsewhere, so nothing else creates the root folder.
  fs::create_directories(root);
  const List records = {style(temp.path() / "Elsewhere" / "One" / "Pop.sty", status::COMPLETE),
                        style(temp.path() / "Elsewhere" / "Two" / "Pop.sty", status::COMPLETE),
                        style(temp.path() / "Elsewhere" / "Three" / "Pop.sty", status::COMPLETE)};
  const fs::path destination = temp.path() / "Library";
  const CopyRun run = run_copy(root, destination, records, "complete");

  EXPECT_EQ(texts_of(run.manifest, "copied_styles", "copied_to"),
            (std::vector<std::string>{(destination / "Pop.sty").string(),
                                      (destination / "Pop (2).sty").string(),
                                      (destination / "Pop (3).sty").string()}));
  // The three contents differ, so these checks show which source ended under which name and that
  // no later copy replaced an earlier one.
  EXPECT_EQ(fixtures::read_file(destination / "Pop.sty"), "first");
  EXPECT_EQ(fixtures::read_file(destination / "Pop (2).sty"), "second");
  EXPECT_EQ(fixtures::read_file(destination / "Pop (3).sty"), "third");
  EXPECT_EQ(done_of(run).result.int_or(key::COPIED), 3);
}

#ifdef PELMORA_HAVE_RLIMIT
// A copy that fails half-way (here: the file-size limit is hit while the
// content is written) leaves nothing under the style's name, and no
// temporary file either.
TEST(CleanLibrary, CopyFailingHalfWayLeavesNoPartialFile) {
  TempFolder temp;
  const fs::path root = temp.path() / "Styles";
  // At 64 KiB this file is four times the limit of 16 KiB set below, so its copy breaks off part
  // of the way. Small.sty and the manifest fit well within the limit. Both sources are written
  // before the limit is lowered.
  write(root / "Big.sty", std::string(64 * 1024, 'x'));
  write(root / "Small.sty", "small");
  const List records = {style(root / "Big.sty", status::COMPLETE),
                        style(root / "Small.sty", status::COMPLETE)};
  const fs::path destination = temp.path() / "Library";

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Going over the limit raises SIGXFSZ, whose default action ends the process. With the signal
  // ignored, the write fails with an error instead, which the worker can handle.
  const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
  // soft one again without special rights.
  limited.rlim_cur = 16 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const CopyRun run = run_copy(root, destination, records, "complete");
  // The limit and the signal handler hold for the whole process, so both are put back before the
  // results are checked; later tests would otherwise write under the lowered limit.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous_handler);

  EXPECT_EQ(texts_of(run.manifest, "copy_failures", "source"),
            std::vector<std::string>{(root / "Big.sty").string()});
  EXPECT_FALSE(fs::exists(destination / "Big.sty"));
  EXPECT_EQ(fixtures::read_file(destination / "Small.sty"), "small");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(destination))
    names.push_back(entry.path().filename().string());
  // A directory is listed in no particular order, so the names are sorted before they are
  // compared. A temporary file left behind would be an extra name in the list.
  std::sort(names.begin(), names.end());
  EXPECT_THAT(names, ElementsAre(std::string(MANIFEST_NAME), "Small.sty"));
}
#endif

TEST(CleanLibrary, ExistingLibraryFolderIsFatalAndTouchedNot) {
  TempFolder temp;
  const fs::path root = temp.path() / "Styles";
  write(root / "A.sty", "a");
  const fs::path destination = temp.path() / "Library";
  // The folder is empty, and the worker must refuse it all the same: it fills only a library
  // folder that it made itself.
  fs::create_directories(destination);
  const CopyRun run =
      run_copy(root, destination, {style(root / "A.sty", status::COMPLETE)}, "complete");

  // The fatal message is the only one, so the job ended before it reported any progress.
  ASSERT_EQ(run.messages.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<CopyFatalMessage>(run.messages[0]));
  // Nothing was written into the existing folder, the manifest included.
  EXPECT_TRUE(fs::is_empty(destination));
}

// Paths and rule are passed as values and the folders need not exist, so the Windows cases run on
// every platform.
TEST(CleanLibraryDestination, RefusesTheSourceRootAndEverythingBelowIt) {
  struct RuleCase {
    const char* name;
    const char* path;
    const char* root;
    PathRule rule;
    bool inside;
  };
  // A shared beginning is not enough: "/music/styles2" starts with "/music/styles", but the match
  // does not end at a separator. The Windows rule ignores letter case beyond ASCII too: the bytes
  // C3 89 and C3 A9 are a capital and a small e with an acute accent in UTF-8. The dotted capital
  // I, C4 B0, is not taken as equal to a plain i.
  const RuleCase cases[] = {
      {"the root itself", "/music/styles", "/music/styles", PathRule::posix, true},
      {"a sub-folder", "/music/styles/new", "/music/styles", PathRule::posix, true},
      {"deep below", "/music/styles/a/b/c", "/music/styles", PathRule::posix, true},
      {"the parent", "/music", "/music/styles", PathRule::posix, false},
      {"a sibling sharing the name's start", "/music/styles2", "/music/styles", PathRule::posix,
       false},
      {"other case counts elsewhere", "/music/Styles/new", "/music/styles", PathRule::posix, false},
      {"every folder of a scanned root folder", "/media/usb", "/", PathRule::posix, true},
      {"other case under the Windows rule", "c:\\MUSIC\\styles\\New", "C:\\Music\\Styles",
       PathRule::windows, true},
      {"both separators under the Windows rule", "C:/Music/Styles/New", "C:\\Music\\Styles",
       PathRule::windows, true},
      {"non-ASCII case under the Windows rule", "D:\\\xC3\x89TUDES\\x", "d:\\\xC3\xA9tudes",
       PathRule::windows, true},
      {"a drive root takes every folder of it", "E:\\Backup", "E:\\", PathRule::windows, true},
      {"the parent under the Windows rule", "C:\\Music", "C:\\Music\\Styles", PathRule::windows,
       false},
      {"another drive", "D:\\Music\\Styles", "C:\\Music\\Styles", PathRule::windows, false},
      {"a network share in other case", "\\\\NAS\\Muziek\\Styles\\New", "\\\\nas\\muziek\\styles",
       PathRule::windows, true},
      {"another share of the same server", "\\\\nas\\backup\\styles", "\\\\nas\\muziek\\styles",
       PathRule::windows, false},
      {"a share and a drive", "C:\\nas\\muziek\\styles", "\\\\nas\\muziek\\styles",
       PathRule::windows, false},
      {"Turkish dotted capital I is no i", "C:\\\xC4\xB0stanbul\\x", "C:\\istanbul",
       PathRule::windows, false},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(local_style_library::is_same_or_inside(c.path, c.root, c.rule), c.inside);
  }
  // The root is matched without regard to case or to its own spelling, while the part that is
  // returned keeps the spelling of the path it came from.
  EXPECT_EQ(local_style_library::relative_inside("c:\\music\\STYLES\\Latin\\Samba.sty",
                                                 "C:\\Music\\Styles", PathRule::windows),
            "Latin\\Samba.sty");
}

TEST(CleanLibraryDestination, PlanRefusesInsideAndNamesTheFolderBesideTheSource) {
  TempFolder temp;
  const fs::path root = temp.path() / "Styles";
  fs::create_directories(root / "Sub");
  // The chosen folder is the parent of the new library, so choosing the source itself would put
  // the library inside it.
  EXPECT_THROW(plan_clean_library(root, root, "complete", "20260301_142530",
                                  local_style_library::platform_path_rule()),
               DestinationInsideSource);
  // A detour through ".." does not hide that the folder lies below the source.
  EXPECT_THROW(plan_clean_library(root, root / "Sub" / ".." / "Sub", "complete", "20260301_142530",
                                  local_style_library::platform_path_rule()),
               DestinationInsideSource);

  // Under the Windows rule a destination that differs from the source in letter case only is
  // refused as well.
  std::string shouting = (root / "Sub").string();
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char can have for bytes outside ASCII.
  for (char& c : shouting) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_THROW(plan_clean_library(root, shouting, "limited", "20260301_142530", PathRule::windows),
               DestinationInsideSource);
  // The same two paths under the POSIX rule name different folders, because letter case counts
  // there, so the plan is accepted.
  EXPECT_NO_THROW(
      plan_clean_library(root, shouting, "limited", "20260301_142530", PathRule::posix));

  // The folder that holds the source may be chosen: the library then stands beside the source and
  // not in it.
  const CleanLibraryPlan plan = plan_clean_library(root, temp.path(), "limited", "20260301_142530",
                                                   local_style_library::platform_path_rule());
  EXPECT_EQ(plan.source_root, root);
  // The name is the prefix of the mode, an underscore and the time stamp that was passed in.
  EXPECT_EQ(plan.destination, temp.path() / "Pelmora_Limited_Styles_To_Check_20260301_142530");
  // Planning only chooses a path. The folder must not exist yet, since the worker refuses one that
  // does.
  EXPECT_FALSE(fs::exists(plan.destination));
}

TEST(CleanLibraryDestination, RequestsWithinOneSecondGetACounter) {
  TempFolder temp;
  const fs::path root = temp.path() / "Styles";
  write(root / "A.sty", "a");
  const List records = {style(root / "A.sty", status::COMPLETE)};
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) {
    const CleanLibraryPlan plan =
        plan_clean_library(root, temp.path(), "complete", "20260301_142530",
                           local_style_library::platform_path_rule());
    names.push_back(plan.destination.filename().string());
    // The copy creates the planned folder, so the next plan finds that name taken. Without this
    // call all three plans would give the same name.
    run_copy(plan.source_root, plan.destination, records, "complete");
  }
  // The first folder has no counter; counting starts at 2 with the second request.
  EXPECT_THAT(names, ElementsAre("Pelmora_Clean_Library_Complete_20260301_142530",
                                 "Pelmora_Clean_Library_Complete_20260301_142530_2",
                                 "Pelmora_Clean_Library_Complete_20260301_142530_3"));
}

// The job that the window and the command line prepare holds slim copies of
// the records; the copy worker must make the same library and manifest from
// them as from the whole records of a scan.
TEST(CleanLibraryJob, SlimRecordsCopyAsTheWholeRecordsDo) {
  for (const std::string_view mode : {"complete", "complete_limited", "limited"}) {
    SCOPED_TRACE(mode);
    TempFolder temp;
    const MixedScan scan(temp.path() / "Styles");
    List records = scan.records;
    // Puts fields on the whole records that none of the manifest's entries show. The library made
    // from the slim copies must agree without them.
    for (Record& record : records) {
      record.set(key::TEMPO, 120.0);
      record.set(key::FORMAT, "SFF2");
      record.set(key::VARIANT_PATHS, Value(List{Value("/elsewhere/Other.sty")}));
    }
    // The source root of the job is taken from this summary, as the check on job.source_root
    // shows; 8 is the number of records in MixedScan.
    const Record summary(Object{{key::ROOT, scan.root.string()}, {key::FOUND, 8}});
    const fs::path parent = temp.path() / "Out";
    fs::create_directories(parent);

    const CleanLibraryJob job =
        prepare_clean_library(records, summary, parent, mode, "20260301_142530",
                              local_style_library::platform_path_rule());
    EXPECT_EQ(job.source_root, scan.root);
    EXPECT_EQ(job.destination.parent_path(), parent);
    EXPECT_EQ(job.destination.filename().string(),
              std::string(clean_mode_prefix(mode)) + "_20260301_142530");
    EXPECT_EQ(job.mode, mode);
    // Records that the mode leaves out stay in the job too, because the worker needs them for the
    // manifest's list of exclusions.
    EXPECT_EQ(job.records.size(), records.size());

    std::vector<WorkerMessage> messages;
    copy_clean_library_worker(
        job, [&messages](WorkerMessage message) { messages.push_back(std::move(message)); },
        fixed_time, local_style_library::platform_path_rule());
    const Record from_job = local_style_library::parse_json(
        fixtures::read_file(job.destination / std::string(MANIFEST_NAME)));
    // The second run needs a folder of its own, so its target paths differ from those of the job.
    // The copied styles are therefore compared by source, hash and status, and not as whole
    // entries.
    const CopyRun whole = run_copy(scan.root, temp.path() / "Whole", records, mode);
    // The entries of these two lists do not depend on the library folder, so they are compared
    // completely.
    for (std::string_view list : {"copy_failures", "excluded"})
      EXPECT_EQ(*from_job.find(list), *whole.manifest.find(list)) << list;
    EXPECT_EQ(texts_of(from_job, "copied_styles", "source"),
              texts_of(whole.manifest, "copied_styles", "source"));
    EXPECT_EQ(texts_of(from_job, "copied_styles", "sha256"),
              texts_of(whole.manifest, "copied_styles", "sha256"));
    EXPECT_EQ(texts_of(from_job, "copied_styles", "quality_status"),
              texts_of(whole.manifest, "copied_styles", "quality_status"));
    EXPECT_EQ(from_job.int_or(key::COPIED), whole.manifest.int_or(key::COPIED));
  }
}

// Without choices, a decision is the rules': a candidate is copied, every
// other record has its exclusion reason or none, and nobody kept anything.
TEST(CleanDecisions, WithoutChoicesTheyAreTheRules) {
  TempFolder temp;
  const MixedScan scan(temp.path() / "Styles");
  for (const std::string_view mode : {"complete", "complete_limited", "limited", "other"}) {
    SCOPED_TRACE(mode);
    const std::vector<CleanDecision> decisions = clean_decisions(scan.records, mode);
    const List candidates = clean_library_candidates(scan.records, mode);
    List copied;
    for (std::size_t i = 0; i < scan.records.size(); ++i) {
      SCOPED_TRACE(scan.records[i].text_or(key::PATH));
      if (decisions[i].copied) copied.push_back(scan.records[i]);
      EXPECT_EQ(decisions[i].reason, exclusion_reason(scan.records[i], mode));
      EXPECT_FALSE(decisions[i].kept_by_user);
    }
    EXPECT_EQ(copied, candidates);
  }
}

// A scan of real files for the player's choices: an exact pair whose primary
// is the plain name, two limited styles, another complete one and a broken file.
struct ChoicesScan {
  explicit ChoicesScan(const fs::path& root) : root(root) {
    fixtures::StyleOptions other;
    other.note_seed = 7;
    fixtures::StyleOptions limited_other = other;
    limited_other.mains = 2;
    fixtures::write_file(root / "Pop.sty", fixtures::complete_style());
    fixtures::write_file(root / "Backup" / "Kopie van Pop.sty", fixtures::complete_style());
    fixtures::write_file(root / "Latin" / "Limited.sty", fixtures::limited_style());
    fixtures::write_file(root / "Latin" / "Limited 2.sty", fixtures::make_style(limited_other));
    fixtures::write_file(root / "Rock.sty", fixtures::make_style(other));
    fixtures::write_file(root / "Broken.sty", fixtures::text_bytes("not a style file"));
    run_scan(root, [this](WorkerMessage message) {
      if (auto* done = std::get_if<DoneMessage>(&message)) {
        records = std::move(done->records);
        summary = std::move(done->summary);
      }
    });
    pop = position("Pop.sty");
    copy = position("Backup/Kopie van Pop.sty");
    limited = position("Latin/Limited.sty");
    rock = position("Rock.sty");
    broken = position("Broken.sty");
  }
  std::size_t position(std::string_view relative) const {
    const std::string path = local_style_library::path_text(
        fs::weakly_canonical(root / local_style_library::path_from_text(relative)));
    for (std::size_t i = 0; i < records.size(); ++i) {
      const std::string_view at = records[i].text_or(key::PATH);
      if (at == path || at == (root / local_style_library::path_from_text(relative)).string())
        return i;
    }
    ADD_FAILURE() << "no record of " << relative;
    return records.size();
  }
  fs::path root;
  List records;
  Record summary;
  // The positions of the records of Pop.sty, its copy, Latin/Limited.sty,
  // Rock.sty and Broken.sty.
  std::size_t pop, copy, limited, rock, broken;
};

// The copy of a prepared job with `choices`, in mode `mode`.
CopyRun run_job(const ChoicesScan& scan, const fs::path& parent, std::string_view mode,
                const Choices& choices) {
  fs::create_directories(parent);
  const CleanLibraryJob job =
      prepare_clean_library(scan.records, scan.summary, parent, mode, "20260301_142530",
                            local_style_library::platform_path_rule(), choices);
  CopyRun run;
  copy_clean_library_worker(
      job, [&run](WorkerMessage message) { run.messages.push_back(std::move(message)); },
      fixed_time, local_style_library::platform_path_rule());
  run.manifest = local_style_library::parse_json(
      fixtures::read_file(job.destination / std::string(MANIFEST_NAME)));
  return run;
}

// The files of a library, relative to it, sorted; the manifest aside.
std::vector<std::string> library_files(const fs::path& library) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(library))
    if (entry.is_regular_file() && entry.path().filename() != std::string(MANIFEST_NAME))
      files.push_back(fs::relative(entry.path(), library).generic_string());
  std::sort(files.begin(), files.end());
  return files;
}

// Without a choice, a clean library holds what it always held, and its
// manifest is the rules' one, member for member, with no kept_by_user.
TEST(CleanLibraryChoices, WithoutAnyTheLibraryIsAsBefore) {
  TempFolder temp;
  const ChoicesScan scan(temp.path() / "Styles");
  for (const std::string_view mode : {"complete", "complete_limited", "limited"}) {
    SCOPED_TRACE(mode);
    const CopyRun chosen = run_job(scan, temp.path() / std::string(mode), mode, {});
    const CopyRun rules =
        run_copy(scan.root, temp.path() / (std::string(mode) + " rules"), scan.records, mode);
    Record manifest = chosen.manifest;
    Record expected = rules.manifest;
    EXPECT_EQ(manifest.find(key::KEPT_BY_USER), nullptr);
    // Apart from where they lie, the two libraries are one.
    const std::string destination(manifest.text_or(key::DESTINATION));
    const std::string rules_destination(expected.text_or(key::DESTINATION));
    manifest.set(key::DESTINATION, "");
    expected.set(key::DESTINATION, "");
    for (Value& entry : manifest.find(key::COPIED_STYLES)->as_list())
      entry.set(
          key::COPIED_TO,
          fs::relative(std::string(entry.text_or(key::COPIED_TO)), destination).generic_string());
    for (Value& entry : expected.find(key::COPIED_STYLES)->as_list())
      entry.set(key::COPIED_TO,
                fs::relative(std::string(entry.text_or(key::COPIED_TO)), rules_destination)
                    .generic_string());
    EXPECT_EQ(manifest, expected);
    EXPECT_EQ(library_files(destination), library_files(rules_destination));
  }
}

// The player keeps the copy named "Kopie van Pop" in the place of its group's
// primary, keeps a limited style in mode `complete`, leaves a complete one out
// and asks in vain to keep the broken file: the library holds just what was
// chosen, the manifest says why each other record stayed out and which styles
// were kept against the rules.
TEST(CleanLibraryChoices, CopyExactlyWhatWasChosen) {
  TempFolder temp;
  const ChoicesScan scan(temp.path() / "Styles");
  const auto [pop, copy, limited, rock, broken] =
      std::tuple(scan.pop, scan.copy, scan.limited, scan.rock, scan.broken);
  ASSERT_EQ(scan.records[copy].text_or(key::DUPLICATE_KIND), "exact");
  const Choices choices = {{copy, Choice::keep},
                           {limited, Choice::keep},
                           {rock, Choice::leave_out},
                           {broken, Choice::keep}};

  const std::vector<CleanDecision> decisions = clean_decisions(scan.records, "complete", choices);
  EXPECT_TRUE(decisions[copy].copied && decisions[copy].kept_by_user);
  EXPECT_TRUE(decisions[limited].copied && decisions[limited].kept_by_user);
  EXPECT_EQ(decisions[pop].reason, exclusion::EXACT_DUPLICATE);
  EXPECT_EQ(decisions[rock].reason, exclusion::LEFT_OUT_BY_USER);
  EXPECT_EQ(decisions[broken].reason, exclusion::DAMAGED);
  EXPECT_FALSE(decisions[broken].copied);

  const CopyRun run = run_job(scan, temp.path() / "Out", "complete", choices);
  const fs::path library(std::string(run.manifest.text_or(key::DESTINATION)));
  EXPECT_EQ(library_files(library),
            (std::vector<std::string>{"Backup/Kopie van Pop.sty", "Latin/Limited.sty"}));
  EXPECT_EQ(fixtures::read_file(library / "Backup" / "Kopie van Pop.sty"),
            fixtures::read_file(scan.root / "Pop.sty"));
  EXPECT_THAT(run.manifest.as_object().keys(),
              ElementsAre("program", "version", "created_at", "source_root", "destination",
                          "source_unchanged", "selection_mode", "include_limited", "copied",
                          "copy_failures", "copied_styles", "excluded", "musical_variants_kept",
                          "kept_by_user"));
  std::map<std::string, std::string> reasons;
  const std::vector<std::string> sources = texts_of(run.manifest, "excluded", "source");
  const std::vector<std::string> texts = texts_of(run.manifest, "excluded", "reason");
  for (std::size_t i = 0; i < sources.size(); ++i)
    reasons[fs::path(sources[i]).filename().string()] = texts[i];
  EXPECT_EQ(reasons, (std::map<std::string, std::string>{
                         {"Pop.sty", "exact dubbel"},
                         {"Rock.sty", "door gebruiker weggelaten"},
                         {"Broken.sty", "beschadigd/onbruikbaar"},
                         {"Limited 2.sty", "beperkt - gebruiker koos alleen volledig"}}));
  EXPECT_EQ(texts_of(run.manifest, "kept_by_user", "source"),
            (std::vector<std::string>{std::string(scan.records[copy].text_or(key::PATH)),
                                      std::string(scan.records[limited].text_or(key::PATH))}));
  EXPECT_EQ(run.manifest.int_or(key::COPIED), 2);

  // A choice that the rules agree with keeps nothing against them, but the
  // list is there, empty, since the player chose.
  const CopyRun agreed =
      run_job(scan, temp.path() / "Agreed", "complete_limited", {{limited, Choice::keep}});
  ASSERT_NE(agreed.manifest.find(key::KEPT_BY_USER), nullptr);
  EXPECT_THAT(agreed.manifest.find(key::KEPT_BY_USER)->as_list(), IsEmpty());
  // Keeping the primary itself changes nothing of its group.
  EXPECT_EQ(clean_decisions(scan.records, "complete", {{pop, Choice::keep}})[copy].reason,
            exclusion::EXACT_DUPLICATE);
}

// Space and the row menu: a choice is undone, a copied style left out, one
// the rules leave out kept, a kept copy of an exact group replacing the keep
// of another member; a damaged style gets no choice.
TEST(CleanLibraryChoices, ToggleAsThePlayerPressesSpace) {
  TempFolder temp;
  const ChoicesScan scan(temp.path() / "Styles");
  const auto [pop, copy, limited, broken] =
      std::tuple(scan.pop, scan.copy, scan.limited, scan.broken);
  Choices choices;
  const auto press = [&](std::size_t position) {
    toggle_choice(choices, scan.records, clean_decisions(scan.records, "complete", choices),
                  position);
  };
  press(limited);  // limited in mode complete: kept
  EXPECT_EQ(choices, (Choices{{limited, Choice::keep}}));
  press(limited);  // and back to the advice
  EXPECT_TRUE(choices.empty());
  press(pop);  // copied: left out
  EXPECT_EQ(choices, (Choices{{pop, Choice::leave_out}}));
  press(pop);
  press(copy);  // the copy takes its group's place
  EXPECT_EQ(choices, (Choices{{copy, Choice::keep}}));
  press(pop);  // now an exact copy itself: kept, in place of the copy
  EXPECT_EQ(choices, (Choices{{pop, Choice::keep}}));
  press(broken);
  EXPECT_EQ(choices, (Choices{{pop, Choice::keep}}));
  EXPECT_FALSE(choosable(scan.records[broken]));
  EXPECT_TRUE(choosable(scan.records[limited]));
}

// A copy in mode `complete` whose stop flag is requested when `stop_at`
// says so of a message the worker posts.
CopyRun run_stopping_copy(const fs::path& root, const fs::path& destination, const List& records,
                          const std::function<bool(const WorkerMessage&)>& stop_at) {
  CopyRun run;
  StopFlag stop;
  copy_clean_library_worker(
      root, destination, clean_library_candidates(records, "complete"), records, "complete",
      [&](WorkerMessage message) {
        // The flag is set from within the worker's own call, so a stop asked at progress 10 is in
        // place before the eleventh candidate. The message is examined before the next line moves
        // it away.
        if (stop_at(message)) stop.request();
        run.messages.push_back(std::move(message));
      },
      fixed_time, PathRule::posix, &stop);
  // A stopped copy writes its manifest as well, so it is read here without first asking whether it
  // exists.
  run.manifest = local_style_library::parse_json(
      fixtures::read_file(destination / std::string(MANIFEST_NAME)));
  return run;
}

// False for messages of other kinds, so it can be asked of whatever the worker posts.
bool progress_at(const WorkerMessage& message, std::int64_t done) {
  const auto* progress = std::get_if<CopyProgressMessage>(&message);
  return progress != nullptr && progress->done == done;
}

// Limited styles (left out in mode `complete`) before, among and after 25
// complete ones: L0, C1..C10, L11, C12..C26, L27.
List interleaved_styles(const fs::path& root) {
  List records;
  // Of the 28 records, numbers 0, 11 and 27 are limited, which leaves 25 candidates. Candidate and
  // record numbers drift apart after L11: the tenth candidate is C10, the eleventh is C12.
  for (int i = 0; i < 28; ++i) {
    const bool limited = i == 0 || i == 11 || i == 27;
    const fs::path path = root / ((limited ? "L" : "C") + std::to_string(i) + ".sty");
    // Each file holds its own name, so no two of them have the same content.
    write(path, path.filename().string());
    records.push_back(style(path, limited ? status::LIMITED : status::COMPLETE));
  }
  return records;
}

TEST(CleanLibrary, AStoppedCopyListsOnlyTheRecordsItHandled) {
  TempFolder temp;
  const fs::path root = temp.path() / "Styles";
  const List records = interleaved_styles(root);
  const fs::path destination = temp.path() / "Library";
  // Stopped after the tenth candidate: the eleventh (C12) is never copied.
  const CopyRun run = run_stopping_copy(root, destination, records,
                                        [](const WorkerMessage& m) { return progress_at(m, 10); });

  std::vector<std::string> copied_names;
  for (const std::string& source : texts_of(run.manifest, "copied_styles", "source"))
    copied_names.push_back(fs::path(source).filename().string());
  // Ten copies in record order, ending at the candidate whose progress message asked for the stop.
  EXPECT_THAT(copied_names, ElementsAre("C1.sty", "C2.sty", "C3.sty", "C4.sty", "C5.sty", "C6.sty",
                                        "C7.sty", "C8.sty", "C9.sty", "C10.sty"));
  EXPECT_EQ(run.manifest.int_or("copied"), 10);
  // Candidates that were not reached count as neither copied nor failed.
  EXPECT_THAT(texts_of(run.manifest, "copy_failures", "source"), IsEmpty());
  // L0 and L11 come before C12; L27 after it.
  EXPECT_EQ(texts_of(run.manifest, "excluded", "source"),
            (std::vector<std::string>{(root / "L0.sty").string(), (root / "L11.sty").string()}));
  const Object& members = run.manifest.as_object();
  // std::prev on the end of an empty object would be undefined, so the test ends here in that
  // case.
  ASSERT_GT(members.size(), 0u);
  // "stopped" comes after the usual members, so their order is the same as in the manifest of a
  // complete run.
  const auto& last = *std::prev(members.end());
  EXPECT_EQ(last.key.text(), "stopped");
  EXPECT_EQ(last.value, Value(true));
  EXPECT_FALSE(fs::exists(destination / "C12.sty"));

  const auto* stopped = std::get_if<CopyStoppedMessage>(&run.messages.back());
  // A stopped run ends in its own kind of message and not in copy_done. Its result has the same
  // counts and path, so the user can still be told what was copied and where.
  ASSERT_NE(stopped, nullptr);
  EXPECT_EQ(stopped->result.int_or("copied"), 10);
  EXPECT_EQ(stopped->result.int_or("failed"), 0);
  EXPECT_EQ(stopped->result.text_or("path"), destination.string());
}

TEST(CleanLibrary, StopBeforeTheFirstCandidateOrAfterTheLast) {
  TempFolder temp;
  const fs::path root = temp.path() / "Styles";
  const List records = interleaved_styles(root);

  StopFlag at_once;
  // Requested before the worker starts, so no candidate is copied. The library and its manifest
  // are made all the same.
  at_once.request();
  std::vector<WorkerMessage> messages;
  copy_clean_library_worker(
      root, temp.path() / "None", clean_library_candidates(records, "complete"), records,
      "complete", [&](WorkerMessage message) { messages.push_back(std::move(message)); },
      fixed_time, PathRule::posix, &at_once);
  const Record none = local_style_library::parse_json(
      fixtures::read_file(temp.path() / "None" / std::string(MANIFEST_NAME)));
  EXPECT_EQ(none.int_or("copied"), 0);
  // L0 stands before the first candidate, C1, and therefore counts as handled; L11 and L27 come
  // after it and are not listed.
  EXPECT_EQ(texts_of(none, "excluded", "source"),
            std::vector<std::string>{(root / "L0.sty").string()});
  EXPECT_EQ(*none.find("stopped"), Value(true));
  // No progress is posted for a run that handled no candidate.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<CopyStoppedMessage>(messages[0]));

  // Asked on the last candidate's progress: the copy is complete, not stopped.
  const CopyRun late = run_stopping_copy(root, temp.path() / "All", records,
                                         [](const WorkerMessage& m) { return progress_at(m, 25); });
  EXPECT_EQ(late.manifest.int_or("copied"), 25);
  // A complete run leaves the member out altogether instead of writing it as false, so a reader
  // has to test for its presence.
  EXPECT_EQ(late.manifest.find("stopped"), nullptr);
  // All three limited styles are listed, including L27, which follows the last candidate.
  EXPECT_EQ(texts_of(late.manifest, "excluded", "source").size(), 3u);
  EXPECT_TRUE(std::holds_alternative<CopyDoneMessage>(late.messages.back()));
}

// An unknown mode is not refused: it takes both statuses and the matching folder prefix. The last
// check shows that the known mode "complete" keeps its own, shorter prefix.
TEST(CleanModes, UnknownModeActsLikeCompleteAndLimited) {
  EXPECT_EQ(clean_mode_prefix("everything"), "Pelmora_Clean_Library_Complete_and_Limited");
  EXPECT_THAT(clean_mode_statuses("everything"), ElementsAre(status::COMPLETE, status::LIMITED));
  EXPECT_EQ(clean_mode_prefix("complete"), "Pelmora_Clean_Library_Complete");
}

}  // namespace
}  // namespace app_logic
