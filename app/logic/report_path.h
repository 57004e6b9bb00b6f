// Where a scan report may be written: never inside the scanned folder, which
// the program promises not to change, and never over a style file. Qt-free;
// the window's report buttons and the command line's --json and --csv share
// it. The style index is no report: a host keeps it where it likes.
#pragma once

#include <filesystem>

#include "local_style_library/paths.h"

namespace app_logic {

// True when a report must not be written at `report_path`: it is the scanned
// folder `scanned_root` (the scan summary's `root`) or lies anywhere below it,
// or it names an existing style file (a file with a style extension there,
// under its own name or the one a link leads to), wherever it lies. Both paths
// are made absolute and resolved (links, "." and "..") before they compare by
// `rule`, so no other spelling of the folder gets past. A path that cannot be
// resolved is compared as it stands, made absolute. Touches nothing on disk.
bool is_forbidden_report_path(
    const std::filesystem::path& report_path, const std::filesystem::path& scanned_root,
    local_style_library::PathRule rule = local_style_library::platform_path_rule());

}  // namespace app_logic
