// The clean library on a target that fills up: a private 1 MB tmpfs mounted in
// a child process's own mount namespace (so it needs root, as CI has). Copies
// that do not fit are recorded as failures; the manifest is then written, or
// the job ends in copy_fatal; a success with a missing or short manifest, a
// partial copy under a style's name or a leftover temporary file never occurs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "app/logic/clean_library.h"
#include "app/logic/fixed_texts.h"
#include "fixtures/collection.h"
#include "local_style_library/json_text.h"
#include "local_style_library/regular_file.h"
#include "support/files.h"

namespace app_logic {
namespace {

namespace fs = std::filesystem;
using local_style_library::List;
using local_style_library::Object;
using local_style_library::parse_json;
using local_style_library::to_json_text;
using local_style_library::Value;
using ::testing::HasSubstr;

// Bytes of space left on the tmpfs after `filler` takes what it can of `leave`.
void fill_up(const fs::path& filler, std::size_t leave_bytes) {
  std::ofstream out(filler, std::ios::binary);
  const std::string block(4096, 'x');
  while (out.write(block.data(), block.size())) out.flush();
  out.close();
  // Gives back what the caller wants free (tmpfs frees whole pages).
  const std::uintmax_t size = fs::file_size(filler);
  fs::resize_file(filler, size > leave_bytes ? size - leave_bytes : 0);
}

// Runs the copy worker in a child with `mount_point` replaced by a fresh tmpfs
// of `tmpfs_size` ("1m") and, when `leave_bytes` is set, filled up to that
// much free space. The child writes what it saw to `report` (outside the
// tmpfs) as JSON: the final message, the manifest text (null when absent),
// and every file left in the library with whether it equals its source.
Value run_on_small_disk(const fs::path& source_root, const List& records,
                        const fs::path& mount_point, const char* tmpfs_size,
                        std::optional<std::size_t> leave_bytes, const fs::path& report) {
  const pid_t child = fork();
  if (child == 0) {
    int status = 0;
    try {
      if (unshare(CLONE_NEWNS) != 0) _exit(10);
      if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(11);
      const std::string options = std::string("size=") + tmpfs_size;
      if (mount("tmpfs", mount_point.c_str(), "tmpfs", 0, options.c_str()) != 0) _exit(12);
      if (leave_bytes) fill_up(mount_point / "filler", *leave_bytes);
      const fs::path destination = mount_point / "Library";
      std::vector<WorkerMessage> messages;
      copy_clean_library_worker(
          source_root, destination, clean_library_candidates(records, "complete_limited"), records,
          "complete_limited", [&](WorkerMessage m) { messages.push_back(std::move(m)); });
      Value out = Value::object();
      const WorkerMessage& last = messages.back();
      if (const auto* done = std::get_if<CopyDoneMessage>(&last)) {
        out.set("message", "copy_done");
        out.set("result", done->result);
      } else if (const auto* fatal = std::get_if<CopyFatalMessage>(&last)) {
        out.set("message", "copy_fatal");
        out.set(key::ERROR_MESSAGE, fatal->message);
      } else {
        out.set("message", "other");
      }
      const fs::path manifest = destination / std::string(MANIFEST_NAME);
      out.set("manifest", fs::exists(manifest) ? Value(fixtures::read_file(manifest)) : Value());
      List files;
      if (fs::exists(destination)) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(destination)) {
          if (!entry.is_regular_file() || entry.path() == manifest) continue;
          const fs::path relative = entry.path().lexically_relative(destination);
          files.push_back(Value(Object{
              {key::PATH, relative.string()},
              {"equals_source",
               fixtures::read_file(entry.path()) == fixtures::read_file(source_root / relative)},
          }));
        }
      }
      out.set("files", Value(std::move(files)));
      std::ofstream(report, std::ios::binary) << to_json_text(out);
    } catch (...) {
      status = 13;
    }
    _exit(status);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status)) << "the child died";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10 unshare, 11 private mounts, 12 tmpfs, 13 exception";
  return parse_json(fixtures::read_file(report));
}

