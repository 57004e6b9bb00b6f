// Writers of one style index at the same time, and what a writer must never
// do to the files around the index: processes scanning different roots into
// one index all end up in it, a link planted where the temporary file goes is
// never followed, a rewritten index keeps its permission bits and owner,
// another user who may write the index may take its lock, and no lock is
// waited for past its limit.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fixtures/style_builder.h"
#include "local_style_library/json_text.h"
#include "local_style_library/style_index.h"
#include "local_style_library/vocabulary.h"
#include "support/files.h"
#include "support/temp_folder.h"
#include "support/unprivileged.h"

namespace local_style_library {
namespace {

namespace fs = std::filesystem;
using fixtures::read_file;
using fixtures::TempFolder;

fixtures::Bytes style_of(int seed) {
  fixtures::StyleOptions options;
  options.note_seed = seed;
  options.casm_seed = seed;
  return fixtures::make_style(options);
}

// Forks one child per root; all of them wait on one pipe, then scan their
// root into `index` at once. True when every child exited 0.
bool scan_all_at_once(const std::vector<fs::path>& roots, const fs::path& index) {
  int start[2];
  if (::pipe(start) != 0) return false;
  std::vector<pid_t> children;
  for (const fs::path& root : roots) {
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(start[1]);
      char go = 0;
      const bool released = ::read(start[0], &go, 1) == 0;  // the parent closed its end
      int status = released ? 0 : 2;
      try {
        scan_folder(root, index);
      } catch (...) {
        status = 1;
      }
      ::_exit(status);
    }
    children.push_back(child);
  }
  ::close(start[0]);
  ::close(start[1]);
  bool all_ok = true;
  for (const pid_t child : children) {
    int status = 0;
    all_ok = ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
             WEXITSTATUS(status) == 0 && all_ok;
  }
  return all_ok;
}

TEST(IndexWriters, ConcurrentScansOfDifferentRootsAllEndUpInTheIndex) {
  TempFolder folder;
  constexpr int ROOTS = 6, STYLES = 12;
  std::vector<fs::path> roots;
  std::set<std::string> expected;
  for (int r = 0; r < ROOTS; ++r) {
    roots.push_back(folder / ("root" + std::to_string(r)));
    for (int s = 0; s < STYLES; ++s) {
      const fs::path style = roots.back() / ("Style " + std::to_string(s) + ".sty");
      fixtures::write_file(style, style_of(r * STYLES + s));
      expected.insert(style.string());
    }
  }
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const fs::path index = folder / ("index" + std::to_string(round)) / "styles.json";
    ASSERT_TRUE(scan_all_at_once(roots, index));
    const Value stored = load_index(index);
    std::set<std::string> paths;
    for (const Value& record : stored.find(key::STYLES)->as_list()) {
      paths.insert(std::string(record.text_or(key::PATH)));
    }
    EXPECT_EQ(paths, expected);
    EXPECT_EQ(stored.find(key::ROOTS)->as_list().size(), static_cast<std::size_t>(ROOTS));
  }
}

TEST(IndexWriters, ALinkPlantedWhereTheTemporaryFileGoesIsNeverFollowed) {
  TempFolder folder;
  fixtures::write_file(folder / "lib" / "a.sty", style_of(1));
  const fs::path index = folder / "shared" / "styles.json";
  save_index(index, Value(Object{{key::VERSION, 2}, {key::STYLES, List{}}}));
  fixtures::write_file(folder / "victim.txt", fixtures::text_bytes("precious"));
  // What anyone who may write in the index's folder could plant: links under
  // the temporary names a writer might use.
  fs::create_symlink(folder / "victim.txt", folder / "shared" / "styles.json.tmp");
  fs::create_symlink(folder / "victim.txt", folder / "shared" / "styles.json.tmp-aaaaaaaa");

  scan_folder(folder / "lib", index);
  save_index(index, load_index(index));

  EXPECT_EQ(read_file(folder / "victim.txt"), "precious");
  EXPECT_EQ(fs::symlink_status(index).type(), fs::file_type::regular);
  EXPECT_EQ(load_index(index).find(key::STYLES)->as_list().size(), 1u);
}

