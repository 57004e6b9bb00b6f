// The scan of a folder for the command line: the scan job with live progress
// on standard error while that is a terminal, shared by `scan` and `clean`.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/worker_messages.h"

namespace pelmora_cli {

// What a scan ended with: its `done` message, or the message of its `fatal`.
struct ScanResult {
  std::optional<scanner_app::DoneMessage> done;
  std::string fatal;
};

// Scans `root` with `jobs` analysis threads (0: one per core). While standard
// error is a terminal, one line there shows a bar with files done/total and
// the current phase in `language`; otherwise nothing is written. Never throws.
ScanResult scan_with_progress(const std::filesystem::path& root, unsigned jobs,
                              std::string_view language);

// The eight summary counts, one "caption: value" line each, in `language`.
std::string summary_text(const local_style_library::Record& summary, std::string_view language);

// Whether `code` is one of the seven language codes.
bool is_language_code(std::string_view code);

}  // namespace pelmora_cli
