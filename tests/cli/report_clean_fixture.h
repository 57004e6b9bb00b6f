// What the tests of pelmora-scan's reports and clean library on every
// platform and on POSIX share: a folder of three files to scan, beside room
// for reports and libraries, and the program run as a process.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/style_builder.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace cli_tests {

namespace fs = std::filesystem;

// `root_` (below `base_`, canonical) holds Complete.sty, Latin/Limited.sty and
// Broken.sty, which is no style at all.
class ReportCleanFixture : public ::testing::Test {
 protected:
  ReportCleanFixture()
      : temp_("cli_reports"), base_(fs::canonical(temp_.path())), root_(base_ / "Styles") {
    fixtures::StyleOptions limited;
    limited.mains = 2;
    fixtures::write_file(root_ / "Complete.sty", fixtures::complete_style());
    fixtures::write_file(root_ / "Latin" / "Limited.sty", fixtures::make_style(limited));
    fixtures::write_file(root_ / "Broken.sty", fixtures::text_bytes("no style file at all"));
  }

  static fixtures::ProcessResult run(const std::vector<std::string>& args) {
    return fixtures::run_process(PELMORA_SCAN_BINARY, args);
  }

  const fixtures::TempFolder temp_;
  const fs::path base_;
  const fs::path root_;
};

}  // namespace cli_tests
