// The groups of the duplicates and variants filters: each group's rows
// together in the place of its first member, what the clean library copies
// first.
#include "app/logic/row_groups.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/logic/fixed_texts.h"
#include "support/records.h"

namespace app_logic {
namespace {

using local_style_library::Record;
using local_style_library::Value;
using ::testing::ElementsAre;

Record member(const char* path, const char* sha256, int copies, bool exact_copy,
              const char* music = "", int variants = 0) {
  Record record = fixtures::style_record(path, status::COMPLETE);
  record.set(key::SHA256, sha256);
  record.set(key::DUPLICATE_COUNT, copies);
  if (exact_copy) record.set(key::DUPLICATE_KIND, "exact");
  record.set(key::MUSICAL_SHA256, music);
  record.set(key::VARIANT_COUNT, variants);
  return record;
}

TEST(GroupOrder, ExactGroupsStandTogetherWithTheCopyKeptFirst) {
  // Walk order: a copy before its primary, a lone style between the groups.
  const List records = {
      member("/s/Kopie van Pop.sty", "pop", 0, true),  // 0
      member("/s/Rock.sty", "rock", 1, false),         // 1, primary of 4
      member("/s/Lone.sty", "lone", 0, false),         // 2
      member("/s/Pop.sty", "pop", 1, false),           // 3, primary of 0
      member("/s/b/Rock.sty", "rock", 0, true),        // 4
  };
  // The library keeps the primaries: Pop.sty (3) leads its group, which
  // stands where its first member (0) stands.
  const GroupOrder groups = group_order(records, "duplicates", {false, true, true, true, false});
  EXPECT_THAT(groups.order, ElementsAre(3, 0, 1, 4, 2));
  EXPECT_THAT(groups.starts_group, ElementsAre(false, true, false, false, false));
  // The player keeps the copy instead: it leads.
  EXPECT_THAT(group_order(records, "duplicates", {true, true, true, false, false}).order,
              ElementsAre(0, 3, 1, 4, 2));
  // A damaged group keeps none: record order inside it.
  EXPECT_THAT(group_order(records, "duplicates", {}).order, ElementsAre(0, 3, 1, 4, 2));
}

TEST(GroupOrder, VariantsGroupByTheirMusic) {
  const List records = {
      member("/s/A.sty", "a", 0, false, "m1", 1),  // 0
      member("/s/B.sty", "b", 0, false, "m2", 2),  // 1
      member("/s/C.sty", "c", 0, false, "m1", 1),  // 2
      member("/s/D.sty", "d", 0, false, "m2", 2),  // 3
      member("/s/E.sty", "e", 0, false, "m2", 2),  // 4
      member("/s/F.sty", "f", 0, false, "m3", 0),  // 5: no variant
  };
  const GroupOrder groups = group_order(records, "variants", {true, true, true, false, true, true});
  EXPECT_THAT(groups.order, ElementsAre(0, 2, 1, 4, 3, 5));
  EXPECT_THAT(groups.starts_group, ElementsAre(false, true, false, false, false, false));
}

TEST(GroupOrder, OtherFiltersKeepRecordOrder) {
  const List records = {member("/s/A.sty", "x", 0, true), member("/s/B.sty", "x", 1, false)};
  for (const char* filter : {"all", "complete", "limited", "bad", "usable", "?"}) {
    SCOPED_TRACE(filter);
    EXPECT_FALSE(filter_has_groups(filter));
    EXPECT_THAT(group_order(records, filter, {false, true}).order, ElementsAre(0, 1));
  }
  EXPECT_TRUE(filter_has_groups("duplicates"));
  EXPECT_TRUE(filter_has_groups("variants"));
}

}  // namespace
}  // namespace app_logic
