// The demo collection shows what it says it shows: the walk finds its style
// files, and each analyses to the result it stands for.
#include "fixtures/demo_collection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "local_style_library/style_analysis.h"
#include "local_style_library/vocabulary.h"
#include "support/temp_folder.h"

namespace local_style_library {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;

// The text is UTF-8 with forward slashes, copied byte by byte, so names with é or Ö do not pass
// through the platform's narrow path encoding.
std::string relative_text(const fs::path& path, const fs::path& root) {
  const std::u8string text = path.lexically_relative(root).generic_u8string();
  return std::string(text.begin(), text.end());
}

TEST(DemoCollection, HoldsEveryKindOfResult) {
  const fixtures::TempFolder folder("demo_collection");
  fixtures::write_demo_collection(folder.path());

  // The order counts: the fixture list must already stand in walk order, because the matcher below
  // compares element by element.
  std::vector<std::string> expected_walk;
  for (const fixtures::DemoFile& file : fixtures::demo_files()) {
    if (has_style_extension(file.relative_path)) expected_walk.push_back(file.relative_path);
  }
  std::vector<std::string> walked;
  StyleFileWalk files = _iter_style_files(folder.path());
  std::map<std::string, std::string> outcome;
  std::map<std::string, Record> records;
  while (std::optional<fs::path> path = files.next()) {
    const std::string relative = relative_text(*path, folder.path());
    walked.push_back(relative);
    // A file that cannot be analysed ends only its own turn, and its error text becomes the
    // outcome, as "onvolledig spoor 2" does for Broken Rock. The right side of the assignment runs
    // first, so a throw leaves no empty entry in records.
    try {
      records[relative] = analyze_style_file(*path, folder.path());
      outcome[relative] = std::string(records[relative].text_or(key::QUALITY_STATUS)) + " " +
                          std::string(records[relative].text_or(key::FORMAT));
    } catch (const StyleScanError& error) {
      outcome[relative] = error.what();
    }
  }
  EXPECT_THAT(walked, ElementsAreArray(expected_walk));
  // The fixed number catches files missing from the fixture list itself, which would shorten both
  // sides of the comparison above.
  EXPECT_EQ(walked.size(), 13u);

  const std::map<std::string, std::string> expected = {
      {"Backup/Pop Ballad.sty", "volledig SFF1"},
      {"Jazz/Jazz Club.sty", "beschadigd/onbruikbaar SMF"},
      {"Jazz/Swing Trio.sty", "beperkt SFF1"},
      {"Latin/Café Bossa.sty", "volledig SFF1"},
      {"Latin/Samba Ligera.prs", "beperkt SFF1"},
      {"Latin/Tango/Tango Nuevo.sst", "beperkt SFF1"},
      {"Pop/Pop Ballad Live.sty", "volledig SFF1"},
      {"Pop/Pop Ballad Slow.sty", "volledig SFF1"},
      {"Pop/Pop Ballad.sty", "volledig SFF1"},
      {"Rock/Broken Rock.sty", "onvolledig spoor 2"},
      {"Rock/Hard Rock.STY", "volledig SFF1"},
      {"Rock/Rock Shuffle.bcs", "volledig SFF2"},
      {"Wereld/Ölmühle Polka.sty", "volledig SFF1"},
  };
  EXPECT_EQ(outcome, expected);

  // operator[] adds an empty record for an unknown path, but these paths are known to exist once
  // the outcome map matches.
  const Record& ballad = records["Pop/Pop Ballad.sty"];
  const Record& copy = records["Backup/Pop Ballad.sty"];
  const Record& slow = records["Pop/Pop Ballad Slow.sty"];
  const Record& live = records["Pop/Pop Ballad Live.sty"];
  // The digests form three levels. The backup has the same bytes, the slow version has other bytes
  // but equal behaviour, and the live version shares only the music.
  EXPECT_EQ(copy.text_or(key::SHA256), ballad.text_or(key::SHA256));
  EXPECT_NE(slow.text_or(key::SHA256), ballad.text_or(key::SHA256));
  EXPECT_EQ(slow.text_or(key::BEHAVIOR_SHA256), ballad.text_or(key::BEHAVIOR_SHA256));
  EXPECT_EQ(live.text_or(key::MUSICAL_SHA256), ballad.text_or(key::MUSICAL_SHA256));
  EXPECT_NE(live.text_or(key::BEHAVIOR_SHA256), ballad.text_or(key::BEHAVIOR_SHA256));
  // A fixed time in nanoseconds holds only if the fixture sets the file's modification time
  // instead of leaving the moment of writing.
  EXPECT_EQ(ballad.int_or(key::MTIME_NS), 1788177600000000000);
}

}  // namespace
}  // namespace local_style_library
