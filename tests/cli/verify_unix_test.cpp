// pelmora-scan verify on POSIX: no link below the library is followed, and
// names that are not UTF-8, which the manifest holds with U+FFFD, verify.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "fixtures/style_builder.h"
#include "support/files.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

fixtures::ProcessResult run(const std::vector<std::string>& args) {
  return fixtures::run_process(PELMORA_SCAN_BINARY, args);
}

// The clean library that pelmora-scan clean makes of `source` in `parent`.
fs::path clean(const fs::path& source, const fs::path& parent) {
  fs::create_directories(parent);
  const fixtures::ProcessResult made = run({"clean", source.string(), parent.string()});
  std::smatch match;
  const std::string out = made.out;
  if (made.status != 0 || !std::regex_search(out, match, std::regex("\n\n(.*)\n$"))) return {};
  return match[1].str();
}

TEST(VerifyLinks, ALinkWhereACopyShouldBeIsChanged) {
  struct Case {
    const char* name;
    void (*edit)(const fs::path& library, const fs::path& outside);
    const char* out;
  };
  const Case cases[] = {
      {"a style replaced by a link to an equal file outside",
       [](const fs::path& library, const fs::path& outside) {
         fs::rename(library / "Jazz" / "Swing.sty", outside / "Swing.sty");
         fs::create_symlink(outside / "Swing.sty", library / "Jazz" / "Swing.sty");
       },
       "changed\tJazz/Swing.sty\n1 styles checked: 0 missing, 1 changed, 0 extra.\n"},
      {"its folder replaced by a link to an equal folder outside",
       [](const fs::path& library, const fs::path& outside) {
         fs::rename(library / "Jazz", outside / "Jazz");
         fs::create_directory_symlink(outside / "Jazz", library / "Jazz");
       },
       "changed\tJazz/Swing.sty\n1 styles checked: 0 missing, 1 changed, 0 extra.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fixtures::TempFolder temp("cli_verify_links");
    fixtures::write_file(temp / "Styles" / "Jazz" / "Swing.sty", fixtures::complete_style());
    const fs::path library = clean(temp / "Styles", temp / "Libraries");
    ASSERT_FALSE(library.empty());
    fs::create_directories(temp / "Outside");
    c.edit(library, temp / "Outside");
    const fixtures::ProcessResult result = run({"verify", library.string(), "--language", "en"});
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.status, 1);
  }
}

TEST(VerifyNames, NamesThatAreNotUtf8Verify) {
  const fixtures::TempFolder temp("cli_verify_names");
  fixtures::StyleOptions other;
  other.note_seed = 5;
  fixtures::write_file(temp / "Styles" / "Caf\xe9.sty", fixtures::complete_style());
  fixtures::write_file(temp / "Styles" / "Caf\xe8.sty", fixtures::make_style(other));
  const fs::path library = clean(temp / "Styles", temp / "Libraries");
  ASSERT_FALSE(library.empty());
  const fixtures::ProcessResult intact = run({"verify", library.string(), "--language", "en"});
  EXPECT_EQ(intact.out, "2 styles checked: 0 missing, 0 changed, 0 extra.\n");
  EXPECT_EQ(intact.status, 0);

  fixtures::write_file(library / "Caf\xe8.sty", fixtures::text_bytes("changed"));
  const fixtures::ProcessResult changed = run({"verify", library.string(), "--language", "en"});
  EXPECT_EQ(changed.out,
            "changed\tCaf\xef\xbf\xbd.sty\n2 styles checked: 0 missing, 1 changed, 0 extra.\n");
  EXPECT_EQ(changed.status, 1);

  fs::remove(library / "Caf\xe9.sty");
  const fixtures::ProcessResult gone = run({"verify", library.string(), "--language", "en"});
  EXPECT_THAT(gone.out, HasSubstr("1 missing, 1 changed, 0 extra."));
}

}  // namespace