TEST(IndexWriters, ARewrittenIndexKeepsItsPermissionBitsAndOwner) {
  TempFolder folder;
  fixtures::write_file(folder / "lib" / "a.sty", style_of(1));
  const fs::path index = folder / "styles.json";
  save_index(index, Value(Object{{key::VERSION, 2}, {key::STYLES, List{}}}));
  fs::permissions(index, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                  fs::perm_options::replace);
  // Only root can give the index away; any process keeps the bits.
  if (::geteuid() == 0 &&
      ::chown(index.c_str(), fixtures::UNPRIVILEGED_ID, fixtures::UNPRIVILEGED_ID) != 0) {
    GTEST_SKIP() << "this machine lets root give no file to the user nobody (65534)";
  }
  struct stat before {};
  ASSERT_EQ(::stat(index.c_str(), &before), 0);

  scan_folder(folder / "lib", index);

  struct stat after {};
  ASSERT_EQ(::stat(index.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(load_index(index).find(key::STYLES)->as_list().size(), 1u);
}

// The lock file stays beside the index, made by the first writer with the
// index's permission bits and group, and given them again by its owner's next
// write: another user who may write the index must then be able to take the
// lock. One who may only read the lock file cannot take it, and fails at once.
TEST(IndexWriters, WhoMayWriteTheIndexMayTakeItsLockAndOnlyThey) {
  if (!fixtures::unprivileged_user_refusal().empty())
    GTEST_SKIP() << fixtures::unprivileged_user_refusal();
  TempFolder folder;
  fixtures::write_file(folder / "first" / "a.sty", style_of(1));
  fixtures::write_file(folder / "second" / "b.sty", style_of(2));
  fixtures::write_file(folder / "third" / "c.sty", style_of(3));
  fixtures::make_readable_to_all(folder.path());
  const fs::path index = folder / "styles.json";
  scan_folder(folder / "first", index);
  const fs::perms shared = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                           fs::perms::group_write | fs::perms::others_read |
                           fs::perms::others_write;
  fs::permissions(folder.path(), fs::perms::all, fs::perm_options::replace);
  fs::permissions(index, shared, fs::perm_options::replace);
  const auto scan_as_nobody = [&](const fs::path& root) {
    return fixtures::run_unprivileged([&]() -> std::string {
      try {
        scan_folder(root, index);
        return "scanned";
      } catch (const std::exception& error) {
        return error.what();
      }
    });
  };
  // The lock file still has the bits it was made with: only its owner may write it.
  EXPECT_THAT(scan_as_nobody(folder / "second"),
              testing::HasSubstr("cannot open lock file: Permission denied"));
  scan_folder(folder / "first", index);
  EXPECT_EQ(fs::status(folder / "styles.json.lock").permissions(), shared);
  EXPECT_EQ(scan_as_nobody(folder / "third"), "scanned");
  EXPECT_EQ(load_index(index).find(key::STYLES)->as_list().size(), 2u);
}

// A writer that never lets go of the lock, or anyone who may read the lock
// file and locks it, stops no writer for ever: after the wait limit the scan
// and the save fail, naming the lock, and the index stays as it was.
TEST(IndexWriters, TheLockIsWaitedForAtMostItsLimit) {
  TempFolder folder;
  fixtures::write_file(folder / "root" / "a.sty", style_of(1));
  const fs::path index = folder / "styles.json";
  scan_folder(folder / "root", index);
  const std::string before = read_file(index);
  const int held = ::open((folder / "styles.json.lock").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  ScanFolderOptions options;
  options.lock_wait.limit = std::chrono::milliseconds(150);
  int notices = 0;
  options.lock_wait.notice_after = std::chrono::milliseconds(50);
  options.lock_wait.notice = [&] { ++notices; };
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THAT([&] { scan_folder(folder / "root", index, options); },
              testing::ThrowsMessage<fs::filesystem_error>(
                  testing::AllOf(testing::HasSubstr("another index writer holds the lock"),
                                 testing::HasSubstr("styles.json.lock"))));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
  EXPECT_EQ(notices, 1);
  EXPECT_THROW(save_index(index, load_index(index), {std::chrono::milliseconds(20)}),
               fs::filesystem_error);
  EXPECT_EQ(read_file(index), before);
  ::close(held);
  EXPECT_NO_THROW(scan_folder(folder / "root", index, options));
}

}  // namespace
}  // namespace local_style_library
