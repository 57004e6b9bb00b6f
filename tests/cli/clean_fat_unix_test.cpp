// pelmora-scan clean for FAT and exFAT sticks: it names the copies whose
// names such a stick cannot hold, and copies onto a FAT file system that
// refuses permission bits (fusefat) all the same.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/style_builder.h"
#include "support/files.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

fixtures::Bytes style(int seed) {
  fixtures::StyleOptions options;
  options.note_seed = seed;
  return fixtures::make_style(options);
}

TEST(CleanForSticks, NamesTheCopiesAFatStickCannotHold) {
  const fixtures::TempFolder temp("cli_fat_names");
  int seed = 1;
  for (const char* name : {"CON.sty", "a:b.sty", "q?.sty", "POP/y.sty", "Pop/x.sty", "Fine.sty"})
    fixtures::write_file(temp / "Styles" / name, style(seed++));
  fs::create_directories(temp / "Libraries");
  const fixtures::ProcessResult result = fixtures::run_process(
      PELMORA_SCAN_BINARY,
      {"clean", (temp / "Styles").string(), (temp / "Libraries").string(), "--language", "en"});
  EXPECT_EQ(result.status, 0);
  EXPECT_THAT(result.out, HasSubstr("6 styles copied, 0 copy errors"));
  EXPECT_EQ(result.err,
            "4 copied names do not fit on a FAT or exFAT stick; copied to such a stick, they are "
            "lost:\nCON.sty\na:b.sty\nq?.sty\nPop\n");
}

// A FAT image mounted with fusefat, which refuses chmod, for the time of a test.
class FatMount {
 public:
  explicit FatMount(const fs::path& base) : image_(base / "stick.img"), mount_(base / "stick") {
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
      why_ = "no /dev/fuse";
      return;
    }
    fs::create_directories(mount_);
    const std::string make = "truncate -s 16M '" + image_.string() + "' && mkfs.vfat -F 16 '" +
                             image_.string() + "' >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) {
      why_ = "mkfs.vfat (dosfstools) cannot make a FAT image";
      return;
    }
    const std::string mount =
        "fusefat -o rw+ '" + image_.string() + "' '" + mount_.string() + "' >/dev/null 2>&1";
    if (std::system(mount.c_str()) != 0) why_ = "fusefat cannot mount a FAT image";
  }
  ~FatMount() {
    if (why_.empty()) (void)std::system(("fusermount -u '" + mount_.string() + "'").c_str());
  }
  const std::string& why_not() const { return why_; }
  const fs::path& folder() const { return mount_; }

 private:
  fs::path image_;
  fs::path mount_;
  std::string why_;
};

TEST(CleanForSticks, CopiesOntoFatThatRefusesPermissionBits) {
  const fixtures::TempFolder temp("cli_fat_mount");
  const FatMount stick(temp.path());
  if (!stick.why_not().empty()) GTEST_SKIP() << stick.why_not();
  fixtures::write_file(temp / "Styles" / "Jazz" / "Swing.sty", style(1));
  fixtures::write_file(temp / "Styles" / "Pop.sty", style(2));
  const fixtures::ProcessResult result = fixtures::run_process(
      PELMORA_SCAN_BINARY,
      {"clean", (temp / "Styles").string(), stick.folder().string(), "--language", "en"});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_THAT(result.out, HasSubstr("2 styles copied, 0 copy errors"));
  const fs::path library = fs::directory_iterator(stick.folder())->path();
  const fixtures::ProcessResult verified =
      fixtures::run_process(PELMORA_SCAN_BINARY, {"verify", library.string(), "--language", "en"});
  EXPECT_EQ(verified.out, "2 styles checked: 0 missing, 0 changed, 0 extra.\n");
  EXPECT_EQ(verified.status, 0);
}

}  // namespace
