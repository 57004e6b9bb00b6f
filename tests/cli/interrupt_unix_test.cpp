// Ctrl+C and SIGTERM leave nothing half-done: a clean library stopped part way
// has its manifest with "stopped": true and no partial copy (exit status 130
// or 143), and a report whose write is stopped leaves the earlier report
// whole and no temporary file. The signal is sent while the child is held
// with SIGSTOP at the moment the work is under way, so that it always lands
// there.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "app/logic/fixed_texts.h"
#include "fixtures/style_builder.h"
#include "local_style_library/json_text.h"
#include "support/files.h"
#include "support/redirect_unix.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
namespace key = app_logic::key;
using ::testing::HasSubstr;

// The smallest style, no tracks, with bytes of its own after it: quick to scan.
void write_small_styles(const fs::path& folder, int count) {
  for (int n = 0; n < count; ++n) {
    const std::string bytes = std::string("MThd\0\0\0\6\0\0\0\0\0\x60", 14) + std::to_string(n);
    fixtures::write_file(folder / ("Style " + std::to_string(n) + ".sty"),
                         fixtures::text_bytes(bytes));
  }
}

// Holds the child with SIGSTOP as soon as `under_way` holds, sends `signal`,
// lets it go on; false when the child ended before the work was seen.
bool interrupt_when(const fixtures::StartedProcess& child, const std::function<bool()>& under_way,
                    int signal) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < give_up) {
    if (under_way()) {
      ::kill(child.pid, SIGSTOP);
      ::kill(child.pid, signal);
      ::kill(child.pid, SIGCONT);
      return true;
    }
    int status = 0;
    if (::waitpid(child.pid, &status, WNOHANG) == child.pid) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return false;
}

bool holds_a_name_with(const fs::path& folder, std::string_view part) {
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error))
    if (it->path().filename().string().find(part) != std::string::npos) return true;
  return false;
}

// Complete styles, each with bytes of its own after it: all copied.
void write_complete_styles(const fs::path& folder, int count) {
  const fixtures::Bytes style = fixtures::complete_style();
  for (int n = 0; n < count; ++n) {
    fixtures::Bytes bytes = style;
    for (const char c : std::to_string(n)) bytes.push_back(static_cast<std::uint8_t>(c));
    fixtures::write_file(folder / ("Style " + std::to_string(n) + ".sty"), bytes);
  }
}

TEST(Interrupts, CleanStopsWithAManifestOfWhatWasDone) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
    const fixtures::TempFolder temp("cli_interrupt", fixtures::memory_folder_base());
    write_complete_styles(temp / "Styles", 3000);
    fs::create_directories(temp / "Libraries");
    const fixtures::StartedProcess child = fixtures::start_process(
        PELMORA_SCAN_BINARY,
        {"clean", (temp / "Styles").string(), (temp / "Libraries").string(), "--language", "en"},
        temp.path());
    // Under way: the library folder holds its first copies.
    const bool sent = interrupt_when(
        child, [&] { return holds_a_name_with(temp / "Libraries", "Style 1"); }, signal);
    const fixtures::ProcessResult result = fixtures::wait_process(child);
    ASSERT_TRUE(sent) << result.err;
    EXPECT_EQ(result.status, 128 + signal) << result.err;
    EXPECT_THAT(result.out, HasSubstr("Clean library stopped: "));
    const fs::path library = fs::directory_iterator(temp / "Libraries")->path();
    const local_style_library::Value manifest = local_style_library::parse_json(
        fixtures::read_file(library / "Pelmora_Clean_Library_Manifest.json"));
    EXPECT_TRUE(manifest.find(key::STOPPED) != nullptr);
    EXPECT_LT(manifest.int_or(key::COPIED), 3000);
    EXPECT_FALSE(holds_a_name_with(library, ".part"));
  }
}

TEST(Interrupts, AStoppedReportWriteLeavesTheEarlierReportWhole) {
  const fixtures::TempFolder temp("cli_interrupt", fixtures::memory_folder_base());
  // One group of musical variants: each row lists all others, a report of
  // some 30 MB that takes a while to write.
  write_small_styles(temp / "Styles", 700);
  const fs::path report = temp / "report.json";
  fixtures::write_file(report, fixtures::text_bytes("the earlier report\n"));
  fs::permissions(report, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const fixtures::StartedProcess child = fixtures::start_process(
      PELMORA_SCAN_BINARY, {"scan", (temp / "Styles").string(), "--json", report.string()},
      temp.path());
  const bool sent = interrupt_when(
      child, [&] { return holds_a_name_with(temp.path(), "report.json.tmp-"); }, SIGINT);
  const fixtures::ProcessResult result = fixtures::wait_process(child);
  ASSERT_TRUE(sent) << result.err;
  EXPECT_EQ(result.status, 130) << result.err;
  EXPECT_EQ(fixtures::read_file(report), "the earlier report\n");
  EXPECT_FALSE(holds_a_name_with(temp.path(), ".tmp-"));

  // Written whole, the new report takes the earlier one's place and its
  // permission bits; a link to it stays a link.
  fs::create_symlink(report, temp / "link.json");
  const fixtures::ProcessResult written = fixtures::run_process(
      PELMORA_SCAN_BINARY,
      {"scan", (temp / "Styles").string(), "--json", (temp / "link.json").string()});
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_TRUE(fs::is_symlink(temp / "link.json"));
  EXPECT_THAT(fixtures::read_file(report), testing::EndsWith("}\n"));
  EXPECT_EQ(fs::status(report).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

}  // namespace
