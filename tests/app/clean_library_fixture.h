// What the clean-library tests on every platform and on POSIX share: files and
// records made by hand, a fixed clock, and one run of the copy worker.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/clean_library.h"
#include "app/logic/fixed_texts.h"
#include "local_style_library/json_text.h"
#include "local_style_library/paths.h"
#include "support/files.h"
#include "support/records.h"

namespace app_logic::clean_library_fixture {

namespace fs = std::filesystem;

inline void write(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// The record of a scanned style: as the scan saw the file at `path` where
// one is there (its size and SHA-256, which the copy checks), else made up.
inline Record style(const fs::path& path, std::string_view status,
                    std::string_view duplicate_kind = "") {
  Record record = fixtures::as_scanned(fixtures::style_record(path, status));
  if (!duplicate_kind.empty()) record.set(key::DUPLICATE_KIND, duplicate_kind);
  return record;
}

inline TimePoint fixed_time() {
  return std::chrono::sys_days{std::chrono::year{2026} / 3 / 1} + std::chrono::hours{13} +
         std::chrono::minutes{25} + std::chrono::seconds{30};
}

// What one run of the copy worker posted, and the manifest it wrote.
struct CopyRun {
  std::vector<WorkerMessage> messages;
  Record manifest;
};

// The copy worker on `records` (its candidates by `mode`) from `root` into
// `destination`, at fixed_time, by the platform's path rule.
inline CopyRun run_copy(const fs::path& root, const fs::path& destination, const List& records,
                        std::string_view mode) {
  CopyRun run;
  copy_clean_library_worker(
      root, destination, clean_library_candidates(records, mode), records, mode,
      [&run](WorkerMessage message) { run.messages.push_back(std::move(message)); }, fixed_time,
      local_style_library::platform_path_rule());
  const fs::path manifest = destination / std::string(MANIFEST_NAME);
  if (fs::exists(manifest))
    run.manifest = local_style_library::parse_json(fixtures::read_file(manifest));
  return run;
}

}  // namespace app_logic::clean_library_fixture
