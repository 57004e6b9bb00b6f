// The scan reports of the command line, written as the window writes them.
#pragma once

#include <string_view>

#include "app/logic/worker_messages.h"

namespace pelmora_cli {

// Writes the JSON report to `json_file` and the CSV report to `csv_file` (an
// empty name: that report is not written), with `scan_root` as given and
// status and advice in `language`. Prints the `saved` text of each report on
// standard output, or the `save_error` text on standard error. Returns
// EXIT_OK, or EXIT_FAILED when a report could not be written.
int write_reports(const scanner_app::DoneMessage& scan, std::string_view scan_root,
                  std::string_view json_file, std::string_view csv_file, std::string_view language);

}  // namespace pelmora_cli
