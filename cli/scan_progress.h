// The scan of a folder for the command line: the scan job with live progress
// on standard error while that is a terminal, shared by `scan`, `clean` and
// `compare`.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/scan_job.h"
#include "app/logic/worker_messages.h"

namespace pelmora_cli {

// What a scan ended with: its `done` message, or the message of its `fatal`.
struct ScanResult {
  std::optional<app_logic::DoneMessage> done;
  std::string fatal;
};

// Scans `root` with `jobs` analysis threads (0: one per core) and `steps`
// (the library's by default). While standard error is a terminal, one line
// there shows a bar and the scan's status text in `language`, wiped before
// this returns; otherwise nothing is written. Never throws.
ScanResult scan_with_progress(const std::filesystem::path& root, unsigned jobs,
                              std::string_view language,
                              const app_logic::ScanSteps& steps = app_logic::library_scan_steps());

// The eight summary counts, one "caption: value" line each, in `language`.
std::string summary_text(const local_style_library::Record& summary, std::string_view language);

}  // namespace pelmora_cli
