// The analysis of one file: size limits checked before any read, the file
// facts and their key order, resolved paths, and errors passed unchanged.
#include "local_style_library/style_analysis.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/style_builder.h"
#include "local_style_library/json_text.h"
#include "local_style_library/vocabulary.h"
#include "style_analysis_fixture.h"
#include "support/file_times.h"
#include "support/links.h"
#include "support/temp_folder.h"

namespace local_style_library {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using ::testing::ThrowsMessage;

using namespace style_analysis_fixture;

// Runs real files through analyze_style_file and checks the record that comes back, key by key. A
// test writes its input into a temporary folder of its own; SMALLEST serves where only the path
// and the file facts matter, and a complete or deliberately broken style where the parse result
// decides. Failures are compared as text, through outcome() or the exception's own message. No
// files are shared between tests, but the working directory belongs to the whole process, so the
// relative path test puts it back.
TEST(AnalyzeStyleFile, ReadsAndParsesFilesAtBothLimits) {
  const fixtures::TempFolder folder("analysis_bounds");
  const fs::path smallest = folder / "smallest.sty";
  fixtures::write_file(smallest, SMALLEST);
  const Record small = analyze_style_file(smallest);
  // 4 bytes of tag, 4 of length and 6 of header data make 14, the lowest size accepted.
  EXPECT_EQ(small.int_or(key::SIZE), 14);
  EXPECT_EQ(small.text_or(key::SHA256), SMALLEST_SHA256);
  EXPECT_EQ(small.text_or(key::FORMAT), "SMF");
  // A bare header without tracks still gives a record: poor content lowers the quality status and
  // raises no error.
  EXPECT_EQ(small.text_or(key::QUALITY_STATUS), status::DAMAGED);

  // Trailing zeros after the CASM chunk leave the style complete.
  const fs::path largest = folder / "largest.sty";
  fixtures::write_file(largest, fixtures::complete_style());
  // Must follow the write: resizing keeps the style's bytes and fills the rest with zeros, up to
  // exactly the limit.
  fs::resize_file(largest, MAX_STYLE_BYTES);
  const Record large = analyze_style_file(largest);
  // 64 * 1024 * 1024, written out so that a changed MAX_STYLE_BYTES fails here.
  EXPECT_EQ(large.int_or(key::SIZE), 67108864);
  EXPECT_EQ(large.text_or(key::QUALITY_STATUS), status::COMPLETE);
}

TEST(AnalyzeStyleFile, HoldsTheFileFactsThenTheParseResult) {
  const fixtures::TempFolder folder("analysis_keys");
  const fs::path path = folder / "Pop Ballad.sty";
  fixtures::write_file(path, SMALLEST);
  const Record record = analyze_style_file(path);
  EXPECT_THAT(record.as_object().keys(), ElementsAreArray(STYLE_RECORD_KEYS));
  EXPECT_EQ(record.text_or(key::ID), std::string("local:") + SMALLEST_SHA256);
  EXPECT_EQ(record.text_or(key::SOURCE), "local_yamaha_library");
  EXPECT_EQ(record.text_or(key::SOURCE_LABEL), "Mijn Yamaha");
  EXPECT_EQ(record.int_or(key::TICKS_PER_QUARTER), 96);
  EXPECT_FALSE(record.contains(key::RECORD_TYPE));
  EXPECT_FALSE(record.contains(key::ERROR_MESSAGE));
}

TEST(AnalyzeStyleFile, NamesTheFileWithAndWithoutItsExtension) {
  const fixtures::TempFolder folder("analysis_names");
  struct Case {
    const char* filename;
    const char* name;
  };
  // Only the part from the last dot is dropped, so "My.Style.sty" keeps its first dot. A leading
  // dot starts no extension: ".sty" stays whole.
  const Case cases[] = {
      {"My.Style.sty", "My.Style"},     {"Pop Ballad.STY", "Pop Ballad"},
      {"Café Bossa.prs", "Café Bossa"}, {".sty", ".sty"},
      {"no extension", "no extension"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filename);
    // The literals are UTF-8. Going through char8_t makes the path read them as such; plain char
    // would be taken in the platform's own narrow encoding and could spoil "Café".
    const fs::path path =
        folder / fs::path(std::u8string(reinterpret_cast<const char8_t*>(c.filename)));
    fixtures::write_file(path, SMALLEST);
    const Record record = analyze_style_file(path);
    EXPECT_EQ(record.text_or(key::FILENAME), c.filename);
    EXPECT_EQ(record.text_or(key::NAME), c.name);
  }
}

TEST(AnalyzeStyleFile, MakesARelativePathAbsolute) {
  const fixtures::TempFolder folder("analysis_relative");
  // Records hold resolved paths, so the expected ones must start from a resolved base too, in case
  // the temporary folder lies behind a link.
  const fs::path base = fs::canonical(folder.path());
  fixtures::write_file(base / "a/x.sty", SMALLEST);
  const fs::path before = fs::current_path();
  fs::current_path(base);
  const Record record = analyze_style_file("a/x.sty");
  // The scan root "." stands for the working directory, and "a/../a" must collapse to "a".
  const Record bare = analyze_style_file("a/../a/x.sty", fs::path("."));
  // Restored before the checks, since later tests in this process would otherwise start from this
  // folder.
  fs::current_path(before);
  EXPECT_EQ(record.text_or(key::PATH), text(base / "a" / "x.sty"));
  // Without a scan root the file's own folder takes its place, here base/a.
  EXPECT_EQ(record.text_or(key::SCAN_ROOT), text(base / "a"));
  EXPECT_EQ(bare.text_or(key::SCAN_ROOT), text(base));
}

// The walked files of roots given in several forms (relative with dot and
// dot-dot components, with a trailing separator, through a link to the
// folder): the records with the root resolved once are those of the
// analysis that resolves each file, and a file outside the walk's root is
// resolved as it is.
TEST(AnalyzeStyleFile, RootResolvedOnceGivesTheRecordsOfEachResolved) {
  const fixtures::TempFolder folder("analysis_resolved_root");
  const fs::path base = fs::canonical(folder.path());
  fixtures::write_file(base / "lib" / "a.sty", SMALLEST);
  fixtures::write_file(base / "lib" / "sub" / "\u00c9t\u00e9.prs", SMALLEST);
  fixtures::write_file(base / "elsewhere.sty", SMALLEST);
  std::vector<fs::path> roots = {base / "lib", base / "lib" / "", base / "lib" / "sub" / "..",
                                 "lib", "./lib/"};
  if (fixtures::symbolic_links_supported()) {
    fs::create_directory_symlink(base / "lib", base / "link");
    roots.push_back(base / "link");
  }
  const fs::path before = fs::current_path();
  fs::current_path(base);
  for (const fs::path& root : roots) {
    SCOPED_TRACE(root.string());
    const ResolvedScanRoot resolved = resolve_scan_root(root);
    StyleFileWalk walk = _iter_style_files(root);
    int files = 0;
    while (std::optional<fs::path> file = walk.next()) {
      ++files;
      EXPECT_EQ(to_json_text(analyze_style_file(*file, resolved)),
                to_json_text(analyze_style_file(*file, root)));
    }
    EXPECT_EQ(files, 2);
    EXPECT_EQ(to_json_text(analyze_style_file(base / "elsewhere.sty", resolved)),
              to_json_text(analyze_style_file(base / "elsewhere.sty", root)));
  }
  fs::current_path(before);
}

TEST(AnalyzeStyleFile, ByteIdenticalFilesShareIdAndDigestOnly) {
  const fixtures::TempFolder folder("analysis_identical");
  fixtures::write_file(folder / "one/a.sty", fixtures::complete_style());
  fixtures::write_file(folder / "two/b.sty", fixtures::complete_style());
  const Record a = analyze_style_file(folder / "one/a.sty");
  const Record b = analyze_style_file(folder / "two/b.sty");
  EXPECT_EQ(a.text_or(key::ID), b.text_or(key::ID));
  EXPECT_EQ(a.text_or(key::SHA256), b.text_or(key::SHA256));
  // The id is built from the content digest alone, so it cannot tell two copies apart; the path
  // does.
  EXPECT_EQ(a.text_or(key::ID), "local:" + std::string(a.text_or(key::SHA256)));
  EXPECT_NE(a.text_or(key::PATH), b.text_or(key::PATH));
}

TEST(AnalyzeStyleFile, TakesTheModificationTimeInNanoseconds) {
  const fixtures::TempFolder folder("analysis_mtime");
  const fs::path path = folder / "x.sty";
  fixtures::write_file(path, SMALLEST);
  // To the nanosecond where the platform keeps that much (Windows: 100 ns).
  const std::int64_t when = 1700000000123456789;
  fixtures::set_modification_time(path, when);
  // Rounded down to the platform's step: with 100 ns the remainder is 89 and ...456789 becomes
  // ...456700; with 1 ns nothing is lost.
  EXPECT_EQ(analyze_style_file(path).int_or(key::MTIME_NS),
            when - when % fixtures::file_time_step_ns());
}

TEST(AnalyzeStyleFile, PassesFailuresThroughUnchanged) {
  const fixtures::TempFolder folder("analysis_failures");
  // A folder with a style's name: it exists, so the refusal is a StyleScanError, whereas the
  // missing file gives a filesystem_error.
  fs::create_directories(folder / "folder.sty");
  // The header promises one track but none is added, so parsing fails at track 1.
  fixtures::write_file(folder / "no_track.sty",
                       fixtures::StyleBuilder().declared_tracks(1).build());
  EXPECT_EQ(outcome(folder / "missing.sty"), "file system: No such file or directory");
  EXPECT_EQ(outcome(folder / "folder.sty"), "rejected: geen gewoon bestand");
  // Matches the whole message, so a path or prefix added on the way out would fail.
  EXPECT_THAT([&] { analyze_style_file(folder / "no_track.sty"); },
              ThrowsMessage<StyleScanError>(::testing::StrEq("MTrk ontbreekt bij spoor 1")));
}

}  // namespace
}  // namespace local_style_library
