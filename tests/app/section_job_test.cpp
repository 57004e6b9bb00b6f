// The section audit of many files: inputs in their order and each folder in
// walk order on any number of threads, the count before the outcomes, and
// files that fail as outcomes.
#include "app/logic/section_job.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/section_styles.h"
#include "fixtures/style_builder.h"
#include "support/temp_folder.h"

namespace app_logic {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;

// Each outcome as "number input name: sections, or the error".
std::vector<std::string> audit_lines(const std::vector<fs::path>& inputs, unsigned jobs) {
  std::vector<std::string> lines;
  std::int64_t counted = -1;
  audit_in_order(
      inputs, jobs, [&](std::int64_t total) { counted = total; },
      [&](SectionOutcome outcome, std::int64_t done) {
        EXPECT_GE(counted, done);  // the count comes before the first outcome
        std::string line = std::to_string(done) + " " + std::to_string(outcome.input) + " " +
                           outcome.path.filename().string() + ": ";
        line += outcome.audit ? std::to_string(outcome.audit->sections.size()) + " sections"
                              : outcome.error;
        lines.push_back(line);
      });
  EXPECT_EQ(counted, static_cast<std::int64_t>(lines.size()));
  return lines;
}

TEST(AuditInOrder, KeepsTheOrderOfTheInputsAndOfTheWalkOnAnyNumberOfThreads) {
  const fixtures::TempFolder temp("section_job");
  const fs::path folder = temp / "Styles";
  // Enough files that the threads run ahead of the one that keeps them.
  for (int i = 0; i < 150; ++i) {
    fixtures::write_file(
        folder / ("Style " + std::to_string(1000 + i) + ".sty"),
        i % 7 == 3 ? fixtures::text_bytes("no style at all") : fixtures::badly_cut_style());
  }
  fixtures::write_file(folder / "notes.txt", fixtures::text_bytes("not walked"));
  fixtures::write_file(temp / "Given.mid", fixtures::well_cut_style());
  const std::vector<fs::path> inputs = {temp / "Given.mid", folder, temp / "Given.mid"};

  std::vector<std::string> expected = {"1 0 Given.mid: 5 sections"};
  for (int i = 0; i < 150; ++i) {
    expected.push_back(std::to_string(i + 2) + " 1 Style " + std::to_string(1000 + i) + ".sty: " +
                       (i % 7 == 3 ? "geen geldig Yamaha/MIDI-stylebestand" : "9 sections"));
  }
  expected.push_back("152 2 Given.mid: 5 sections");
  for (unsigned jobs : {1u, 4u}) {
    SCOPED_TRACE(jobs);
    EXPECT_THAT(audit_lines(inputs, jobs), ElementsAreArray(expected));
  }
}

TEST(AuditInOrder, AFileThatCannotBeReadIsAnOutcome) {
  const fixtures::TempFolder temp("section_job_missing");
  fs::create_directories(temp / "Empty");
  EXPECT_THAT(audit_lines({temp / "gone.sty", temp / "Empty"}, 2),
              ElementsAreArray({::testing::StartsWith("1 0 gone.sty: ")}));
}

}  // namespace
}  // namespace app_logic
