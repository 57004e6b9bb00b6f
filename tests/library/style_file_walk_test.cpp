// The style file walk: which entries count, the order they come in, links,
// folders that cannot be read, and depth.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/style_builder.h"
#include "local_style_library/style_analysis.h"
#include "style_file_walk_fixture.h"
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

TEST(StyleFileWalk, ListsEachFolderOnlyWhenTheWalkGetsThere) {
  const fixtures::TempFolder root("walk_lazy");
  touch(root / "a/1.sty");
  // Must exist before the walk starts, so that listing the root finds it; it is still empty then.
  fs::create_directories(root / "b");
  StyleFileWalk files = _iter_style_files(root.path());
  EXPECT_EQ(files.next(), root / "a" / "1.sty");
  // Added while the walk is paused inside "a". Had "b" been listed ahead, this file would be
  // missed.
  touch(root / "b/2.sty");
  EXPECT_EQ(files.next(), root / "b" / "2.sty");
  EXPECT_EQ(files.next(), std::nullopt);
  // A finished walk stays finished when asked again.
  EXPECT_EQ(files.next(), std::nullopt);
}

}  // namespace
}  // namespace local_style_library
