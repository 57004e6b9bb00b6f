// pelmora-scan run by an unprivileged user: under root (as in CI) the program
// is started through setpriv as the user "nobody", so that a folder without
// read permission is really unreadable to it; otherwise it runs as it is.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/style_builder.h"
#include "local_style_library/json_text.h"
#include "local_style_library/vocabulary.h"
#include "support/files.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace {

namespace key = local_style_library::key;

namespace fs = std::filesystem;
namespace lsl = local_style_library;
using ::testing::ElementsAre;

// Runs a copy of pelmora-scan, placed where the unprivileged user may start it
// (the build folder may lie below a folder closed to others).
fixtures::ProcessResult run_unprivileged(const fs::path& folder, std::vector<std::string> args) {
  const fs::path program = folder / "pelmora-scan";
  if (!fs::exists(program)) {
    fs::copy_file(PELMORA_SCAN_BINARY, program);
    fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
  }
  if (::geteuid() != 0) return fixtures::run_process(program.string(), args);
  args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", program.string()});
  return fixtures::run_process("/usr/bin/setpriv", args);
}

// Why pelmora-scan cannot be run as the user nobody here (empty when it can):
// under root it is started through setpriv, which some machines refuse.
const std::string& setpriv_refusal() {
  static const std::string reason = []() -> std::string {
    if (::geteuid() != 0) return {};
    const fixtures::ProcessResult probe = fixtures::run_process(
        "/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "/bin/true"});
    if (probe.status == 0) return {};
    return "setpriv cannot switch to the user nobody (65534) on this machine: " + probe.err;
  }();
  return reason;
}

class UnprivilegedScan : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!setpriv_refusal().empty()) GTEST_SKIP() << setpriv_refusal();
  }
};

TEST_F(UnprivilegedScan, FolderWithoutReadPermissionIsSkippedAndItsSiblingsScanned) {
  const fixtures::TempFolder folder("cli_unprivileged");
  const fs::path base = fs::canonical(folder.path());
  const fs::perms readable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(base, fs::perms::all);  // the index is written here
  fixtures::write_file(base / "lib/A/one.sty", fixtures::complete_style());
  fixtures::write_file(base / "lib/B/two.sty", fixtures::limited_style());
  fixtures::write_file(base / "lib/B/C/three.sty", fixtures::limited_style());
  fixtures::write_file(base / "lib/D/four.sty", fixtures::limited_style());
  for (const char* sub : {"lib", "lib/A", "lib/B/C", "lib/D"})
    fs::permissions(base / sub, readable);
  for (const char* file :
       {"lib/A/one.sty", "lib/B/two.sty", "lib/B/C/three.sty", "lib/D/four.sty"}) {
    fs::permissions(base / file, fs::perms::owner_read | fs::perms::owner_write |
                                     fs::perms::group_read | fs::perms::others_read);
  }
  fs::permissions(base / "lib/B", fs::perms::owner_all);  // closed to everyone else

  const fs::path index = base / "index.json";
  const fixtures::ProcessResult scanned =
      run_unprivileged(base, {"index", "scan", (base / "lib").string(), "--index", index.string()});
  ASSERT_EQ(scanned.status, 0) << scanned.err;
  const lsl::Value result = lsl::parse_json(scanned.out);
  EXPECT_EQ(result.int_or(key::FOUND), 2);
  EXPECT_EQ(result.int_or(key::FAILED), 0);

  std::vector<std::string> paths;
  const lsl::Value stored = lsl::parse_json(fixtures::read_file(index));
  for (const lsl::Value& style : stored.find(key::STYLES)->as_list()) {
    paths.emplace_back(style.text_or(key::PATH));
  }
  EXPECT_THAT(paths,
              ElementsAre((base / "lib/A/one.sty").string(), (base / "lib/D/four.sty").string()));
}

// A FOLDER that cannot be read is an error for every command that scans it,
// never a scan that found nothing; the index keeps that folder's records.
TEST_F(UnprivilegedScan, UnreadableFolderFailsEveryCommandAndTheIndexStays) {
  const fixtures::TempFolder folder("cli_unreadable_root");
  const fs::path base = fs::canonical(folder.path());
  fs::permissions(base, fs::perms::all);
  fixtures::write_file(base / "lib/one.sty", fixtures::complete_style());
  fs::create_directories(base / "out");
  fs::permissions(base / "out", fs::perms::all);
  const fs::path index = base / "out/index.json";
  ASSERT_EQ(
      run_unprivileged(base, {"index", "scan", (base / "lib").string(), "--index", index.string()})
          .status,
      0);
  const std::string stored = fixtures::read_file(index);
  fs::permissions(base / "lib", fs::perms::owner_all);  // closed to everyone else

  const std::vector<std::vector<std::string>> commands = {
      {"scan", (base / "lib").string()},
      {"scan", (base / "lib").string(), "--language", "en"},
      {"clean", (base / "lib").string(), (base / "out").string()},
      {"index", "scan", (base / "lib").string(), "--index", index.string()},
      {"sections", (base / "lib").string()},
      {"sections", (base / "lib").string(), "--json", (base / "out/sections.json").string()},
  };
  for (const std::vector<std::string>& args : commands) {
    SCOPED_TRACE(args[0] + " " + args[1] + (args.size() > 3 ? " " + args[3] : ""));
    const fixtures::ProcessResult result = run_unprivileged(base, args);
    EXPECT_EQ(result.status, 1) << result.out;
    EXPECT_THAT(result.err, ::testing::HasSubstr("Permission denied"));
    EXPECT_THAT(result.out, ::testing::Not(::testing::HasSubstr("Gevonden")));
    EXPECT_THAT(result.out, ::testing::Not(::testing::HasSubstr("Found")));
  }
  EXPECT_EQ(fixtures::read_file(index), stored);
  std::vector<std::string> left;
  for (const fs::directory_entry& entry : fs::directory_iterator(base / "out")) {
    left.push_back(entry.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_THAT(left, ElementsAre("index.json", "index.json.identity", "index.json.lock"));
}

}  // namespace
