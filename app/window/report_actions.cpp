// The scan reports: the report row of a record and the CSV and JSON export.
// Not built yet: without results the `scan_first` box appears; otherwise
// nothing is written.
#include <QMainWindow>

#include "app/logic/app_constants.h"
#include "app/window/style_scanner_app.h"

namespace scanner_app {

Record StyleScannerApp::report_record(const Record& /*record*/) const {
  return Record::object();  // not built yet: an empty row
}

void StyleScannerApp::export_report(std::string_view /*file_type*/) {
  if (records.empty()) {
    dialogs().information(root, APP_NAME, tr("scan_first"));
    return;
  }
  // Not built yet: no dialog opens and no file is written.
}

}  // namespace scanner_app
