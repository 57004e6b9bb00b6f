// The scan reports on the window side: the report row of a record in the
// current language, and the CSV and JSON export through the save dialog.
#include <QMainWindow>
#include <exception>
#include <string>

#include "app/logic/app_constants.h"
#include "app/logic/file_output.h"
#include "app/logic/report.h"
#include "app/logic/time_stamps.h"
#include "app/platform/path_rules.h"
#include "app/window/style_scanner_app.h"
#include "local_style_library/json_text.h"

namespace scanner_app {

Record StyleScannerApp::report_record(const Record& record) const {
  return scanner_app::report_record(record, language);
}

void StyleScannerApp::export_report(std::string_view file_type) {
  if (records.empty()) {
    dialogs().information(root, APP_NAME, tr("scan_first"));
    return;
  }
  // The format follows the button pressed, whatever the chosen file name ends in.
  const bool csv = file_type == "csv";
  const std::string stamp = local_time_stamp(system_now());
  const std::string chosen =
      dialogs().save_file(root, tr(csv ? "export_csv" : "export_json"), csv ? ".csv" : ".json",
                          report_file_name(stamp, csv ? "csv" : "json"), csv ? "CSV" : "JSON",
                          csv ? "*.csv" : "*.json");
  if (chosen.empty()) return;
  try {
    const List rows = report_rows(records, language);
    const std::string text =
        csv ? csv_report_text(rows)
            : json_report_text(rows, summary, scan_root, utc_iso_time(system_now()),
                               local_style_library::platform_line_end());
    write_file_bytes(platform::path_from_text(chosen), text);
    status_var.set(tr("saved", {{"path", chosen}}));
  } catch (const std::exception& e) {
    dialogs().error(root, APP_NAME, tr("save_error", {{"error", e.what()}}));
  }
}

}  // namespace scanner_app
