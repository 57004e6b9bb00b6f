// The clean library on POSIX: set-user-ID, set-group-ID and sticky bits, a
// FIFO in a style's place, and a destination reached through a symbolic link.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/logic/clean_library.h"
#include "clean_library_fixture.h"
#include "local_style_library/json_text.h"
#include "support/deadline.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace app_logic {
namespace {

namespace fs = std::filesystem;
using fixtures::TempFolder;
using local_style_library::Object;
using local_style_library::PathRule;
using local_style_library::Value;

using namespace clean_library_fixture;

// The source gets mode 0744 plus the special bits, and the copy must come out as exactly 0744.
// Strict equality fails the test when a special bit survives and also when an ordinary read, write
// or execute bit is lost.
TEST(CleanLibrary, CopiesNeverCarrySetUserGroupOrStickyBits) {
  TempFolder temp;
  const fs::path root = temp.path() / "Styles";
  const fs::path source = root / "Setuid.sty";
  write(source, "style bytes");
  const fs::perms special = fs::perms::set_uid | fs::perms::set_gid | fs::perms::sticky_bit;
  const fs::perms plain = fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec |
                          fs::perms::group_read | fs::perms::others_read;
  // The bits are set after the contents are written, because a write by an unprivileged process
  // can clear set-user-ID and set-group-ID. Replacing the whole mode also keeps the expected value
  // independent of the umask.
  fs::permissions(source, plain | special, fs::perm_options::replace);
  // An unprivileged owner may be refused some of the bits; what it got is what counts.
  ASSERT_NE(fs::status(source).permissions() & special, fs::perms::none);
  const fs::path destination = temp.path() / "Library";
  run_copy(root, destination, {style(source, status::COMPLETE)}, "complete");

  ASSERT_TRUE(fs::exists(destination / "Setuid.sty"));
  EXPECT_EQ(fs::status(destination / "Setuid.sty").permissions(), plain);
}

// What is copied is what was scanned: a style that changed since the scan,
// or a link that took its place or its folder's, is a copy failure, and
// nothing of it lands in the library.
TEST(CleanLibrary, ACopyIsWhatWasScanned) {
  struct Case {
    const char* name;
    void (*change)(const fs::path& root, const fs::path& outside);
    const char* error;
  };
  const Case cases[] = {
      {"the same size, other bytes",
       [](const fs::path& root, const fs::path&) {
         write(root / "Pop" / "Ballad.sty", "ballad bytez");
       },
       "bestand is veranderd sinds de scan"},
      {"a byte more",
       [](const fs::path& root, const fs::path&) {
         write(root / "Pop" / "Ballad.sty", "ballad bytes!");
       },
       "bestand is veranderd sinds de scan"},
      {"replaced by a link to an equal file outside",
       [](const fs::path& root, const fs::path& outside) {
         fs::rename(root / "Pop" / "Ballad.sty", outside / "Ballad.sty");
         fs::create_symlink(outside / "Ballad.sty", root / "Pop" / "Ballad.sty");
       },
       "geen gewoon bestand"},
      {"its folder replaced by a link to an equal folder outside",
       [](const fs::path& root, const fs::path& outside) {
         fs::rename(root / "Pop", outside / "Pop");
         fs::create_directory_symlink(outside / "Pop", root / "Pop");
       },
       "geen gewoon bestand"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp;
    const fs::path root = temp.path() / "Styles";
    write(root / "Pop" / "Ballad.sty", "ballad bytes");
    const List records = {style(root / "Pop" / "Ballad.sty", status::COMPLETE)};
    fs::create_directories(temp.path() / "Outside");
    c.change(root, temp.path() / "Outside");
    const fs::path destination = temp.path() / "Library";
    const CopyRun run = run_copy(root, destination, records, "complete");
    EXPECT_EQ(run.manifest.int_or(key::COPIED), 0);
    const List& failures = run.manifest.find(key::COPY_FAILURES)->as_list();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].text_or(key::ERROR_MESSAGE), c.error);
    EXPECT_FALSE(fs::exists(destination / "Pop" / "Ballad.sty"));
  }
}

TEST(CleanLibrary, StyleSwappedForAFifoAfterTheScanIsACopyFailureWithoutWaiting) {
  TempFolder temp;
  const fs::path root = temp.path() / "Styles";
  write(root / "Kept.sty", "kept");
  fs::create_directories(root);
  ASSERT_EQ(::mkfifo((root / "Pipe.sty").c_str(), 0644), 0);
  const List records = {style(root / "Pipe.sty", status::COMPLETE),
                        style(root / "Kept.sty", status::LIMITED)};
  const fs::path destination = temp.path() / "Library";
  // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so the
  // deadline turns a hang into a failed test. The lambda returns JSON text, which stays valid
  // after its local run is gone.
  const std::string text = fixtures::run_with_deadline(std::chrono::seconds(20), [&] {
    const CopyRun run = run_copy(root, destination, records, "complete_limited");
    return local_style_library::to_json_text(run.manifest.find(key::COPY_FAILURES) != nullptr
                                                 ? *run.manifest.find(key::COPY_FAILURES)
                                                 : Value());
  });
  // Comparing the whole list as text also pins that the regular file, Kept.sty, adds no failure of
  // its own.
  EXPECT_EQ(text, local_style_library::to_json_text(Value(List{Value(Object{
                      {key::SOURCE, (root / "Pipe.sty").string()},
                      {key::ERROR_MESSAGE, "geen gewoon bestand"},
                  })})));
  EXPECT_EQ(fixtures::read_file(destination / "Kept.sty"), "kept");
  EXPECT_FALSE(fs::exists(destination / "Pipe.sty"));
}

TEST(CleanLibraryDestination, ALinkToAFolderInsideTheSourceCountsAsInside) {
  TempFolder temp;
  const fs::path root = temp.path() / "Styles";
  fs::create_directories(root / "Sub");
  // The path of Link itself lies outside Styles, so a comparison of the given paths alone would
  // accept it. The expected exception requires the link to be resolved to Styles/Sub.
  fs::create_directory_symlink(root / "Sub", temp.path() / "Link");
  EXPECT_THROW(
      plan_clean_library(root, temp.path() / "Link", "limited", "20260301_142530", PathRule::posix),
      DestinationInsideSource);
}

}  // namespace
}  // namespace app_logic
