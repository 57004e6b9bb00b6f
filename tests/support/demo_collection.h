// The demo collection: a dozen small style files in nested folders, made by
// the fixture builders, that show every kind of result the scanner gives.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace fixtures {

struct DemoFile {
  std::string relative_path;  // UTF-8, "/" between folders
  std::string shows;          // what the file is there to show
};

// The files of the demo collection, in the order the folder walk yields the
// style files among them (the one file that is not a style comes last).
const std::vector<DemoFile>& demo_files();

// Writes the demo collection into `folder` (created when missing), replacing
// files of the same names and touching nothing else. Every file gets the same
// fixed modification time, so the collection is the same on every build.
void write_demo_collection(const std::filesystem::path& folder);

}  // namespace fixtures
