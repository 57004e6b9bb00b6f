// Where a scan report may go: never into the scanned folder, however it is
// named, and never over an existing style file.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/logic/report_path.h"
#include "fixtures/style_builder.h"
#include "support/temp_folder.h"

namespace app_logic {
namespace {

namespace fs = std::filesystem;
using local_style_library::PathRule;

TEST(ReportPath, RefusesTheScannedFolderAndExistingStylesOnly) {
  const fixtures::TempFolder temp("report_path");
  const fs::path root = temp / "Styles";
  fs::create_directories(root / "Sub");
  fixtures::write_file(root / "a.sty", fixtures::text_bytes("style"));
  fixtures::write_file(temp / "Other" / "b.STY", fixtures::text_bytes("style"));
  fs::create_directory_symlink(root, temp / "Into");
  fs::create_symlink(temp / "Other" / "b.STY", temp / "Other" / "link.json");
  struct Case {
    const char* name;
    fs::path report;
    bool forbidden;
  };
  const Case cases[] = {
      {"in the folder", root / "r.json", true},
      {"the folder itself", root, true},
      {"in a sub-folder", root / "Sub" / "r.csv", true},
      {"through dot-dot", temp / "Other" / ".." / "Styles" / "r.json", true},
      {"through a link to the folder", temp / "Into" / "r.json", true},
      {"an existing style elsewhere", temp / "Other" / "b.STY", true},
      {"a link to a style elsewhere", temp / "Other" / "link.json", true},
      {"a new name with a style's extension", temp / "Other" / "new.sty", false},
      {"beside the folder", temp / "r.json", false},
      {"a folder whose name begins like it", temp / "Styles2" / "r.json", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_forbidden_report_path(c.report, root, PathRule::posix), c.forbidden);
  }
  // The folder as the user named it, with a trailing separator or relative.
  EXPECT_TRUE(is_forbidden_report_path(root / "r.json", root / "", PathRule::posix));
  EXPECT_TRUE(
      is_forbidden_report_path(root / "r.json", temp / "Other" / ".." / "Styles", PathRule::posix));
}

}  // namespace
}  // namespace app_logic
