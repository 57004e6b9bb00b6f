// Where a scan report may be written: never inside a folder that the command
// scans, which the program promises not to change, never over a file that it
// reads, and never over a style file. Qt-free; the window's report buttons
// and the command line's --json and --csv share it. The style index is no
// report: a host keeps it where it likes.
#pragma once

#include <filesystem>
#include <vector>

#include "local_style_library/paths.h"

namespace app_logic {

// What a report must keep clear of.
struct ReportInputs {
  std::vector<std::filesystem::path> folders;  // scanned: nothing is written inside them
  std::vector<std::filesystem::path> files;    // read, such as an index compared with
};

enum class ReportRefusal {
  none,
  inside_scanned_folder,  // in a scanned folder, or over a style file
  over_input,             // over a file that the command reads
};

// Why a report must not be written at `report_path`, if at all: it is one of
// `inputs.folders` or lies anywhere below one, or it names an existing style
// file (under its own name or the one a link leads to) wherever it lies; or
// it is one of `inputs.files`. Every path is taken in its final form
// (platform::final_path: absolute, links followed to their end, dangling or
// not, and on Windows as the file system names it) before they compare by
// `rule`, so no other spelling gets past. Touches nothing on disk.
ReportRefusal report_refusal(
    const std::filesystem::path& report_path, const ReportInputs& inputs,
    local_style_library::PathRule rule = local_style_library::platform_path_rule());

// report_refusal for the one folder `scanned_root` (the scan summary's
// `root`): true unless none.
bool is_forbidden_report_path(
    const std::filesystem::path& report_path, const std::filesystem::path& scanned_root,
    local_style_library::PathRule rule = local_style_library::platform_path_rule());

// True when `a` and `b` name one file in their final form, by `rule`.
bool is_same_file_path(
    const std::filesystem::path& a, const std::filesystem::path& b,
    local_style_library::PathRule rule = local_style_library::platform_path_rule());

}  // namespace app_logic
