// pelmora-scan scan on a POSIX pseudo-terminal: the live progress line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/style_builder.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "support/terminal.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

TEST(ScanCommand, DrawsProgressWhileStandardErrorIsATerminal) {
  const fixtures::TempFolder tree("cli_scan");
  for (int i = 0; i < 25; ++i) {
    fixtures::StyleOptions options;
    options.note_seed = i + 1;
    fixtures::write_file(tree / ("s" + std::to_string(100 + i) + ".sty"),
                         fixtures::make_style(options));
  }
  const fixtures::ProcessResult terminal =
      fixtures::run_on_terminal(PELMORA_SCAN_BINARY, {"scan", tree.path().string()});
  const std::string& seen = terminal.out;
  EXPECT_EQ(terminal.status, 0);
  EXPECT_THAT(seen, HasSubstr("[############------------------] 10/25  "
                              "Bezig met controleren: 10/25"));
  EXPECT_THAT(seen, HasSubstr("[##############################] 25/25  "
                              "Scanresultaten verwerken en dubbels vergelijken…"));
  // The line is wiped before the counts are printed on standard output.
  EXPECT_THAT(seen, HasSubstr("\r\033[KGevonden: 25"));
}

}  // namespace
