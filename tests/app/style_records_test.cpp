// The records that tests and benchmarks place by hand (fixtures/style_records.h)
// against the records of a real window scan: the same keys in the same
// places, and the same values but for what a test places.
#include "fixtures/style_records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "app/logic/scan_job.h"
#include "local_style_library/json_text.h"
#include "local_style_library/vocabulary.h"
#include "support/temp_folder.h"

namespace app_logic {
namespace {

namespace fs = std::filesystem;
namespace key = local_style_library::key;
namespace status = local_style_library::status;
using local_style_library::Value;
using ::testing::ElementsAreArray;

// The records of a window scan of `root`, in the order of the scan.
List scanned(const fs::path& root) {
  std::optional<DoneMessage> done;
  run_scan(
      root,
      [&](WorkerMessage message) {
        if (auto* last = std::get_if<DoneMessage>(&message)) done = std::move(*last);
      },
      1);
  return done ? done->records : List{};
}

TEST(StyleRecords, AreTheRecordsOfAScanPlacedElsewhere) {
  const fixtures::TempFolder folder("style_records");
  fixtures::StyleOptions sff2;
  sff2.sff2 = true;
  // The file name that the placed records are analysed under, whose words the
  // profile's keywords hold.
  fixtures::write_file(folder / "Style.sty", fixtures::make_style(sff2));
  fixtures::write_file(folder / "copy" / "Style.sty", fixtures::make_style(sff2));
  const List records = scanned(folder.path());
  ASSERT_EQ(records.size(), 2u);
  const Value& primary = records[0];
  const Value& copy = records[1];

  const Record placed = fixtures::scanned_record("/music/Pop.sty", status::COMPLETE);
  EXPECT_THAT(placed.as_object().keys(), ElementsAreArray(primary.as_object().keys()));
  const Record placed_copy = fixtures::marked_as_exact_copy(placed, "/music/a.sty", "local:a");
  EXPECT_THAT(placed_copy.as_object().keys(), ElementsAreArray(copy.as_object().keys()));

  // What is not placed is the scan's own: the parse result, the profile, the marks.
  Record unplaced = primary;
  for (std::string_view placed_key :
       {key::ID, key::NAME, key::FILENAME, key::PATH, key::SHA256, key::SCAN_ROOT, key::SIZE,
        key::MTIME_NS, key::DUPLICATE_COUNT, key::VARIANT_PATHS}) {
    unplaced.set(placed_key, *placed.find(placed_key));
  }
  EXPECT_EQ(local_style_library::to_json_text(placed), local_style_library::to_json_text(unplaced));
}

}  // namespace
}  // namespace app_logic