// Why this machine gives no child a private mount namespace with a small
// tmpfs (a chroot, a container that refuses private mounts): empty when it
// does. Asked once, of a child, and remembered.
const std::string& private_tmpfs_refusal() {
  static const std::string reason = []() -> std::string {
    if (geteuid() != 0) return "a private tmpfs needs root (CI runs as root)";
    const fs::path mount_point =
        fs::temp_directory_path() / ("pelmora-mount-probe-" + std::to_string(getpid()));
    fs::create_directories(mount_point);
    const pid_t child = fork();
    if (child == 0) {
      if (unshare(CLONE_NEWNS) != 0) _exit(10);
      if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(11);
      if (mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=1m") != 0) _exit(12);
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::error_code ignored;
    fs::remove(mount_point, ignored);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    switch (code) {
      case 0:
        return "";
      case 10:
        return "this machine refuses a private mount namespace (unshare)";
      case 11:
        return "this machine refuses to make the mounts of a namespace private";
      case 12:
        return "this machine refuses a tmpfs in a private mount namespace";
      default:
        return "the child that tries a private mount namespace died";
    }
  }();
  return reason;
}

class CleanLibraryFullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!private_tmpfs_refusal().empty()) GTEST_SKIP() << private_tmpfs_refusal();
    work_ = fs::temp_directory_path() /
            ("pelmora-full-disk-" +
             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(work_ / "source" / "Sub");
    fs::create_directories(work_ / "mount");
    // About 2.5 MB of realistic styles for a 1 MB target.
    for (int i = 0; i < 30; ++i) {
      fixtures::CollectionStyle style;
      style.music_seed = static_cast<std::uint64_t>(i + 1);
      style.target_bytes = 60 * 1024 + static_cast<std::size_t>(i) * 2048;
      const fs::path path =
          work_ / "source" / (i % 2 ? "Sub" : "") / ("Style " + std::to_string(i) + ".sty");
      fixtures::write_file(path, fixtures::make_collection_style(style));
      records_.push_back(Value(Object{
          {key::PATH, path.string()},
          {key::QUALITY_STATUS, i % 3 ? status::COMPLETE : status::LIMITED},
          {key::SHA256, local_style_library::file_sha256(path)},
      }));
    }
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(work_, ignored);
  }

  fs::path work_;
  List records_;
};

TEST_F(CleanLibraryFullDisk, CopiesThatDoNotFitAreFailuresInAWholeManifest) {
  const Value report = run_on_small_disk(work_ / "source", records_, work_ / "mount", "1m",
                                         std::nullopt, work_ / "report.json");
  ASSERT_EQ(report.text_or("message"), "copy_done") << to_json_text(report);
  const Value& result = *report.find("result");
  EXPECT_GT(result.int_or(key::COPIED), 0);
  EXPECT_GT(result.int_or(key::FAILED), 0);
  EXPECT_EQ(result.int_or(key::COPIED) + result.int_or(key::FAILED), 30);

  ASSERT_TRUE(report.find("manifest")->is_string());
  const Value manifest = parse_json(report.find("manifest")->as_string());
  EXPECT_EQ(manifest.int_or(key::COPIED), result.int_or(key::COPIED));
  const List& failures = manifest.find(key::COPY_FAILURES)->as_list();
  EXPECT_EQ(static_cast<std::int64_t>(failures.size()), result.int_or(key::FAILED));
  for (const Value& failure : failures) {
    EXPECT_THAT(std::string(failure.text_or(key::ERROR_MESSAGE)),
                HasSubstr("No space left on device"));
  }
  // Exactly the copied styles are in the library, each whole; nothing else is.
  const List& copied = manifest.find(key::COPIED_STYLES)->as_list();
  const List& files = report.find("files")->as_list();
  EXPECT_EQ(files.size(), copied.size());
  for (const Value& file : files) {
    SCOPED_TRACE(file.text_or(key::PATH));
    EXPECT_TRUE(file.find("equals_source")->as_bool());
  }
}

TEST_F(CleanLibraryFullDisk, NoRoomForTheManifestEndsInCopyFatal) {
  const Value report = run_on_small_disk(work_ / "source", records_, work_ / "mount", "1m",
                                         std::size_t{0}, work_ / "report.json");
  ASSERT_EQ(report.text_or("message"), "copy_fatal") << to_json_text(report);
  EXPECT_THAT(std::string(report.text_or(key::ERROR_MESSAGE)),
              HasSubstr("No space left on device"));
  // A manifest that could not be written whole is not left behind as if it were one.
  EXPECT_TRUE(report.find("manifest")->is_null()) << to_json_text(report);
  EXPECT_TRUE(report.find("files")->as_list().empty());
}

}  // namespace
}  // namespace app_logic
