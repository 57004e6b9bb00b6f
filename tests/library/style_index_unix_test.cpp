// The index store on POSIX: a save into a folder closed to the user, a save
// cut off by the file-size limit, a FIFO in the index's place, and a scan out
// of file descriptors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "fixtures/style_builder.h"
#include "local_style_library/errors.h"
#include "local_style_library/json_text.h"
#include "local_style_library/style_index.h"
#include "local_style_library/vocabulary.h"
#include "style_index_fixture.h"
#include "support/deadline.h"
#include "support/descriptors.h"
#include "support/files.h"
#include "support/temp_folder.h"
#include "support/unprivileged.h"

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

using namespace style_index_fixture;

// A disk that fills up part way through the new index: the write fails with
// the file system's error, the old index stays whole and no temporary remains.
TEST(SaveIndex, AWriteCutOffPartWayLeavesTheOldIndexWhole) {
  TempFolder folder;
  const fs::path index = folder / "styles.json";
  save_index(index, Value(Object{{key::VERSION, 2}, {key::STYLES, Value::list()}}));
  const std::string before = read_file(index);
  List many;
  for (int i = 0; i < 200000; ++i)
    many.emplace_back("/a/fairly/long/path/to/a/style/" + std::to_string(i));

  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 3 << 20;  // 3 MiB: the new index is larger
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  EXPECT_THROW(save_index(index, Value(Object{{key::VERSION, 2}, {key::STYLES, many}})),
               fs::filesystem_error);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_EQ(read_file(index), before);
  EXPECT_THAT(entries_of(folder.path()), ElementsAre("styles.json", "styles.json.lock"));
}

TEST(ScanFolder, AFifoInTheIndexsPlaceIsRefusedWithoutWaiting) {
  TempFolder folder;
  fixtures::write_file(folder / "lib" / "a.sty", fixtures::complete_style());
  ASSERT_EQ(::mkfifo((folder / "index.json").c_str(), 0644), 0);
  const std::string text = fixtures::run_with_deadline(std::chrono::seconds(20), [&] {
    std::string seen = text_of(load_index(folder / "index.json"));
    try {
      scan_folder(folder / "lib", folder / "index.json");
      seen += " written";
    } catch (const StyleScanError& e) {
      seen += std::string(" ") + e.what();
    }
    return seen;
  });
  EXPECT_EQ(text,
            text_of(Value(Object{{key::VERSION, 2}, {key::ROOTS, List{}}, {key::STYLES, List{}}})) +
                " het indexbestand is onleesbaar of ongeldig en blijft ongewijzigd");
  EXPECT_EQ(fs::symlink_status(folder / "index.json").type(), fs::file_type::fifo);
}

// File descriptors running out at any point of the scan make it fail with
// that error; the index never stores good styles as failures for it, and an
// index it could not read is not taken for an unreadable one.
TEST(ScanFolder, RunningOutOfFileDescriptorsFailsTheScan) {
#ifdef PELMORA_SANITIZED
  GTEST_SKIP() << "the sanitizer runtime's own checks need free file descriptors";
#endif
  TempFolder folder;
  for (int i = 0; i < 12; ++i) {
    fixtures::write_file(
        folder / "lib" / ("sub" + std::to_string(i % 3)) / ("s" + std::to_string(i) + ".sty"),
        style_variant(i));
  }
  for (int spare = 0; spare <= 10; ++spare) {
    SCOPED_TRACE("spare " + std::to_string(spare));
    const fs::path index = folder / ("index" + std::to_string(spare) + ".json");
    const std::string text = fixtures::run_with_deadline(std::chrono::seconds(20), [&] {
      fixtures::limit_descriptors(spare);
      try {
        const Value result = scan_folder(folder / "lib", index);
        return "indexed " + std::to_string(result.int_or("indexed")) + " failed " +
               std::to_string(result.int_or("failed"));
      } catch (const StyleScanError& e) {
        return std::string("rejected: ") + e.what();
      } catch (const fs::filesystem_error& e) {
        return "file system: " + e.code().message();
      }
    });
    EXPECT_THAT(text, ::testing::AnyOf(StrEq("indexed 12 failed 0"),
                                       StrEq("file system: Too many open files")));
  }
}

TEST(SaveIndex, AFolderClosedToTheUserLeavesTheOldIndexWhole) {
  if (const std::string& why = fixtures::unprivileged_user_refusal(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  TempFolder folder;
  const fs::path index = folder / "index" / "styles.json";
  save_index(index, Value(Object{{key::VERSION, 2}}));
  const std::string before = read_file(index);
  // Neither the lock nor a temporary file can be made in a folder that is not ours.
  fs::permissions(folder.path(), fs::perms::all);
  fixtures::make_readable_to_all(folder / "index");
  const std::string seen = fixtures::run_unprivileged([&] {
    try {
      save_index(index, Value(Object{{key::VERSION, 3}}));
      return std::string("saved");
    } catch (const fs::filesystem_error& e) {
      return std::string("refused: ") + e.code().message();
    }
  });
  EXPECT_EQ(seen, "refused: Permission denied");
  EXPECT_EQ(read_file(index), before);
  EXPECT_THAT(entries_of(folder / "index"), ElementsAre("styles.json", "styles.json.lock"));
}

}  // namespace
}  // namespace local_style_library
