// The scan reports of the command line, written as the window writes them.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string_view>

#include "app/logic/worker_messages.h"

namespace pelmora_cli {

// Writes the JSON report to `json_file` and the CSV report to `csv_file` (an
// empty name: that report is not written), with `scan_root` as given and
// status and advice in `language`. Prints the `saved` text of each report on
// standard output, or the `save_error` text on standard error. Returns
// EXIT_OK, or EXIT_FAILED when a report could not be written.
// Checks, before the scan, every report path in `files` (an empty name: no
// report) against the folder `root` that is to be scanned: no report goes
// inside it or over a style file (is_forbidden_report_path). Writes
// "pelmora-scan: FILE: TEXT" on standard error for each refused one, TEXT being
// the `report_inside_source` text in `language`. Returns EXIT_OK when every
// report may be written, else EXIT_FAILED; writes nothing to disk.
int check_report_paths(const std::filesystem::path& root,
                       std::initializer_list<std::string_view> files, std::string_view language);

int write_reports(const scanner_app::DoneMessage& scan, std::string_view scan_root,
                  std::string_view json_file, std::string_view csv_file, std::string_view language);

}  // namespace pelmora_cli
