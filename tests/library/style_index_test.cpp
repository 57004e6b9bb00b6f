// The style index store: reading, durable writing, scanning folders into the
// index on small fixture trees, and the upgraded copy of stored records.
#include "local_style_library/style_index.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>

#include "fixtures/collection.h"
#include "fixtures/style_builder.h"
#include "local_style_library/errors.h"
#include "local_style_library/json_text.h"
#include "local_style_library/regular_file.h"
#include "local_style_library/style_analysis.h"
#include "local_style_library/vocabulary.h"
#include "style_index_fixture.h"
#include "support/file_times.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/links.h"
#include "support/temp_folder.h"

namespace local_style_library {
namespace {

namespace fs = std::filesystem;
using fixtures::entries_of;
using fixtures::read_file;
using fixtures::TempFolder;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

// The parent folders come first, because an ofstream doesn't make them. Binary mode keeps line
// ends and odd bytes as given, and the temporary stream closes at the end of its statement, so a
// read straight after it sees the whole text.
void write_text(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

using namespace style_index_fixture;

// At 28 bytes this is long enough to get past the size check, so a scan rejects it for its
// content; five bytes fail earlier, as "bestand is te klein".
fixtures::Bytes broken_file() { return fixtures::text_bytes("this is no style file at all"); }

// Keeps the stored order, so an ElementsAre on the result also checks where a rescan puts its
// records. The index must have a styles list: the result of find is used without a check.
std::vector<std::string> paths_of(const Value& index) {
  std::vector<std::string> paths;
  for (const Value& record : index.find(key::STYLES)->as_list()) {
    paths.emplace_back(record.text_or(key::PATH));
  }
  return paths;
}

// Loading doesn't throw for damaged input: each case must give the same fresh index with version 2
// and two empty lists. scan_folder is stricter and refuses such files, as
// NeverWritesOverAnUnreadableIndex shows.
TEST(LoadIndex, AnythingButAnIndexObjectIsTheEmptyIndex) {
  struct Case {
    const char* name;
    const char* text;  // nullptr: no file
  };
  const Case cases[] = {
      {"missing file", nullptr},
      {"empty file", ""},
      {"JSON list", "[{\"styles\": []}]"},
      {"object without styles", "{\"version\": 2, \"roots\": []}"},
      {"styles is not a list", "{\"styles\": {}}"},
      {"byte-order mark", "\xEF\xBB\xBF{\"styles\": []}"},
      {"not UTF-8", "{\"styles\": [\"\xFF\"]}"},
      {"cut off", "{\"styles\": [{\"id\": 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    // An empty string still makes a file, of zero length; nullptr alone leaves the index missing.
    if (c.text != nullptr) write_text(folder / "index.json", c.text);
    EXPECT_EQ(text_of(load_index(folder / "index.json")),
              "{\n  \"version\": 2,\n  \"roots\": [],\n  \"styles\": []\n}");
  }
}

TEST(LoadIndex, KeepsTheFileAsItIs) {
  TempFolder folder;
  // Already in the layout that to_json_text writes, so equal text proves that loading adds no
  // roots, drops no unknown key, keeps "b" before "a", leaves version 99 alone and lets the bare 7
  // stay among the styles.
  const std::string text =
      "{\n  \"extra\": true,\n  \"styles\": [\n    {\n      \"b\": 1,\n      \"a\": 2\n    },\n"
      "    7\n  ],\n  \"version\": 99\n}";
  write_text(folder / "index.json", text);
  EXPECT_EQ(text_of(load_index(folder / "index.json")), text);
}

// A number beyond the range of a double is stored as Infinity; the index that
// holds it must stay readable, or scan_folder would refuse it from then on.
TEST(LoadIndex, ReadsBackWhatItSavedOfAnOverflowingNumber) {
  TempFolder folder;
  // 1e705 lies far above the largest double, about 1.8e308, so parsing gives infinity.
  write_text(folder / "index.json", "{\"styles\": [{\"bars\": 1e705}]}");
  const Value loaded = load_index(folder / "index.json");
  save_index(folder / "index.json", loaded);
  EXPECT_EQ(read_file(folder / "index.json"),
            fixtures::platform_lines(
                "{\n  \"styles\": [\n    {\n      \"bars\": Infinity\n    }\n  ]\n}"));
  // The second load has to accept the bare word Infinity, which standard JSON doesn't have.
  EXPECT_EQ(text_of(load_index(folder / "index.json")), text_of(loaded));
}

TEST(SaveIndex, WritesTheLayoutThroughATemporaryFile) {
  TempFolder folder;
  const fs::path index = folder / "deep" / "er" / "styles.json";
  Value payload = Value(Object{{key::VERSION, 2}, {key::ROOTS, List{"/m", "/\xC3\xA9"}}});
  save_index(index, payload);
  EXPECT_EQ(read_file(index),
            fixtures::platform_lines(
                "{\n  \"version\": 2,\n  \"roots\": [\n    \"/m\",\n    \"/\xC3\xA9\"\n  ]\n}"));
  // The lock file stays beside the index after a save, while the temporary file is gone. The
  // missing folders "deep" and "er" were made on the way.
  EXPECT_THAT(entries_of(folder / "deep" / "er"), ElementsAre("styles.json", "styles.json.lock"));

  // A temporary file that a writer stopped part way left behind goes with the
  // next save; the old index is replaced whole.
  write_text(folder / "deep" / "er" / "styles.json.tmp-k1ll3d00", std::string(10000, 'x'));
  save_index(index, Value(Object{{key::VERSION, 3}}));
  // No roots remain from the first payload: a save replaces the index and doesn't merge into it.
  EXPECT_EQ(read_file(index), fixtures::platform_lines("{\n  \"version\": 3\n}"));
  EXPECT_THAT(entries_of(folder / "deep" / "er"), ElementsAre("styles.json", "styles.json.lock"));
}

TEST(SaveIndex, AFailedWriteLeavesTheOldIndexWhole) {
  TempFolder folder;

  // The index path names a folder: the rename fails and takes the temporary file along.
  fs::create_directories(folder / "a_folder" / "inside");
  // The folder "inside" is there to show that a failed save doesn't clear its target to make room.
  EXPECT_THROW(save_index(folder / "a_folder", Value::object()), fs::filesystem_error);
  EXPECT_TRUE(fs::is_directory(folder / "a_folder" / "inside"));
  // Looks for the temporary name alone and not for an exact list, so other entries beside the
  // target don't matter here.
  for (const std::string& name : entries_of(folder.path())) {
    EXPECT_FALSE(name.starts_with("a_folder.tmp")) << name;
  }

  // A plain file where the index's parent folder should be: the folder can't be made, and the
  // error must be of the same type as for the failed rename.
  write_text(folder / "plain_file", "x");
  EXPECT_THROW(save_index(folder / "plain_file" / "styles.json", Value::object()),
               fs::filesystem_error);
}

TEST(ScanFolder, RejectsARootThatIsNoFolder) {
  TempFolder folder;
  write_text(folder / "file.sty", "x");
  // A file with a style suffix is still no root, and the empty path is refused too instead of
  // standing for the current folder.
  const fs::path roots[] = {folder / "missing", folder / "file.sty", fs::path()};
  for (const fs::path& root : roots) {
    SCOPED_TRACE(root.string());
    EXPECT_THAT([&] { scan_folder(root, folder / "index.json"); },
                ThrowsMessage<StyleScanError>(StrEq("de gekozen map bestaat niet")));
    // A refused root must not leave a new, empty index behind.
    EXPECT_FALSE(fs::exists(folder / "index.json"));
  }
}

TEST(ScanFolder, CountsFailuresAndCopiesWithBoundedLists) {
  TempFolder folder;
  const fs::path root = folder / "lib";
  char name[32];
  for (int i = 0; i < 150; ++i) {
    // The padding with zeros makes the order of the names the order of the numbers, which the
    // checks on failures[99] and examples[0] rely on.
    std::snprintf(name, sizeof name, "bad%03d.sty", i);
    // Even numbers fail on their content and odd ones on their size, so the first two failures
    // show both messages.
    fixtures::write_file(root / "broken" / name,
                         i % 2 == 0 ? broken_file() : fixtures::Bytes(5, 'M'));
  }
  for (int i = 0; i < 61; ++i) {
    std::snprintf(name, sizeof name, "copy%02d.sty", i);
    fixtures::write_file(root / "copies" / name, fixtures::complete_style());
  }
  fixtures::write_file(root / "limited.prs", fixtures::limited_style());
  fixtures::write_file(root / "notes.txt", broken_file());

  const fs::path index = folder / "new" / "folder" / "index.json";
  const Value result = scan_folder(root, index);
  // The keys are compared in order, because this result is also what the index stores as
  // last_scan.
  EXPECT_THAT(result.as_object().keys(),
              ElementsAre("root", "found", "indexed", "failed", "failures", "duplicate_examples",
                          "exact_groups", "exact_duplicates", "musical_variant_groups", "complete",
                          "limited", "unusable", "total_indexed", "roots"));
  EXPECT_EQ(result.text_or(key::ROOT), root.string());
  EXPECT_EQ(result.int_or(key::FOUND), 212);
  EXPECT_EQ(result.int_or(key::INDEXED), 62);
  EXPECT_EQ(result.int_or(key::FAILED), 150);
  const List& failures = result.find(key::FAILURES)->as_list();
  // Asserted and not just expected, since the lines below index into the list up to 99.
  ASSERT_EQ(failures.size(), 100u);
  EXPECT_EQ(text_of(failures[0]),
            text_of(Value(Object{{key::PATH, Value((root / "broken" / "bad000.sty").string())},
                                 {key::ERROR_MESSAGE, "geen geldig Yamaha/MIDI-stylebestand"}})));
  EXPECT_EQ(failures[1].text_or(key::ERROR_MESSAGE), "bestand is te klein");
  EXPECT_EQ(failures[99].text_or(key::PATH), (root / "broken" / "bad099.sty").string());
  EXPECT_EQ(result.int_or(key::EXACT_GROUPS), 1);
  // 61 equal files form one group; its first file is the primary and isn't counted, which leaves
  // 60.
  EXPECT_EQ(result.int_or(key::EXACT_DUPLICATES), 60);
  const List& examples = result.find(key::DUPLICATE_EXAMPLES)->as_list();
  ASSERT_EQ(examples.size(), 50u);
  // copy00 comes first in path order and so is the primary; the first example is therefore copy01,
  // pointing back to it.
  EXPECT_EQ(
      text_of(examples[0]),
      text_of(Value(Object{{key::FILE, Value((root / "copies" / "copy01.sty").string())},
                           {key::SAME_AS, Value((root / "copies" / "copy00.sty").string())}})));
  // Quality is counted for each record, copies included: 61 complete and 1 limited make the 62
  // indexed.
  EXPECT_EQ(result.int_or(key::COMPLETE), 61);
  EXPECT_EQ(result.int_or(key::LIMITED), 1);
  EXPECT_EQ(result.int_or(key::UNUSABLE), 0);
  EXPECT_EQ(result.int_or(key::TOTAL_INDEXED), 62);
  EXPECT_EQ(text_of(*result.find(key::ROOTS)), text_of(Value(List{Value(root.string())})));

  const std::string file = read_file(index);
  EXPECT_NE(file.back(), '\n');
  const Value stored = parse_json(file);
  EXPECT_THAT(stored.as_object().keys(), ElementsAre("version", "roots", "styles", "last_scan"));
  // The stored last_scan is the returned result without total_indexed and roots. Taking these two
  // out and comparing as text also checks the order of the keys that remain.
  Value last_scan = result;
  last_scan.erase(key::TOTAL_INDEXED);
  last_scan.erase(key::ROOTS);
  EXPECT_EQ(text_of(*stored.find(key::LAST_SCAN)), text_of(last_scan));
  // The bounds hold for the example lists alone; the styles list itself keeps all 62 records.
  EXPECT_EQ(stored.find(key::STYLES)->as_list().size(), 62u);
}

// The whole written file against its golden file: the top-level keys, the
// record keys with the marks after them, last_scan and its entries.
TEST(ScanFolder, WritesTheIndexKeysInTheirOrder) {
  TempFolder folder;
  const fs::path root = folder / "lib";
  fixtures::write_file(root / "Pop.sty", fixtures::limited_style());
  fixtures::write_file(root / "copy" / "Pop.sty", fixtures::limited_style());
  fixtures::write_file(root / "broken.sst", fixtures::text_bytes("MThd but nothing else"));
  scan_folder(root, folder / "index.json");

  std::string text = read_file(folder / "index.json");
  text = std::regex_replace(text, std::regex("\"mtime_ns\": [0-9]+"), "\"mtime_ns\": 0");
  // The root and the separators as the JSON text writes them.
  const auto json_of = [](const std::string& t) {
    const std::string quoted = to_json_text(Value(t));
    return quoted.substr(1, quoted.size() - 2);
  };
  const auto replace_all = [&text](const std::string& from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  };
  replace_all(json_of(root.string()), "ROOT");
  replace_all(json_of(std::string(1, fs::path::preferred_separator)), "/");
  replace_all("\r\n", "\n");  // the golden file's lines end in LF on every platform
  fixtures::expect_golden(text, fs::path("index") / "two_copies_and_a_failure.json");
}

TEST(ScanFolder, ReplacesTheSameRootAndKeepsOthers) {
  TempFolder folder;
  const fs::path index = folder / "index.json";
  fixtures::write_file(folder / "a" / "one.sty", style_variant(1));
  fixtures::write_file(folder / "a" / "two.sty", style_variant(2));
  fixtures::write_file(folder / "b" / "three.sty", style_variant(3));
  scan_folder(folder / "a", index);
  scan_folder(folder / "b", index);

  fs::remove(folder / "a" / "two.sty");
  // The same root, named through a dot-dot component and a trailing separator.
  const Value second = scan_folder(folder / "b" / ".." / "a" / "", index);
  // One file is left under "a", and the total of 2 adds the record kept from "b".
  EXPECT_EQ(second.int_or(key::INDEXED), 1);
  EXPECT_EQ(second.int_or(key::TOTAL_INDEXED), 2);
  const Value stored = load_index(index);
  // The rescanned root's old records are taken out and its new ones go to the end, so "b" now
  // leads, while the roots list still has "a" before "b".
  EXPECT_THAT(paths_of(stored), ElementsAre((folder / "b" / "three.sty").string(),
                                            (folder / "a" / "one.sty").string()));
  EXPECT_EQ(text_of(*stored.find(key::ROOTS)),
            text_of(Value(List{Value((folder / "a").string()), Value((folder / "b").string())})));

  // A folder without style files still writes: its earlier records are gone.
  fs::remove(folder / "a" / "one.sty");
  // An existing folder without styles is a valid scan, unlike a missing one. If it didn't write,
  // the record of the deleted one.sty would stay in the index.
  Value empty = scan_folder(folder / "a", index);
  EXPECT_EQ(text_of(Value(List{empty[key::FOUND], empty[key::INDEXED], empty[key::FAILED],
                               empty[key::TOTAL_INDEXED]})),
            text_of(Value(List{0, 0, 0, 1})));
  EXPECT_THAT(paths_of(load_index(index)), ElementsAre((folder / "b" / "three.sty").string()));
}

// Records belong to the root they were scanned under, so a scan of a folder inside another root
// doesn't replace that root's records: shared.sty gets a second record with the same path.
TEST(ScanFolder, SubFolderScanStoresCrossRootCopies) {
  TempFolder folder;
  const fs::path index = folder / "index.json";
  const fs::path shared = folder / "lib" / "sub" / "shared.sty";
  fixtures::write_file(folder / "lib" / "top.sty", style_variant(1));
  fixtures::write_file(shared, style_variant(2));
  scan_folder(folder / "lib", index);
  const Value result = scan_folder(folder / "lib" / "sub", index);
  EXPECT_EQ(result.int_or(key::EXACT_DUPLICATES), 1);
  // Two records from "lib" and one from "lib/sub". Duplicates are counted over the whole index, so
  // the one file met through two roots counts as one exact duplicate.
  EXPECT_EQ(result.int_or(key::TOTAL_INDEXED), 3);

  const Value stored = load_index(index);
  const List& styles = stored.find(key::STYLES)->as_list();
  EXPECT_THAT(paths_of(stored),
              ElementsAre((folder / "lib" / "top.sty").string(), shared.string(), shared.string()));
  EXPECT_EQ(styles[1].text_or(key::SCAN_ROOT), (folder / "lib").string());
  // The earlier record is the primary: it carries the count of its copies and no duplicate_kind.
  // The later one carries the kind and the primary's path, which here is its own path.
  EXPECT_EQ(styles[1].int_or(key::DUPLICATE_COUNT), 1);
  EXPECT_FALSE(styles[1].contains(key::DUPLICATE_KIND));
  EXPECT_EQ(styles[2].text_or(key::SCAN_ROOT), (folder / "lib" / "sub").string());
  EXPECT_EQ(styles[2].text_or(key::DUPLICATE_KIND), "exact");
  EXPECT_EQ(styles[2].text_or(key::DUPLICATE_PRIMARY_PATH), shared.string());
  EXPECT_EQ(text_of(*result.find(key::DUPLICATE_EXAMPLES)),
            text_of(Value(List{Value(Object{{key::FILE, Value(shared.string())},
                                            {key::SAME_AS, Value(shared.string())}})})));
}

// A generated collection with damaged files (more than the failures kept),
// exact copies, variants, text files named .sty and links: the index and the
// result are byte for byte the same on one thread and on several, also when
// some records are taken over and the others analysed between them.
TEST(ScanFolder, SeveralThreadsWriteTheOneThreadIndex) {
  TempFolder folder;
  const fs::path root = folder / "collection";
  fixtures::CollectionOptions collection;
  collection.style_files = 2500;
  collection.links = fixtures::symbolic_links_supported();
  const fixtures::CollectionSummary made = fixtures::generate_collection(root, collection);
  ASSERT_GT(made.damaged + made.text_files, 100u);
  ASSERT_GT(made.exact_copies, 0u);
  // Old enough that reuse may take the records over.
  const std::int64_t two_hours_ago =
      std::chrono::duration_cast<std::chrono::nanoseconds>(
          (std::chrono::system_clock::now() - std::chrono::hours(2)).time_since_epoch())
          .count();
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_symlink() && entry.is_regular_file())
      fixtures::set_modification_time(entry.path(), two_hours_ago);
  }
  const auto scan_with = [&](const fs::path& index, unsigned jobs, bool reuse = false) {
    ScanFolderOptions options;
    options.jobs = jobs;
    options.reuse_unchanged = reuse;
    return text_of(scan_folder(root, index, options));
  };
  const std::string one = scan_with(folder / "one.json", 1);
  const std::string several = scan_with(folder / "several.json", 7);
  EXPECT_EQ(several, one);
  ASSERT_EQ(read_file(folder / "several.json"), read_file(folder / "one.json"));
  EXPECT_EQ(read_file(folder / "several.json.identity"), read_file(folder / "one.json.identity"));
  EXPECT_THAT(load_index(folder / "one.json")[key::LAST_SCAN][key::FAILURES].as_list(),
              ::testing::SizeIs(100));

  // Every tenth style file rewritten: the others' records stand in for them.
  int rewritten = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_symlink() || !entry.is_regular_file() ||
        !has_style_extension(entry.path().filename().string()) || ++rewritten % 10 != 0) {
      continue;
    }
    fixtures::write_file(entry.path(), style_variant(rewritten));
  }
  const std::string reused = scan_with(folder / "several.json", 7, true);
  EXPECT_EQ(reused, scan_with(folder / "one.json", 1));
  EXPECT_EQ(read_file(folder / "several.json"), read_file(folder / "one.json"));
  EXPECT_EQ(read_file(folder / "several.json.identity"), read_file(folder / "one.json.identity"));
}

