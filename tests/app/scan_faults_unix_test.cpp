// The scan job under faults and bad input: files that vanish or lock between
// the walk and their analysis, folders it may not read, a file one byte over
// the size limit, a tree 5,000 folders deep, names that are not UTF-8 and
// link loops. The scan always ends in `done`, a failing file becomes an error
// record, and every text written from the results is valid UTF-8.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "app/logic/fixed_texts.h"
#include "app/logic/report.h"
#include "app/logic/scan_job.h"
#include "fixtures/collection.h"
#include "fixtures/style_builder.h"
#include "fixtures/valid_utf8.h"
#include "local_style_library/json_text.h"
#include "local_style_library/style_index.h"
#include "support/deadline.h"
#include "support/deep_tree.h"
#include "support/descriptors.h"
#include "support/files.h"
#include "support/temp_folder.h"
#include "support/unprivileged.h"

namespace app_logic {
namespace {

namespace fs = std::filesystem;
using local_style_library::LineEnd;
using local_style_library::Value;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A realistic style whose content depends on `seed`.
fixtures::Bytes style_bytes(int seed) {
  fixtures::CollectionStyle style;
  style.music_seed = static_cast<std::uint64_t>(seed);
  style.target_bytes = 24 * 1024;
  return fixtures::make_collection_style(style);
}

std::string relative_text(const std::string& path, const fs::path& root) {
  const std::string prefix = root.string() + "/";
  return path.rfind(prefix, 0) == 0 ? path.substr(prefix.size()) : path;
}

// One line per record of the `done` message, "style REL" or "error REL: MESSAGE",
// then "found N failed N"; or "fatal: MESSAGE" / "no done message". With
// `after_walk`, the library's walk keeps its files to itself until it is
// complete, so that no analysis starts early, and after_walk() runs between
// the walk and the analysis of the first file.
std::string scan_text(const fs::path& root, unsigned jobs,
                      const std::function<void()>& after_walk = {}) {
  std::string text;
  bool ended = false;
  ScanSteps steps = library_scan_steps();
  if (after_walk) {
    steps.walk = [walk = steps.walk, &after_walk](const fs::path& folder, const WalkFound&) {
      std::vector<fs::path> files = walk(folder, [](const fs::path&, std::size_t) { return true; });
      after_walk();
      return files;
    };
  }
  run_scan(
      root,
      [&](WorkerMessage message) {
        if (const auto* fatal = std::get_if<FatalMessage>(&message)) {
          text += "fatal: " + fatal->message + "\n";
          ended = true;
        }
        if (const auto* done = std::get_if<DoneMessage>(&message)) {
          for (const Record& record : done->records) {
            const std::string path = relative_text(std::string(record.text_or(key::PATH)), root);
            if (record.text_or(key::RECORD_TYPE) == "error") {
              text +=
                  "error " + path + ": " + std::string(record.text_or(key::ERROR_MESSAGE)) + "\n";
            } else {
              text += "style " + path + "\n";
            }
          }
          text += "found " + std::to_string(done->summary.int_or(key::FOUND)) + " failed " +
                  std::to_string(done->summary.int_or(key::FAILED)) + "\n";
          ended = true;
        }
      },
      jobs, steps);
  return ended ? text : "no done message\n";
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    out.push_back(text.substr(start, end - start));
  }
  return out;
}

// Lets the unprivileged user create, remove and list in `folder`.
void open_to_everyone(const fs::path& folder) { fs::permissions(folder, fs::perms::all); }

TEST(ScanFaults, FilesThatVanishOrLockAfterTheWalkBecomeErrorRecords) {
  if (const std::string& why = fixtures::unprivileged_user_refusal(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  for (const unsigned jobs : {1u, 4u}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    const fixtures::TempFolder root("scan_vanish");
    open_to_everyone(root.path());
    for (int i = 0; i < 12; ++i) {
      fixtures::write_file(root / ("Style " + std::to_string(10 + i) + ".sty"), style_bytes(i));
    }
    const fs::path locked = root / "Style 13.sty";
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(locked.c_str(), fixtures::UNPRIVILEGED_ID, 0), 0);
    }
    const std::string text = fixtures::run_unprivileged([&] {
      return scan_text(root.path(), jobs, [&] {
        fs::remove(root / "Style 11.sty");
        fs::permissions(locked, fs::perms::none);
        fs::remove(root / "Style 21.sty");  // the last one
      });
    });
    const std::vector<std::string> got = lines(text);
    ASSERT_EQ(got.size(), 13u) << text;
    EXPECT_EQ(got[0], "style Style 10.sty");
    EXPECT_EQ(got[8], "style Style 20.sty");
    EXPECT_THAT(got[9], HasSubstr("error Style 11.sty: "));
    EXPECT_THAT(got[9], HasSubstr("No such file or directory"));
    EXPECT_THAT(got[10], HasSubstr("error Style 13.sty: "));
    EXPECT_THAT(got[10], HasSubstr("Permission denied"));
    EXPECT_THAT(got[11], HasSubstr("error Style 21.sty: "));
    EXPECT_EQ(got[12], "found 12 failed 3");
  }
}

// FIFOs, in the tree from the start or in a style's place after the walk,
// become error records "geen gewoon bestand"; the scan never waits on one.
TEST(ScanFaults, FifosBecomeErrorRecordsAndNeverHoldUpTheScan) {
  for (const unsigned jobs : {1u, 4u}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    const fixtures::TempFolder root("scan_fifo");
    fixtures::write_file(root / "A.sty", style_bytes(1));
    fixtures::write_file(root / "B.sty", style_bytes(2));
    ASSERT_EQ(::mkfifo((root / "Pipe.sty").c_str(), 0644), 0);
    const std::string text = fixtures::run_with_deadline(std::chrono::seconds(20), [&] {
      return scan_text(root.path(), jobs, [&] {
        fs::remove(root / "B.sty");
        ::mkfifo((root / "B.sty").c_str(), 0644);
      });
    });
    EXPECT_EQ(text,
              "style A.sty\n"
              "error B.sty: geen gewoon bestand\n"
              "error Pipe.sty: geen gewoon bestand\n"
              "found 3 failed 2\n");
  }
}

// With file descriptors running out anywhere in the scan (the walk, an
// analysis thread, a file's open), the scan ends in `fatal`; it never rates
// good styles as damaged files because the process could not open them.
TEST(ScanFaults, RunningOutOfFileDescriptorsEndsTheScanInFatal) {
#ifdef PELMORA_SANITIZED
  GTEST_SKIP() << "the sanitizer runtime's own checks need free file descriptors";
#endif
  const fixtures::TempFolder root("scan_no_descriptors");
  for (int i = 0; i < 30; ++i) {
    fixtures::write_file(
        root / ("Sub " + std::to_string(i % 3)) / ("S" + std::to_string(i) + ".sty"),
        style_bytes(i));
  }
  for (const unsigned jobs : {1u, 4u}) {
    for (int spare = 0; spare <= 12; ++spare) {
      SCOPED_TRACE("jobs " + std::to_string(jobs) + ", spare " + std::to_string(spare));
      const std::string text = fixtures::run_with_deadline(std::chrono::seconds(20), [&] {
        fixtures::limit_descriptors(spare);
        return scan_text(root.path(), jobs);
      });
      const bool fatal = text.starts_with("fatal: ") && lines(text).size() == 1;
      EXPECT_TRUE(fatal || text.ends_with("found 30 failed 0\n")) << text;
    }
  }
}

// Also when the threads meet it while the walk goes on: the walk is still
// counted first, as on one thread.
TEST(ScanFaults, MemoryRunningOutDuringAnAnalysisEndsTheScanInFatal) {
  ScanSteps steps;
  steps.walk = [](const fs::path&, const WalkFound& found) {
    std::vector<fs::path> files;
    for (int i = 0; i < 100; ++i) {
      files.push_back("/r/f" + std::to_string(10 + i) + ".sty");
      if (i == 50) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (!found(files.back(), files.size())) break;
    }
    return files;
  };
  steps.analyze = [](const fs::path& file, const fs::path&) -> Record {
    if (file.filename() == "f35.sty") throw std::bad_alloc();
    return Value(
        local_style_library::Object{{"path", file.string()}, {"quality_status", "volledig"}});
  };
  for (const unsigned jobs : {1u, 4u}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    std::vector<std::string> kinds;
    run_scan(
        "/r",
        [&](WorkerMessage message) {
          if (std::holds_alternative<CountMessage>(message)) kinds.push_back("count");
          if (std::holds_alternative<FatalMessage>(message)) kinds.push_back("fatal");
          if (std::holds_alternative<DoneMessage>(message)) kinds.push_back("done");
        },
        jobs, steps);
    EXPECT_THAT(kinds, ElementsAre("count", "fatal"));
  }
}

TEST(ScanFaults, FolderWithoutReadPermissionIsSkippedWithItsSiblingsScanned) {
  if (const std::string& why = fixtures::unprivileged_user_refusal(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const fixtures::TempFolder root("scan_locked_folder");
  fixtures::write_file(root / "A/one.sty", style_bytes(1));
  fixtures::write_file(root / "B/two.sty", style_bytes(2));
  fixtures::write_file(root / "B/C/three.sty", style_bytes(3));
  fixtures::write_file(root / "D/four.sty", style_bytes(4));
  fs::permissions(root / "B", fs::perms::owner_all);  // nobody may list or enter it
  const std::string text = fixtures::run_unprivileged([&] { return scan_text(root.path(), 0); });
  EXPECT_THAT(lines(text), ElementsAre("style A/one.sty", "style D/four.sty", "found 2 failed 0"));
}

TEST(ScanFaults, FileOneByteOverTheLimitIsRefusedWithoutARead) {
  if (const std::string& why = fixtures::unprivileged_user_refusal(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const fixtures::TempFolder root("scan_limit");
  open_to_everyone(root.path());
  const auto sparse = [&](const char* name, std::uintmax_t size, fs::perms perms) {
    { std::ofstream(root / name, std::ios::binary); }
    fs::resize_file(root / name, size);
    fs::permissions(root / name, perms);
  };
  // The unprivileged user may not read "over.sty": had it been opened, the
  // error would be a permission error, not the size limit.
  sparse("over.sty", 67108865, fs::perms::owner_write);
  sparse("limit.sty", 67108864, fs::perms::owner_read | fs::perms::others_read);
  fixtures::write_file(root / "style.sty", style_bytes(5));
  const std::string text = fixtures::run_unprivileged([&] { return scan_text(root.path(), 0); });
  EXPECT_THAT(
      lines(text),
      ElementsAre("style style.sty", "error limit.sty: geen geldig Yamaha/MIDI-stylebestand",
                  "error over.sty: bestand is groter dan de veilige scanlimiet",
                  "found 3 failed 2"));
}

TEST(ScanFaults, TreeFiveThousandFoldersDeepEndsInDone) {
  const fixtures::TempFolder root("scan_deep", fixtures::memory_folder_base());
  fixtures::write_file(root / "top.sty", style_bytes(1));
  fixtures::write_file(root / "z/after.sty", style_bytes(2));
  const fixtures::DeepTree tree(root.path(), 5000, style_bytes(3));
  ASSERT_TRUE(tree.made());
  const std::vector<std::string> got = lines(scan_text(root.path(), 0));
  // The deepest file's path (10,000 bytes) is longer than the system opens in
  // one call: it is read a piece of its path at a time, and rated like any other.
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], "style top.sty");
  EXPECT_THAT(got[1], testing::StartsWith("style d/d/d/"));
  EXPECT_THAT(got[1], testing::EndsWith("/d/deep.sty"));
  EXPECT_EQ(got[2], "style z/after.sty");
  EXPECT_EQ(got[3], "found 3 failed 0");
}

TEST(ScanFaults, LinkLoopsAreNotFollowed) {
  const fixtures::TempFolder root("scan_loops");
  fixtures::write_file(root / "a.sty", style_bytes(1));
  fixtures::write_file(root / "sub/b.sty", style_bytes(2));
  fs::create_directory_symlink(".", root / "self");
  fs::create_directory_symlink("..", root / "sub/up");
  fs::create_directory_symlink(root.path(), root / "sub/root");
  fs::create_symlink("y.sty", root / "x.sty");
  fs::create_symlink("x.sty", root / "y.sty");
  EXPECT_THAT(lines(scan_text(root.path(), 0)),
              ElementsAre("style a.sty", "style sub/b.sty", "found 2 failed 0"));
}

TEST(ScanFaults, NamesThatAreNotUtf8KeepEveryOutputValidUtf8) {
  const fixtures::TempFolder root("scan_bytes");
  // Latin-1 bytes, a lone continuation byte and a cut-off sequence.
  const std::string names[] = {"Caf\xE9 Swing.sty", "Rock \x80.sty", "Pop \xE2\x82.sty"};
  for (std::size_t i = 0; i < std::size(names); ++i) {
    fixtures::write_file(root / names[i], style_bytes(static_cast<int>(i) + 1));
  }
  fixtures::write_file(root / "Kapot \xFF.sty", fixtures::text_bytes("no style at all, sorry"));

  List records;
  Record summary;
  run_scan(root.path(), [&](WorkerMessage message) {
    if (auto* done = std::get_if<DoneMessage>(&message)) {
      records = std::move(done->records);
      summary = std::move(done->summary);
    }
  });
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(summary.int_or(key::READABLE), 3);
  EXPECT_EQ(summary.int_or(key::FAILED), 1);

  const List rows = report_rows(records, "nl");
  const std::string json = json_report_text(rows, summary, root.path().string(),
                                            "2026-08-31T12:00:00+00:00", LineEnd::lf);
  const std::string csv = csv_report_text(rows);
  EXPECT_TRUE(fixtures::valid_utf8(json));
  EXPECT_TRUE(fixtures::valid_utf8(csv));
  EXPECT_THAT(json, HasSubstr("Caf\xEF\xBF\xBD Swing.sty"));  // the byte became U+FFFD
  EXPECT_THAT(csv, HasSubstr("Caf\xEF\xBF\xBD Swing.sty"));

  const fs::path index = root / "index" / "styles.json";
  const Record result = local_style_library::scan_folder(root.path(), index);
  EXPECT_EQ(result.int_or(key::INDEXED), 3);
  const std::string index_text = fixtures::read_file(index);
  EXPECT_TRUE(fixtures::valid_utf8(index_text));
  EXPECT_EQ(local_style_library::load_index(index).find(key::STYLES)->as_list().size(), 3u);
}

}  // namespace
}  // namespace app_logic
