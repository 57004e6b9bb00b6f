// pelmora-scan compare in memory that grows with the collections, not with
// the matches: 1,000 copies of one style on either side, each matching all
// 1,000 of the other, fit in 24 MB of data (the matches of one group are held
// once), and a command that runs out of memory says so instead of aborting.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fixtures/style_builder.h"
#include "support/files.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

TEST(CompareMemory, AGroupOfCopiesOnBothSidesNeedsLinearMemory) {
#ifdef PELMORA_SANITIZED
  GTEST_SKIP() << "the sanitizer runtime reserves more memory than the limit allows";
#endif
  const fixtures::TempFolder temp("cli_compare_memory", fixtures::memory_folder_base());
  // The smallest style, no tracks: byte for byte the same in every file.
  const std::string bytes("MThd\0\0\0\6\0\0\0\0\0\x60", 14);
  for (int n = 0; n < 1000; ++n) {
    fixtures::write_file(temp / "Stick" / ("s" + std::to_string(n) + ".sty"),
                         fixtures::text_bytes(bytes));
    fixtures::write_file(temp / "Library" / ("s" + std::to_string(n) + ".sty"),
                         fixtures::text_bytes(bytes));
  }
  const fixtures::ProcessResult result = fixtures::run_process(
      "/usr/bin/prlimit",
      {"--data=25165824", "--", PELMORA_SCAN_BINARY, "compare", (temp / "Stick").string(), "--with",
       (temp / "Library").string(), "--jobs", "1", "--language", "en"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.out, HasSubstr("Exact copies: 1000, musical variants: 0"));
}

}  // namespace
