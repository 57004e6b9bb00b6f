// The names a FAT or exFAT stick cannot hold, which a clean library names
// after its copy.
#include "app/logic/fat_names.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app_logic {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(FatNames, RefusesWhatFatCannotHold) {
  struct Case {
    const char* name;
    bool unsafe;
  };
  const Case cases[] = {
      {"Pop Ballad.sty", false},
      {"Caf\xc3\xa9.sty", false},
      {"a:b.sty", true},
      {"q?.sty", true},
      {"x*y.sty", true},
      {"say \"hi\".sty", true},
      {"a<b>.sty", true},
      {"a|b.sty", true},
      {"tab\there.sty", true},
      {"Pop.", true},
      {"Pop ", true},
      {"CON.sty", true},
      {"aux.sty", true},
      {"Com1.prs", true},
      {"LPT9", true},
      {"nul", true},
      {"COM0.sty", false},
      {"CONSOLE.sty", false},
      {"COM10.sty", false},
      {"My.Con.sty", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_fat_unsafe_name(c.name), c.unsafe);
  }
}

TEST(FatNames, NamesEveryEntryOnceAndCaseTwinsAfterTheFirst) {
  EXPECT_THAT(fat_unsafe_paths({"Pop/a.sty", "Pop/b.sty", "Latin/c.sty"}), IsEmpty());
  EXPECT_THAT(fat_unsafe_paths({"Pop/a.sty", "POP/b.sty", "POP/c:d.sty", "Rock/x.sty", "Rock/X.STY",
                                "Band. /CON.sty", "Band. /e.sty"}),
              ElementsAre("POP", "POP/c:d.sty", "Rock/X.STY", "Band. ", "Band. /CON.sty"));
  EXPECT_THAT(fat_unsafe_paths({"Jazz\\Stra\xc3\x9f"
                                "e.sty",
                                "Jazz\\STRASSE.sty"}),
              ElementsAre("Jazz\\STRASSE.sty"));
}

TEST(FatNames, NoticeNamesTheFirstOnesAndCountsAll) {
  EXPECT_EQ(fat_notice_text("en", {"a:b.sty", "q?.sty", "CON.sty"}, 2),
            "3 copied names do not fit on a FAT or exFAT stick; copied to such a stick, they "
            "are lost:\na:b.sty\nq?.sty\n\xe2\x80\xa6");
}

}  // namespace
}  // namespace app_logic