// The rule is passed in instead of taken from the platform, so both rules are tested everywhere.
TEST(ScanFolder, RootKeyFollowsThePathRule) {
  struct Case {
    const char* name;
    PathRule rule;
    bool replaced;
  };
  const Case cases[] = {
      {"windows: case and slashes do not count", PathRule::windows, true},
      {"posix: another text is another root", PathRule::posix, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const fs::path root = folder / "Styles";
    fixtures::write_file(root / "new.sty", style_variant(1));
    std::string other_text = root.string();
    // Makes the same root in another spelling: /tmp/x/Styles becomes \TMP\X\STYLES. The Windows
    // rule sees one root in the two texts, the POSIX rule sees two.
    for (char& ch : other_text) ch = ch == '/' ? '\\' : static_cast<char>(std::toupper(ch));
    Value old = Value(Object{{key::PATH, "C:\\old.sty"}, {key::SCAN_ROOT, Value(other_text)}});
    // The record "x" has no scan_root, so it belongs to no root and must outlast the scan under
    // both rules. The index has no roots list either.
    save_index(folder / "index.json",
               Value(Object{{key::VERSION, 2},
                            {key::STYLES, List{old, Value(Object{{key::PATH, "x"}})}}}));
    const Value result = scan_folder(root, folder / "index.json", c.rule);
    const Value stored = load_index(folder / "index.json");
    if (c.replaced) {
      EXPECT_THAT(paths_of(stored), ElementsAre("x", (root / "new.sty").string()));
      // The root is listed once, spelled as this scan named it and not as the old record had it.
      EXPECT_EQ(text_of(*result.find(key::ROOTS)), text_of(Value(List{Value(root.string())})));
    } else {
      EXPECT_THAT(paths_of(stored), ElementsAre("C:\\old.sty", "x", (root / "new.sty").string()));
      // The second root can come only from the old record's scan_root, since the saved index
      // listed none.
      EXPECT_EQ(result.find(key::ROOTS)->as_list().size(), 2u);
    }
  }
}

TEST(RootKey, WindowsRuleFoldsCaseAndSlashes) {
  // The accented capital E (C3 89) must become its small form (C3 A9), so the folding has to reach
  // beyond ASCII.
  EXPECT_EQ(root_key("C:/Users/\xC3\x89va/Styles", PathRule::windows),
            "c:\\users\\\xC3\xA9va\\styles");
  EXPECT_EQ(root_key("/Users/\xC3\x89va/Styles", PathRule::posix), "/Users/\xC3\x89va/Styles");
}

// load_index reads these files as an empty index; if the scan wrote on from that, every stored
// record would be lost. It must stop with an error instead and leave the bytes as they are.
TEST(ScanFolder, NeverWritesOverAnUnreadableIndex) {
  struct Case {
    const char* name;
    std::string content;
  };
  const Case cases[] = {
      {"saved with a byte-order mark", "\xEF\xBB\xBF{\"version\": 2, \"styles\": []}"},
      {"half copied", "{\"version\": 2, \"styles\": [{\"id\": \"local:ab"},
      {"a list", "[]"},
      {"no styles list", "{\"version\": 2, \"styles\": null}"},
      {"not UTF-8", "{\"styles\": [\"\xC3\"]}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    fixtures::write_file(folder / "lib" / "a.sty", fixtures::complete_style());
    write_text(folder / "index.json", c.content);
    EXPECT_THAT([&] { scan_folder(folder / "lib", folder / "index.json"); },
                ThrowsMessage<StyleScanError>(
                    StrEq("het indexbestand is onleesbaar of ongeldig en blijft ongewijzigd")));
    EXPECT_EQ(read_file(folder / "index.json"), c.content);
    // The lock file is there although the scan was refused, and no temporary file is left.
    EXPECT_THAT(entries_of(folder.path()), ElementsAre("index.json", "index.json.lock", "lib"));
  }
}

TEST(ScanFolder, CountsOldRecordsByTheirUpgradedCopyButStoresThemAsTheyWere) {
  TempFolder folder;
  const fs::path index = folder / "index.json";
  // The record lacks has_casm and quality_status, so it can be counted as complete only by way of
  // the values that the upgrade fills in.
  const std::string old_record =
      "{\"path\": \"/elsewhere/old.sty\", \"scan_root\": \"/elsewhere\", \"format\": \"SFF2\","
      " \"note_count\": 12, \"structure\": {\"intro\": [1, 1, 1], \"main\": [1, 1, 1, 1],"
      " \"ending\": [1, 1, 1]}}";
  write_text(index, "{\"version\": 1, \"styles\": [" + old_record + "], \"extra\": 1}");
  fixtures::write_file(folder / "lib" / "a.sty", fixtures::limited_style());
  const Value result = scan_folder(folder / "lib", index);
  // The old record is the complete one and the newly scanned a.sty the limited one: the quality
  // counts cover the whole index, not just this root.
  EXPECT_EQ(result.int_or(key::COMPLETE), 1);
  EXPECT_EQ(result.int_or(key::LIMITED), 1);

  const Value stored = load_index(index);
  // The top level is rebuilt: "extra" is gone and version 1 has become 2, while the old record
  // below keeps its own keys.
  EXPECT_THAT(stored.as_object().keys(), ElementsAre("version", "roots", "styles", "last_scan"));
  EXPECT_EQ(stored.int_or(key::VERSION), 2);
  const Value& kept = stored.find(key::STYLES)->as_list()[0];
  // Just the two copy counts are added. The values filled in for counting don't reach the file, so
  // a later upgrade can work them out afresh from the original record.
  EXPECT_THAT(kept.as_object().keys(),
              ElementsAre("path", "scan_root", "format", "note_count", "structure",
                          "duplicate_count", "variant_count"));
}

TEST(UpgradeStyleRecord, FillsWhatOlderRecordsLack) {
  Value old = parse_json(
      "{\"name\": \"Old\", \"format\": \"SFF2\", \"note_count\": 7, \"bars\": 3,"
      " \"time_signature\": \"3/4\", \"program_families\": [\"Piano\"],"
      " \"structure\": {\"intro\": [1], \"main\": [1, 1], \"ending\": [1]},"
      " \"ai_profile\": {\"genre\": \"Pop\", \"note_density\": 99}}");
  const std::string before = text_of(old);
  const Value copy = _upgrade_style_record(old);
  // The upgrade works on a copy; the record passed in must not change.
  EXPECT_EQ(text_of(old), before);
  // The density is worked out anew as 7 notes / 3 bars = 2.33 and replaces the stale 99 in its old
  // place. Genre stays, and keys that were absent go to the end of their object.
  EXPECT_EQ(text_of(copy),
            "{\n"
            "  \"name\": \"Old\",\n"
            "  \"format\": \"SFF2\",\n"
            "  \"note_count\": 7,\n"
            "  \"bars\": 3,\n"
            "  \"time_signature\": \"3/4\",\n"
            "  \"program_families\": [\n    \"Piano\"\n  ],\n"
            "  \"structure\": {\n"
            "    \"intro\": [\n      1\n    ],\n"
            "    \"main\": [\n      1,\n      1\n    ],\n"
            "    \"ending\": [\n      1\n    ]\n"
            "  },\n"
            "  \"ai_profile\": {\n"
            "    \"genre\": \"Pop\",\n"
            "    \"note_density\": 2.33,\n"
            "    \"time_signature\": \"3/4\",\n"
            "    \"program_families\": [\n      \"Piano\"\n    ],\n"
            "    \"quality_status\": \"beperkt\",\n"
            "    \"structure_score\": 54,\n"
            "    \"analysis_version\": 2\n"
            "  },\n"
            "  \"has_casm\": true,\n"
            "  \"quality_status\": \"beperkt\",\n"
            "  \"structure_score\": 54\n"
            "}");
}

TEST(UpgradeStyleRecord, FallbacksApplyToAbsentAndEmptyValues) {
  struct Case {
    const char* name;
    const char* record;
    std::string_view status;
    const char* has_casm;
    const char* density;
  };
  // Three intros, four mains and three endings are enough for a complete style, so the status in
  // each case depends on the format, has_casm and the notes.
  const char* full =
      "\"structure\": {\"intro\": [1,1,1], \"main\": [1,1,1,1], \"ending\": [1,1,1]}";
  // An absent has_casm follows from the format, but a null one counts as false. Bars of 0.5 are
  // raised to 1, so 5 notes give 5.0 and not 10.0. 1 / 8 is exactly 0.125, a true tie, which goes
  // to the even 0.12.
  const Case cases[] = {
      {"SFF1 without has_casm has CASM", "\"format\": \"SFF1\", \"note_count\": 4",
       status::COMPLETE, "true", "4.0"},
      {"SMF without has_casm has none", "\"format\": \"SMF\", \"note_count\": 4", status::DAMAGED,
       "false", "4.0"},
      {"has_casm null is false", "\"format\": \"SFF2\", \"has_casm\": null, \"note_count\": 4",
       status::DAMAGED, "false", "4.0"},
      {"no notes", "\"format\": \"SFF2\", \"note_count\": null", status::DAMAGED, "true", "0.0"},
      {"bars below one count as one", "\"format\": \"SFF2\", \"note_count\": 5, \"bars\": 0.5",
       status::COMPLETE, "true", "5.0"},
      {"half-way density rounds to even", "\"format\": \"SFF2\", \"note_count\": 1, \"bars\": 8",
       status::COMPLETE, "true", "0.12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Value copy =
        _upgrade_style_record(parse_json(std::string("{") + full + ", " + c.record + "}"));
    EXPECT_EQ(copy.text_or(key::QUALITY_STATUS), c.status);
    EXPECT_EQ(text_of(*copy.find(key::HAS_CASM)), c.has_casm);
    const Value& profile = *copy.find(key::AI_PROFILE);
    EXPECT_EQ(text_of(*profile.find(key::NOTE_DENSITY)), c.density);
    // The fallback text tells a missing key from an empty one: the profile must have a
    // time_signature, even though the record has none to copy.
    EXPECT_EQ(profile.text_or(key::TIME_SIGNATURE, "(absent)"), "");
    EXPECT_THAT(profile.as_object().keys(),
                ElementsAre("time_signature", "note_density", "program_families", "quality_status",
                            "structure_score", "analysis_version"));
  }
}

namespace reuse {

// A time well before any index that a test writes, so that no record of these
// files is younger than its index unless a case makes it so.
const std::int64_t PAST =
    std::chrono::duration_cast<std::chrono::nanoseconds>(
        (std::chrono::system_clock::now() - std::chrono::hours(2)).time_since_epoch())
        .count();
constexpr std::int64_t FIVE_MINUTES_NS = std::int64_t{300} * 1'000'000'000;

// The time is set after the write, because writing stamps the file with the present time.
void write_old(const fs::path& path, const fixtures::Bytes& bytes, std::int64_t time = PAST) {
  fixtures::write_file(path, bytes);
  fixtures::set_modification_time(path, time);
}

// Other bytes of the same length: another CASM body.
fixtures::Bytes same_size_other_bytes(int seed) {
  // The notes stay those of style_variant(seed) and only the CASM seed moves, by 50, which changes
  // the bytes but not the length.
  fixtures::StyleOptions options;
  options.note_seed = seed;
  options.casm_seed = seed + 50;
  return fixtures::make_style(options);
}

struct Case {
  const char* name;
  // Changes the tree (and the index to be rescanned with reuse) after the first scan.
  std::function<void(const fs::path& root, const fs::path& reuse_index)> edit;
  // False where the reusing scan is bound to keep an outdated record.
  bool equals_full_scan;
};

}  // namespace reuse

// Two scans of one root into copies of one index (with its identity file),
// one reading every file and one taking over unchanged records: after each
// kind of edit both indexes are the same bytes, also where a file was
// rewritten with its size and time stamp kept, which its change time shows.
TEST(ScanFolder, ReuseGivesTheFullScansIndexAfterEveryKindOfEdit) {
  using reuse::PAST;
  using reuse::write_old;
  ASSERT_EQ(style_variant(1).size(), reuse::same_size_other_bytes(1).size());
  const reuse::Case cases[] = {
      {"nothing changed", [](const fs::path&, const fs::path&) {}, true},
      {"content and size changed",
       [](const fs::path& root, const fs::path&) {
         write_old(root / "a.sty", fixtures::limited_style());
       },
       true},
      {"only the time stamp changed",
       [](const fs::path& root, const fs::path&) {
         fixtures::set_modification_time(root / "b.sty", PAST - reuse::FIVE_MINUTES_NS);
       },
       true},
      {"a file added",
       [](const fs::path& root, const fs::path&) {
         write_old(root / "sub" / "\u00c7a nouveau.sty", style_variant(7));
       },
       true},
      {"a file removed", [](const fs::path& root, const fs::path&) { fs::remove(root / "b.sty"); },
       true},
      {"a file renamed, time stamp kept",
       [](const fs::path& root, const fs::path&) {
         fs::rename(root / "b.sty", root / "sub" / "b renamed.sty");
       },
       true},
      {"an exact copy removed, so its primary has none",
       [](const fs::path& root, const fs::path&) { fs::remove(root / "sub" / "a copy.sty"); },
       true},
      {"a damaged file repaired",
       [](const fs::path& root, const fs::path&) {
         write_old(root / "broken.sty", style_variant(8));
       },
       true},
      {"a file replaced by a folder of its name",
       [](const fs::path& root, const fs::path&) {
         fs::remove(root / "b.sty");
         fs::create_directory(root / "b.sty");
       },
       true},
      {"same size and time stamp, other bytes: seen by the change time",
       [](const fs::path& root, const fs::path&) {
         write_old(root / "\u00dcber Bossa.sty", reuse::same_size_other_bytes(3));
       },
       true},
      {"same size and time stamp, but stamped in the index's own tick",
       [](const fs::path& root, const fs::path& index) {
         const std::int64_t stamp = modification_time_ns(root / "\u00dcber Bossa.sty");
         fixtures::set_modification_time(index, stamp);
         write_old(root / "\u00dcber Bossa.sty", reuse::same_size_other_bytes(3), stamp);
       },
       true},
      {"same size and time stamp, but an index of another version",
       [](const fs::path& root, const fs::path& index) {
         Value old = load_index(index);
         old.set(key::VERSION, 1);
         save_index(index, old);
         write_old(root / "\u00dcber Bossa.sty", reuse::same_size_other_bytes(3));
       },
       true},
  };
  for (const reuse::Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const fs::path root = folder / "Stijlen";
    write_old(folder / "other" / "x.sty", style_variant(5));
    write_old(root / "a.sty", style_variant(1));
    write_old(root / "b.sty", style_variant(2));
    write_old(root / "\u00dcber Bossa.sty", style_variant(3));
    write_old(root / "broken.sty", broken_file());
    write_old(root / "sub" / "a copy.sty", style_variant(1));
    write_old(root / "sub" / "c.prs", fixtures::limited_style());
    const fs::path full = folder / "full.json";
    const fs::path reused = folder / "reused.json";
    scan_folder(folder / "other", full);
    scan_folder(root, full);
    fs::copy_file(full, reused);
    fs::copy_file(folder / "full.json.identity", folder / "reused.json.identity");
    const std::string bossa = (root / "\u00dcber Bossa.sty").string();
    const auto sha256_of_bossa = [&](const fs::path& index) {
      const Value stored = load_index(index);
      for (const Value& record : stored.find(key::STYLES)->as_list())
        if (record.text_or(key::PATH) == bossa) return std::string(record.text_or(key::SHA256));
      return std::string();
    };

    c.edit(root, reused);
    ScanFolderOptions options;
    options.reuse_unchanged = true;
    const Value reuse_result = scan_folder(root, reused, options);
    const Value full_result = scan_folder(root, full);
    EXPECT_EQ(text_of(reuse_result), text_of(full_result));
    EXPECT_EQ(read_file(reused) == read_file(full), c.equals_full_scan);
    EXPECT_EQ(sha256_of_bossa(reused) == sha256_of_bossa(full), c.equals_full_scan);
  }
}

}  // namespace
}  // namespace local_style_library
