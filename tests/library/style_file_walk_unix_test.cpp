// The style file walk on POSIX: symbolic links, folders closed to the user,
// names that differ in letter case only, and a tree deeper than one path can name.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/style_builder.h"
#include "local_style_library/style_analysis.h"
#include "style_file_walk_fixture.h"
#include "support/deadline.h"
#include "support/deep_tree.h"
#include "support/descriptors.h"
#include "support/temp_folder.h"
#include "support/unprivileged.h"

namespace local_style_library {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

using namespace style_file_walk_fixture;

std::string joined(const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& path : paths) text += path + "\n";
  return text;
}

TEST(StyleFileWalk, NeverFollowsLinksBelowTheRoot) {
  const fixtures::TempFolder base("walk_links");
  const fs::path root = base / "root";
  touch(root / "real.sty");
  touch(base / "elsewhere/far.sty");
  touch(base / "elsewhere/inner/deeper.sty");
  fs::create_symlink(root / "real.sty", root / "x.sty");
  fs::create_symlink(base / "elsewhere/far.sty", root / "far.sty");
  fs::create_symlink(base / "elsewhere", root / "linked");
  fs::create_symlink(base / "nothing.sty", root / "broken.sty");
  fs::create_symlink(base / "missing", root / "broken_folder");
  fs::create_symlink(root, root / "loop");
  EXPECT_THAT(walk(root), ElementsAre("real.sty"));
}

TEST(StyleFileWalk, ListsTheRootEvenWhenItIsALink) {
  const fixtures::TempFolder base("walk_root_link");
  touch(base / "real/a.sty");
  touch(base / "real/sub/b.sty");
  fs::create_symlink(base / "real", base / "root");
  StyleFileWalk files = _iter_style_files(base / "root");
  std::vector<fs::path> paths;
  while (std::optional<fs::path> path = files.next()) paths.push_back(*path);
  // Paths are the root as given joined with the names: the link is not resolved.
  EXPECT_THAT(paths, ElementsAre(base / "root" / "a.sty", base / "root" / "sub" / "b.sty"));
}

TEST(StyleFileWalk, SkipsFoldersWithoutReadPermissionAndGoesOn) {
  if (const std::string& why = fixtures::unprivileged_user_refusal(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const fixtures::TempFolder root("walk_permissions");
  for (const char* name :
       {"a/1.sty", "b/2.sty", "b/inner/3.sty", "c/4.sty", "d/5.sty", "d/inner/6.sty"}) {
    touch(root / name);
  }
  fixtures::make_readable_to_all(root.path());
  fs::permissions(root / "b", fs::perms::none);
  // Listable but not searchable: its names are read, so its file is produced
  // (the analysis reports that it cannot be opened), while nothing below it opens.
  fs::permissions(root / "d",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string seen = fixtures::run_unprivileged([&] { return joined(walk(root.path())); });
  EXPECT_EQ(seen, "a/1.sty\nc/4.sty\nd/5.sty\n");
  const std::string unreadable_root =
      fixtures::run_unprivileged([&] { return joined(walk(root / "b")) + "end"; });
  EXPECT_EQ(unreadable_root, "end");
}

TEST(StyleFileWalk, WalksATreeFiveThousandFoldersDeep) {
  const fixtures::TempFolder root("walk_deep", fixtures::memory_folder_base());
  touch(root / "top.sty");
  touch(root / "e/after.sty");
  const int depth = 5000;
  const fixtures::DeepTree chain(root.path(), depth);
  ASSERT_TRUE(chain.made());
  std::string deep;
  for (int i = 0; i < depth; ++i) deep += "d/";
  deep += "deep.sty";
  EXPECT_THAT(walk(root.path()), ElementsAre("top.sty", deep, "e/after.sty"));
}

TEST(StyleFileWalk, ABrokenLinkAsTheRootYieldsNothing) {
  const fixtures::TempFolder base("walk_broken_root");
  fs::create_symlink(base / "gone", base / "broken");
  EXPECT_THAT(walk(base / "broken"), IsEmpty());
}

// Names that differ in letter case only, and names ending in a dot, need a
// POSIX file system.
TEST(StyleFileWalk, FinishesEachSubtreeBeforeTheNextSibling) {
  const fixtures::TempFolder root("walk_pre_order");
  for (const char* name :
       {"z.sty", "Z.sty", "a/2.sty", "a/b/c/deep.sty", "a/b/1.sty", "a/ab/x.sty", "a/B/y.sty",
        "b/3.sty", "ballads/4.sty", "Ballads/5.sty", "Émile/6.sty", "Zulu/7.sty", "Groove.STY",
        "groove.", ".sty", "groove.sty.bak", "groove.mid", "empty/none.txt"}) {
    touch(root / name);
  }
  const std::vector<std::string> expected = {
      "Groove.STY", "Z.sty",         "z.sty",       "Ballads/5.sty", "Zulu/7.sty",
      "a/2.sty",    "a/B/y.sty",     "a/ab/x.sty",  "a/b/1.sty",     "a/b/c/deep.sty",
      "b/3.sty",    "ballads/4.sty", "Émile/6.sty",
  };
  EXPECT_THAT(walk(root.path()), ElementsAreArray(expected));
}

// File descriptors running short while helper threads list folders: a tree
// whose helper could not go on is walked on the calling thread, so the walk
// gives every file in order, or fails with the error where one thread would.
TEST(StyleFileWalk, SeveralThreadsShortOfDescriptorsGiveEveryFileOrFail) {
#ifdef PELMORA_SANITIZED
  GTEST_SKIP() << "the sanitizer runtime's own checks need free file descriptors";
#endif
  const fixtures::TempFolder root("walk_descriptors");
  for (int i = 0; i < 24; ++i) {
    touch(root / ("s" + std::to_string(i)) / "a" / "b" / (std::to_string(i) + ".sty"));
  }
  std::string all;
  for (const std::string& path : walk(root.path(), 1)) all += path + "\n";
  for (int spare = 0; spare <= 12; ++spare) {
    SCOPED_TRACE("spare " + std::to_string(spare));
    const std::string text = fixtures::run_with_deadline(std::chrono::seconds(20), [&] {
      fixtures::limit_descriptors(spare);
      try {
        std::string paths;
        for (const std::string& path : walk(root.path(), 6)) paths += path + "\n";
        return paths;
      } catch (const fs::filesystem_error& e) {
        return "file system: " + e.code().message();
      }
    });
    EXPECT_THAT(text, ::testing::AnyOf(::testing::StrEq(all),
                                       ::testing::StrEq("file system: Too many open files")));
  }
}

}  // namespace
}  // namespace local_style_library
