// pelmora-scan as a process: analyze's JSON output byte for byte, its errors
// and exit statuses, usage errors, help and version.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/style_builder.h"
#include "local_style_library/json_text.h"
#include "local_style_library/vocabulary.h"
#include "support/files.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace {

namespace key = local_style_library::key;
namespace status = local_style_library::status;

namespace fs = std::filesystem;
namespace lsl = local_style_library;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::StartsWith;

fixtures::ProcessResult scan(const std::vector<std::string>& args) {
  return fixtures::run_process(PELMORA_SCAN_BINARY, args);
}

// Three tracks in 3/4 at 100 BPM with four section markers (one of them
// without section meaning), piano and bass, three notes and a CASM chunk.
fixtures::Bytes golden_style() {
  fixtures::TrackBuilder setup;
  setup.track_name(0, "Golden")
      .time_signature(0, 3, 2)
      .tempo(0, 600000)
      .control(0, 8, 0, 0)
      .program(0, 8, 0)
      .end_of_track();
  fixtures::TrackBuilder music;
  music.marker(0, "Intro A")
      .note_on(0, 8, 60, 100)
      .note_off(96, 8, 60)
      .marker(192, "Main A")
      .note_on(0, 8, 64, 90)
      .control(0, 8, 7, 100)
      .note_on(288, 8, 64, 0)
      .marker(0, "Fill In AA")
      .marker(0, "Verse")
      .marker(288, "Ending A")
      .pitch_bend(0, 8, 0, 64)
      .end_of_track(288);
  fixtures::TrackBuilder bass;
  bass.program(0, 1, 33)
      .note_on(0, 1, 36, 80)
      .pressure(0, 1, 50)
      .note_off(144, 1, 36)
      .end_of_track();
  return fixtures::StyleBuilder()
      .division(96)
      .track(setup)
      .track(music)
      .track(bass)
      .casm(fixtures::casm_body(16))
      .build();
}

// Holds an exclusive lock on a file beside the golden folder, so that test
// runs of several build trees on one machine take turns with the fixed path.
class GoldenLock {
 public:
  GoldenLock() : descriptor_(::open("/tmp/pelmora_analyze_golden.lock", O_RDWR | O_CREAT, 0666)) {
    if (descriptor_ >= 0) ::flock(descriptor_, LOCK_EX);
  }
  GoldenLock(const GoldenLock&) = delete;
  GoldenLock& operator=(const GoldenLock&) = delete;
  ~GoldenLock() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }

 private:
  int descriptor_;
};

TEST(AnalyzeCommand, PrintsTheExpectedRecordByteForByte) {
  const GoldenLock lock;
  const fs::path folder = "/tmp/pelmora_analyze_golden";
  const fs::path file = folder / fs::path(u8"Café Bossa Groove.sty");
  fs::remove_all(folder);
  fixtures::write_file(file, golden_style());
  // 2026-08-31 12:34:56.789012345 UTC
  const std::chrono::sys_time<std::chrono::nanoseconds> when{
      std::chrono::nanoseconds(1788179696789012345)};
  fs::last_write_time(file, std::chrono::file_clock::from_sys(when));

  const fixtures::ProcessResult result = scan({"analyze", file.string(), "--scan-root", "/tmp"});
  fs::remove_all(folder);

  EXPECT_EQ(result.out, fixtures::read_file(PELMORA_TEST_DATA_DIR "/analyze_expected.json"));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

TEST(AnalyzeCommand, GivesEveryFileAnElementInOrder) {
  const fixtures::TempFolder folder("cli_analyze");
  fixtures::write_file(folder / "one.sty", fixtures::complete_style());
  fixtures::write_file(folder / "tiny.sty", fixtures::text_bytes("MThd"));
  fixtures::write_file(folder / "sub/two.prs", fixtures::limited_style());
  const std::string missing = (folder / "missing.sty").string();
  const fixtures::ProcessResult result =
      scan({"analyze", (folder / "one.sty").string(), missing, (folder / "tiny.sty").string(),
            "--scan-root", folder.path().string(), (folder / "sub/two.prs").string()});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "");
  const lsl::Value output = lsl::parse_json(result.out);
  ASSERT_TRUE(output.is_list());
  const lsl::List& elements = output.as_list();
  ASSERT_EQ(elements.size(), 4u);
  EXPECT_EQ(elements[0].text_or(key::QUALITY_STATUS), status::COMPLETE);
  EXPECT_EQ(elements[0].text_or(key::SCAN_ROOT), fs::canonical(folder.path()).string());
  EXPECT_EQ(elements[1].as_object().keys(), (std::vector<std::string_view>{"path", "error"}));
  EXPECT_EQ(elements[1].text_or(key::PATH), missing);
  EXPECT_THAT(std::string(elements[1].text_or(key::ERROR_MESSAGE)),
              HasSubstr("No such file or directory"));
  EXPECT_EQ(elements[2].text_or(key::PATH), (folder / "tiny.sty").string());
  EXPECT_EQ(elements[2].text_or(key::ERROR_MESSAGE), "bestand is te klein");
  EXPECT_EQ(elements[3].text_or(key::QUALITY_STATUS), status::LIMITED);
  EXPECT_EQ(elements[3].text_or(key::SCAN_ROOT), fs::canonical(folder.path()).string());
  EXPECT_EQ(result.out.back(), '\n');
}

