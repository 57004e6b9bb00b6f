// The scan reports of the command line, written as the window writes them, to
// a file or, for the file name "-", to standard output.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "app/logic/file_output.h"
#include "app/logic/report_path.h"
#include "app/logic/worker_messages.h"

namespace pelmora_cli {

// The file name that stands for standard output.
inline constexpr std::string_view STANDARD_OUTPUT = "-";

// Checks, before the scan, every report path in `files` (an empty name: no
// report; "-": standard output) against what the command reads: no report
// goes inside a scanned folder of `inputs`, over a style file or over a file
// of `inputs` (report_refusal). Writes "pelmora-scan: FILE: TEXT" on standard
// error for each refused one, TEXT being the `report_inside_source` or
// `report_over_input` text in `language`. Returns EXIT_OK when every report
// may be written, else EXIT_FAILED; writes nothing to disk.
int check_report_paths(const app_logic::ReportInputs& inputs,
                       std::initializer_list<std::string_view> files, std::string_view language);

// True when the report files `a` and `b` (neither empty nor "-") name one
// file, however spelt: a usage error, as one report would replace the other.
bool same_report_file(std::string_view a, std::string_view b);

// Makes a report's text, handing it to its writer piece by piece.
using ReportProducer = std::function<void(const app_logic::FileWriter& write)>;

// Writes what `produce` makes to the file `file` (write_file_stream), or to
// standard output for "-". Prints the `saved` text on `messages` for a file
// (not when quiet), or the `save_error` text on standard error. Returns EXIT_OK, or
// EXIT_FAILED when it could not be written, or the interrupt's status (130,
// 143) when Ctrl+C or SIGTERM stopped the write, which leaves the earlier
// file whole.
int write_report(std::string_view file, const ReportProducer& produce, std::string_view language,
                 std::FILE* messages);

// Writes the JSON report to `json_file` and the CSV report to `csv_file` (an
// empty name: that report is not written) by write_report, with `scan_root`
// as given and status and advice in `language`. Returns EXIT_OK, or
// EXIT_FAILED when a report could not be written, or an interrupt's status,
// after which no further report is written.
int write_reports(const app_logic::DoneMessage& scan, std::string_view scan_root,
                  std::string_view json_file, std::string_view csv_file, std::string_view language,
                  std::FILE* messages = stdout);

}  // namespace pelmora_cli
