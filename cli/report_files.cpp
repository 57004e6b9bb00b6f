// Report files for `pelmora-scan scan --json FILE --csv FILE`.
#include "report_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include "app/logic/catalogue.h"
#include "app/logic/file_output.h"
#include "app/logic/report.h"
#include "app/logic/report_path.h"
#include "app/logic/time_stamps.h"
#include "commands.h"
#include "local_style_library/json_text.h"
#include "local_style_library/paths.h"
#include "messages.h"
#include "platform/interrupts.h"
#include "text_output.h"

namespace pelmora_cli {

using app_logic::catalogue::tr;

namespace {
// Thrown out of a report's write that an interrupt stops; no failure.
struct Interrupted {};
}  // namespace

int check_report_paths(const app_logic::ReportInputs& inputs,
                       std::initializer_list<std::string_view> files, std::string_view language) {
  int status = EXIT_OK;
  for (const std::string_view file : files) {
    if (file.empty() || file == STANDARD_OUTPUT) continue;
    const app_logic::ReportRefusal refusal =
        app_logic::report_refusal(local_style_library::path_from_text(file), inputs);
    if (refusal == app_logic::ReportRefusal::none) continue;
    warn(std::string(file) + ": " +
         tr(language, refusal == app_logic::ReportRefusal::over_input ? "report_over_input"
                                                                      : "report_inside_source"));
    status = EXIT_FAILED;
  }
  return status;
}

bool same_report_file(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty() || a == STANDARD_OUTPUT || b == STANDARD_OUTPUT) return false;
  return app_logic::is_same_file_path(local_style_library::path_from_text(a),
                                      local_style_library::path_from_text(b));
}

int write_report(std::string_view file, const ReportProducer& produce, std::string_view language,
                 std::FILE* messages) {
  try {
    if (file == STANDARD_OUTPUT) {
      produce([](std::string_view piece) { write_bytes(stdout, piece); });
      flush_text(stdout);
      return EXIT_OK;
    }
    // Ctrl+C or SIGTERM during the write leaves the earlier report whole and
    // no temporary file: the write stops at its next piece and is undone.
    app_logic::StopFlag stop;
    const platform::InterruptCatch interrupts(stop);
    app_logic::write_file_stream(local_style_library::path_from_text(file),
                                 [&](const app_logic::FileWriter& write) {
                                   produce([&](std::string_view piece) {
                                     if (stop.requested()) throw Interrupted();
                                     write(piece);
                                   });
                                   if (stop.requested()) throw Interrupted();
                                 });
    if (!quiet())
      write_text(messages, tr(language, "saved", {{"path", shown_name(file, messages)}}) + "\n");
    return EXIT_OK;
  } catch (const Interrupted&) {
    return platform::interrupt_status();
  } catch (const std::exception& e) {
    warn(tr(language, "save_error", {{"error", e.what()}}));
    return EXIT_FAILED;
  }
}

int write_reports(const app_logic::DoneMessage& scan, std::string_view scan_root,
                  std::string_view json_file, std::string_view csv_file, std::string_view language,
                  std::FILE* messages) {
  // Rows are made and written one at a time, as the window writes them.
  int status = EXIT_OK;
  if (!json_file.empty()) {
    status = write_report(
        json_file,
        [&](const app_logic::FileWriter& sink) {
          app_logic::write_json_report(scan.records, language, scan.summary, scan_root,
                                       app_logic::utc_iso_time(app_logic::system_now()),
                                       local_style_library::platform_line_end(), sink);
        },
        language, messages);
  }
  // An interrupt ends the work; a failed report leaves the other to be written.
  if (!csv_file.empty() && status <= EXIT_FAILED) {
    const int csv = write_report(
        csv_file,
        [&](const app_logic::FileWriter& sink) {
          app_logic::write_csv_report(scan.records, language, sink);
        },
        language, messages);
    if (csv != EXIT_OK) status = csv;
  }
  return status;
}

}  // namespace pelmora_cli
