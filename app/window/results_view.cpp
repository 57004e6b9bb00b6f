// The results view: summary cards, filter and search, the table rows and the
// detail text.
// Not built yet: only the filter key is read and remembered; the cards, rows
// and detail text stay as they are.
#include "app/window/results_model.h"
#include "app/window/style_scanner_app.h"

namespace scanner_app {

void StyleScannerApp::update_summary() {
  // Not built yet: the cards keep their values.
}

std::string StyleScannerApp::selected_filter_key() {
  const std::string shown = filter_var.get();
  std::string key = "all";
  for (const std::string& candidate : filter_keys) {
    if (tr(candidate) == shown) {
      key = candidate;
      break;
    }
  }
  current_filter_key = key;
  return key;
}

bool StyleScannerApp::record_matches(const Record& /*record*/, std::string_view /*filter_key*/,
                                     std::string_view /*search*/) const {
  return false;  // not built yet: no record is shown
}

StatusAndAdvice StyleScannerApp::status_and_advice(const Record& /*record*/) const {
  return {};  // not built yet: no texts and no tag
}

void StyleScannerApp::refresh_table() {
  if (tree == nullptr) return;
  if (!filter_keys.empty()) selected_filter_key();
  // Not built yet: no rows are shown.
}

void StyleScannerApp::show_details() {
  // Not built yet: the detail text keeps its content.
}

}  // namespace scanner_app
