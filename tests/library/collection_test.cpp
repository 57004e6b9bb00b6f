// The test-collection generator that the benchmarks rely on: the same seed
// gives the same tree whatever the thread count, the style walk finds exactly
// the style files it claims, and the analysis sees its copies, variants and
// damaged files for what they are.
#include "fixtures/collection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "local_style_library/errors.h"
#include "local_style_library/style_analysis.h"
#include "local_style_library/vocabulary.h"
#include "support/links.h"
#include "support/temp_folder.h"

namespace local_style_library {
namespace {

namespace fs = std::filesystem;

// Every entry below `root` by relative path: the bytes of a file, the target
// of a link, "folder" for a folder.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    const std::string relative = entry.path().lexically_relative(root).string();
    if (entry.is_symlink()) {
      out[relative] = "link " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      out[relative] = "folder";
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      out[relative] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return out;
}

TEST(GenerateCollection, SameSeedSameTreeWhateverTheThreads) {
  const fixtures::TempFolder folder("collection_seed");
  fixtures::CollectionOptions options;
  options.style_files = 120;
  options.seed = 42;
  options.threads = 1;
  options.links = fixtures::symbolic_links_supported();
  fixtures::generate_collection(folder / "one", options);
  options.threads = 5;
  fixtures::generate_collection(folder / "five", options);
  options.seed = 43;
  fixtures::generate_collection(folder / "other", options);

  const auto one = snapshot(folder / "one");
  EXPECT_EQ(one, snapshot(folder / "five"));
  EXPECT_NE(one, snapshot(folder / "other"));
  EXPECT_THROW(fixtures::generate_collection(folder / "one", options), std::runtime_error);
}

TEST(GenerateCollection, AnalysisSeesTheMixItWasMadeWith) {
  const fixtures::TempFolder folder("collection_mix");
  fixtures::CollectionOptions options;
  options.style_files = 600;
  options.seed = 9;
  options.links = fixtures::symbolic_links_supported();
  const fixtures::CollectionSummary made = fixtures::generate_collection(folder.path(), options);
  EXPECT_EQ(made.style_files, made.originals + made.exact_copies + made.musical_variants +
                                  made.casm_variants + made.damaged + made.text_files);
  EXPECT_GT(made.exact_copies, 30u);
  EXPECT_GT(made.musical_variants, 30u);
  EXPECT_GT(made.casm_variants, 10u);
  EXPECT_GT(made.damaged, 10u);
  EXPECT_EQ(made.text_files, 1u);
  EXPECT_EQ(made.links > 0, options.links);
  EXPECT_GT(made.other_files, 0u);

  std::size_t walked = 0;
  std::size_t failed = 0;
  std::set<std::string> contents;
  std::map<std::string, std::set<std::string>> files_by_music;
  std::map<std::string, std::set<std::string>> behaviours_by_music;
  StyleFileWalk walk = _iter_style_files(folder.path());
  while (const std::optional<fs::path> path = walk.next()) {
    ++walked;
    try {
      const Record record = analyze_style_file(*path);
      const std::int64_t size = record.int_or(key::SIZE);
      EXPECT_GE(size, 20 * 1024) << *path;
      EXPECT_LE(size, 120 * 1024) << *path;
      contents.insert(std::string(record.text_or(key::SHA256)));
      files_by_music[std::string(record.text_or(key::MUSICAL_SHA256))].insert(
          std::string(record.text_or(key::SHA256)));
      behaviours_by_music[std::string(record.text_or(key::MUSICAL_SHA256))].insert(
          std::string(record.text_or(key::BEHAVIOR_SHA256)));
    } catch (const StyleScanError&) {
      ++failed;
    }
  }
  EXPECT_EQ(walked, made.style_files);
  EXPECT_EQ(failed, made.damaged + made.text_files);
  // Copies add no new content; every variant does.
  EXPECT_EQ(contents.size(), walked - failed - made.exact_copies);
  std::size_t variant_files = 0;
  std::size_t casm_changes = 0;
  for (const auto& [music, files] : files_by_music) {
    variant_files += files.size() - 1;
    casm_changes += behaviours_by_music[music].size() - 1;
  }
  // Variants of one original may share a musical fingerprint with each other.
  EXPECT_EQ(variant_files, made.musical_variants + made.casm_variants);
  EXPECT_EQ(casm_changes, made.casm_variants);
}

}  // namespace
}  // namespace local_style_library
