// The scan reports on the window side: the CSV and JSON export through the
// save dialog, in the current language.
#include <QMainWindow>
#include <QPushButton>
#include <exception>
#include <string>

#include "app/logic/app_constants.h"
#include "app/logic/file_output.h"
#include "app/logic/report.h"
#include "app/logic/report_path.h"
#include "app/logic/time_stamps.h"
#include "app/platform/file_manager.h"
#include "app/window/core_names.h"
#include "app/window/style_scanner_app.h"
#include "app/window/window_widgets.h"
#include "local_style_library/json_text.h"
#include "local_style_library/paths.h"
#include "local_style_library/vocabulary.h"

namespace app_window {

void StyleScannerApp::export_report(std::string_view file_type) {
  if (state_.records.empty()) {
    dialogs_->information(main_window_, APP_NAME, tr("scan_first"));
    return;
  }
  // The format follows the button pressed, whatever the chosen file name ends in.
  const bool csv = file_type == "csv";
  const std::string stamp = local_time_stamp(system_now());
  const std::string chosen =
      dialogs_->save_file(main_window_, tr(csv ? "export_csv" : "export_json"),
                          csv ? ".csv" : ".json", report_file_name(stamp, csv ? "csv" : "json"),
                          csv ? "CSV" : "JSON", csv ? "*.csv" : "*.json");
  if (chosen.empty()) return;
  // Nothing is ever written into the scanned folder, nor over a style.
  if (is_forbidden_report_path(local_style_library::path_from_text(chosen),
                               local_style_library::path_from_text(
                                   state_.summary.text_or(local_style_library::key::ROOT)))) {
    dialogs_->error(main_window_, APP_NAME, tr("report_inside_source"));
    return;
  }
  try {
    // Rows are made and written one at a time: a report of a large collection,
    // or of one large group of variants, never stands whole in memory.
    write_file_stream(local_style_library::path_from_text(chosen), [&](const FileWriter& write) {
      if (csv) {
        write_csv_report(state_.records, state_.language, write);
      } else {
        write_json_report(state_.records, state_.language, state_.summary, state_.scan_root,
                          utc_iso_time(system_now()), local_style_library::platform_line_end(),
                          write);
      }
    });
    set_status(tr("saved", {{"path", chosen}}));
    saved_report_ = chosen;
    ui_->report_button->show();
  } catch (const std::exception& e) {
    dialogs_->error(main_window_, APP_NAME, tr("save_error", {{"error", e.what()}}));
  }
}

void StyleScannerApp::show_saved_report() {
  show_file_(
      platform::show_file_launches(platform::current_platform(), saved_report_),
      [this](const std::string& failure) { dialogs_->error(main_window_, APP_NAME, failure); });
}

}  // namespace app_window
