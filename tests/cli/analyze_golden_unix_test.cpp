// pelmora-scan analyze on POSIX: the JSON output of one fixed file at a fixed
// path, byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/style_builder.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;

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

  fixtures::expect_golden(result.out, "analyze_expected.json");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

}  // namespace
