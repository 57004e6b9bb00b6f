// The style file walk: which entries count, the order they come in, links,
// folders that cannot be read, and depth.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/collection.h"
#include "fixtures/style_builder.h"
#include "local_style_library/style_analysis.h"
#include "style_file_walk_fixture.h"
#include "support/links.h"
#include "support/temp_folder.h"

namespace local_style_library {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using namespace style_file_walk_fixture;

// Checks which names count as styles and what a walk yields from small trees built on disk. The
// name test needs no files; two others drain a walk through walk(), which gives paths relative to
// the root, so the expected lists hold wherever the temporary folder lies. The last test calls
// next() by hand, because it changes the tree between two steps.
TEST(HasStyleExtension, TellsStyleNamesApart) {
  struct Case {
    const char* name;
    bool style;
  };
  // The last dot decides and letter case does not. A name needs something before that dot: ".sty"
  // fails, while "groove..sty" passes with "groove." in front.
  const Case cases[] = {
      {"Groove.STY", true},   {"groove.Sty", true},      {"a.bcs", true},
      {"a.prs", true},        {"a.sst", true},           {"My.Style.sty", true},
      {".hidden.sst", true},  {"groove.sty.bak", false}, {"groove.", false},
      {".sty", false},        {"groove.mid", false},     {"sty", false},
      {"groove.styx", false}, {"groove.st", false},      {"", false},
      {"groove..sty", true},  {"Café.PRS", true},        {"groove.stý", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(has_style_extension(c.name), c.style);
  }
}

TEST(StyleFileWalk, FilesFirstThenSubFoldersInCodePointOrder) {
  const fixtures::TempFolder root("walk_order");
  // Created out of order, so the sorting must come from the walk. Capitals have lower code points:
  // "A" is 65, "b" is 98. Sorted by full path alone, "Alpha/d.sst" would come before "b.sty".
  for (const char* name : {"b.sty", "A.sty", "notes.txt", "sub/c.prs", "Alpha/d.sst"}) {
    touch(root / name);
  }
  EXPECT_THAT(walk(root.path()), ElementsAre("A.sty", "b.sty", "Alpha/d.sst", "sub/c.prs"));
}

TEST(StyleFileWalk, RootsThatCannotBeListedYieldNothing) {
  const fixtures::TempFolder base("walk_bad_roots");
  touch(base / "file.sty");
  struct Case {
    const char* name;
    fs::path root;
  };
  const Case cases[] = {
      {"missing folder", base / "missing"},
      {"a style file, not a folder", base / "file.sty"},
      {"empty path", fs::path()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An unusable root raises no error: the first next() already returns nullopt.
    EXPECT_THAT(walk(c.root), IsEmpty());
  }
}

// On one thread; on several, the walk lists the trees of a few sub-folders
// ahead of the one whose files it produces.
TEST(StyleFileWalk, ListsEachFolderOnlyWhenTheWalkGetsThere) {
  const fixtures::TempFolder root("walk_lazy");
  touch(root / "a/1.sty");
  fs::create_directories(root / "b");
  StyleFileWalk files(root.path(), 1);
  EXPECT_EQ(files.next(), root / "a" / "1.sty");
  touch(root / "b/2.sty");
  EXPECT_EQ(files.next(), root / "b" / "2.sty");
  EXPECT_EQ(files.next(), std::nullopt);
  EXPECT_EQ(files.next(), std::nullopt);
}

// The walk on several threads gives the one-thread walk's paths in its
// order: on a generated collection (links, text files named .sty, nested
// folders with non-ASCII names), and on a root with more sub-folders than
// the helpers take at once, one of them holding more files than a helper
// buffers, and the root's own files first; also when it is left part way.
TEST(StyleFileWalk, SeveralThreadsGiveTheOneThreadOrder) {
  const fixtures::TempFolder folder("walk_threads");
  fixtures::CollectionOptions collection;
  collection.style_files = 600;
  collection.links = fixtures::symbolic_links_supported();
  fixtures::generate_collection(folder / "collection", collection);
  const fs::path wide = folder / "wide";
  touch(wide / "top.sty");
  for (int i = 0; i < 40; ++i) {
    const fs::path sub = wide / ("f" + std::to_string(i % 7) + "_" + std::to_string(i));
    fs::create_directories(sub);
    for (int j = 0; j < i % 4; ++j) touch(sub / "deeper" / (std::to_string(j) + ".sty"));
    touch(sub / "x.prs");
  }
  for (int j = 0; j < 5000; ++j) touch(wide / "f3_10" / "many" / (std::to_string(j) + ".sst"));
  for (const fs::path& root : {folder / "collection", wide}) {
    SCOPED_TRACE(root.string());
    const std::vector<std::string> one = walk(root, 1);
    ASSERT_GT(one.size(), 500u);
    EXPECT_EQ(walk(root, 3), one);
    EXPECT_EQ(walk(root, 8), one);
    StyleFileWalk left(root, 4);
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(left.next().has_value());
  }
}

}  // namespace
}  // namespace local_style_library
