// index scan's reuse against files that change under an unchanged size and
// time stamp: a stored record is taken over only for the very file it was
// read from (the identity file beside the index: device, inode, change time),
// only while that file belongs to the index it was written with, and only
// for a time stamp at least 2 s older than the index write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "fixtures/style_builder.h"
#include "local_style_library/json_text.h"
#include "local_style_library/regular_file.h"
#include "local_style_library/style_index.h"
#include "local_style_library/vocabulary.h"
#include "support/file_times.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace local_style_library {
namespace {

namespace fs = std::filesystem;

const std::int64_t AN_HOUR_AGO =
    std::chrono::duration_cast<std::chrono::nanoseconds>(
        (std::chrono::system_clock::now() - std::chrono::hours(1)).time_since_epoch())
        .count();

// Two styles of one size.
fixtures::Bytes style(int casm_seed) {
  fixtures::StyleOptions options;
  options.note_seed = 3;
  options.casm_seed = casm_seed;
  return fixtures::make_style(options);
}

void write_old(const fs::path& path, const fixtures::Bytes& bytes, std::int64_t time) {
  fixtures::write_file(path, bytes);
  fixtures::set_modification_time(path, time);
}

// Marks every stored record's `name` so that a record taken over shows, and
// gives the identity file the new index's SHA-256, so that it is trusted;
// with `current_change_times`, also the change time each file has now, as a
// file system that keeps no change time would show (a FAT stick).
void mark_records(const fs::path& index, bool current_change_times) {
  Value stored = load_index(index);
  for (Value& record : stored[key::STYLES].as_list()) record.set(key::NAME, "taken over");
  save_index(index, stored);
  fs::path identity = index;
  identity += ".identity";
  Value files = parse_json(fixtures::read_file(identity));
  files.set("index_sha256", file_sha256(index));
  for (Value& entry : files["files"].as_list()) {
    struct stat status {};
    if (current_change_times &&
        ::stat(std::string(entry.as_list()[0].as_string()).c_str(), &status) == 0) {
      entry.as_list()[3] = Value(static_cast<std::int64_t>(status.st_ctim.tv_sec) * 1000000000 +
                                 status.st_ctim.tv_nsec);
    }
  }
  fixtures::write_file(identity, fixtures::text_bytes(to_json_text(files)));
}

std::string name_of(const fs::path& index, const fs::path& file) {
  const Value stored = load_index(index);
  for (const Value& record : stored.find(key::STYLES)->as_list())
    if (record.text_or(key::PATH) == file.string()) return std::string(record.text_or(key::NAME));
  return "(none)";
}

TEST(IndexReuse, TakesOverOnlyTheVeryFileItRead) {
  ASSERT_EQ(style(1).size(), style(2).size());
  struct Case {
    const char* name;
    // Changes the tree after the first scan, before the index's records are marked.
    std::function<void(const fs::path& root, const fs::path& index)> edit;
    bool current_change_times;
    const char* a;  // the name of a.sty's record after the reuse scan
    const char* b;
  };
  const Case cases[] = {
      {"nothing changed", [](const fs::path&, const fs::path&) {}, false, "taken over",
       "taken over"},
      {"two files of one size and time stamp swap names",
       [](const fs::path& root, const fs::path&) {
         fs::rename(root / "a.sty", root / "t.sty");
         fs::rename(root / "b.sty", root / "a.sty");
         fs::rename(root / "t.sty", root / "b.sty");
       },
       false, "a", "b"},
      {"rewritten with its size and time stamp",
       [](const fs::path& root, const fs::path&) {
         write_old(root / "a.sty", style(2), AN_HOUR_AGO);
       },
       false, "a", "taken over"},
      {"stamped within 2 s of the index write, on a stick that shows no change",
       [](const fs::path& root, const fs::path& index) {
         write_old(root / "a.sty", style(2), modification_time_ns(index) - 1'500'000'000);
       },
       true, "a", "taken over"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fixtures::TempFolder folder("index_reuse");
    const fs::path root = fs::canonical(folder.path()) / "Styles";
    write_old(root / "a.sty", style(1), AN_HOUR_AGO);
    write_old(root / "b.sty", style(2), AN_HOUR_AGO);
    const fs::path index = folder / "styles.json";
    scan_folder(root, index);
    c.edit(root, index);
    mark_records(index, c.current_change_times);
    ScanFolderOptions options;
    options.reuse_unchanged = true;
    scan_folder(root, index, options);
    EXPECT_EQ(name_of(index, root / "a.sty"), c.a);
    EXPECT_EQ(name_of(index, root / "b.sty"), c.b);
  }
}

// Any other writer's change leaves the identity file behind: it no longer
// belongs to the index, and every file is read.
TEST(IndexReuse, AnIdentityFileOfAnotherIndexIsNotTrusted) {
  const fixtures::TempFolder folder("index_reuse");
  const fs::path root = fs::canonical(folder.path()) / "Styles";
  write_old(root / "a.sty", style(1), AN_HOUR_AGO);
  const fs::path index = folder / "styles.json";
  scan_folder(root, index);
  Value stored = load_index(index);
  for (Value& record : stored[key::STYLES].as_list()) record.set(key::NAME, "taken over");
  save_index(index, stored);
  ScanFolderOptions options;
  options.reuse_unchanged = true;
  scan_folder(root, index, options);
  EXPECT_EQ(name_of(index, root / "a.sty"), "a");
}

}  // namespace
}  // namespace local_style_library