TEST(AnalyzeCommand, ExitsWithZeroWhenEveryFileWasAnalysed) {
  const fixtures::TempFolder folder("cli_analyze_ok");
  fixtures::write_file(folder / "-dash.sty", fixtures::complete_style());
  const fixtures::ProcessResult result =
      fixtures::run_process(PELMORA_SCAN_BINARY, {"analyze", "--", "-dash.sty"}, folder.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  const lsl::Value output = lsl::parse_json(result.out);
  ASSERT_TRUE(output.is_list());
  ASSERT_EQ(output.as_list().size(), 1u);
  EXPECT_EQ(output.as_list()[0].text_or(key::FILENAME), "-dash.sty");
  // Without a scan root, each file's own folder.
  EXPECT_EQ(output.as_list()[0].text_or(key::SCAN_ROOT), fs::canonical(folder.path()).string());
}

TEST(AnalyzeCommand, RejectsUsageErrorsWithStatusTwo) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {"no command", {}, "pelmora-scan: missing command\n"},
      {"unknown command", {"analyse", "x.sty"}, "pelmora-scan: unknown command 'analyse'\n"},
      {"unknown program option", {"--verbose"}, "pelmora-scan: unknown option '--verbose'\n"},
      {"no file", {"analyze"}, "pelmora-scan analyze: missing FILE\n"},
      {"only a scan root",
       {"analyze", "--scan-root", "/tmp"},
       "pelmora-scan analyze: missing FILE\n"},
      {"scan root without folder",
       {"analyze", "x.sty", "--scan-root"},
       "pelmora-scan analyze: --scan-root needs a folder\n"},
      {"scan root twice",
       {"analyze", "x.sty", "--scan-root", "/a", "--scan-root=/b"},
       "pelmora-scan analyze: --scan-root given more than once\n"},
      {"unknown option", {"analyze", "-x", "x.sty"}, "pelmora-scan analyze: unknown option '-x'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fixtures::ProcessResult result = scan(c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_THAT(result.err, StartsWith(c.message));
    EXPECT_THAT(result.err, HasSubstr("--help"));
  }
}

TEST(AnalyzeCommand, AnswersHelpAndVersionOnStandardOutput) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* starts_with;
    const char* holds;
  };
  const Case cases[] = {
      {"program help", {"--help"}, "Usage: pelmora-scan COMMAND", "pelmora-scan analyze FILE..."},
      {"short program help", {"-h"}, "Usage: pelmora-scan COMMAND", "pelmora-scan scan"},
      {"analyze help",
       {"analyze", "--help"},
       "Usage: pelmora-scan analyze FILE... [--scan-root DIR]",
       "Exit status: 0 when every file was analysed, 1 when any failed, 2 for a"},
      {"analyze help among files", {"analyze", "x.sty", "-h"}, "Usage: pelmora-scan analyze", ""},
      {"version", {"--version"}, "pelmora-scan v0.1.5 — 20260831\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fixtures::ProcessResult result = scan(c.args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_THAT(result.out, AllOf(StartsWith(c.starts_with), HasSubstr(c.holds)));
  }
  EXPECT_EQ(scan({"--version"}).out, "pelmora-scan v0.1.5 — 20260831\n");
}

}  // namespace
