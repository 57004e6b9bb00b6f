// pelmora-scan index scan and the writers' lock: it says after a second that
// it waits for another writer, and gives up at --wait SECONDS with status 1,
// the index untouched.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "fixtures/style_builder.h"
#include "support/files.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

TEST(IndexLock, WaitsAtMostItsLimitAndSaysSoAfterASecond) {
  const fixtures::TempFolder temp("cli_index_lock");
  fixtures::write_file(temp / "Styles" / "Pop.sty", fixtures::complete_style());
  const fs::path index = temp / "styles.json";
  const int held = ::open((temp / "styles.json.lock").c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  struct Case {
    const char* wait;
    bool notice;
  };
  for (const Case& c : {Case{"0.2", false}, Case{"1.3", true}}) {
    SCOPED_TRACE(c.wait);
    const fixtures::ProcessResult result = fixtures::run_process(
        PELMORA_SCAN_BINARY,
        {"index", "scan", (temp / "Styles").string(), "--index", index.string(), "--wait", c.wait});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    const std::string notice =
        "pelmora-scan index: waiting for another program that writes this "
        "index: " +
        index.string() + "\n";
    EXPECT_EQ(result.err.find(notice) != std::string::npos, c.notice) << result.err;
    EXPECT_THAT(result.err, HasSubstr("another index writer holds the lock"));
    EXPECT_THAT(result.err, HasSubstr("styles.json.lock"));
    EXPECT_FALSE(fs::exists(index));
  }
  ::close(held);
  const fixtures::ProcessResult free = fixtures::run_process(
      PELMORA_SCAN_BINARY,
      {"index", "scan", (temp / "Styles").string(), "--index", index.string(), "--wait", "0.2"});
  EXPECT_EQ(free.status, 0) << free.err;
  const fixtures::ProcessResult bad = fixtures::run_process(
      PELMORA_SCAN_BINARY,
      {"index", "scan", (temp / "Styles").string(), "--index", index.string(), "--wait", "soon"});
  EXPECT_EQ(bad.status, 2);
}

}  // namespace
