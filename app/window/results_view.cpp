// The results view: summary cards, filter and search, the table rows and the
// detail text.
#include <QItemSelectionModel>
#include <QLabel>
#include <QMainWindow>
#include <QTableView>

#include "app/logic/row_view.h"
#include "app/window/results_model.h"
#include "app/window/style_scanner_app.h"

namespace scanner_app {

const ResultRows& StyleScannerApp::record_by_iid() const { return results_model->rows(); }

void StyleScannerApp::update_summary() {
  for (std::string_view key : SUMMARY_KEYS) {
    const auto card = summary_labels.find(key);
    if (card != summary_labels.end())
      card->second.first->setText(q(summary_card_text(summary, key)));
  }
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

bool StyleScannerApp::record_matches(const Record& record, std::string_view filter_key,
                                     std::string_view search) const {
  return scanner_app::record_matches(record, filter_key, search);
}

StatusAndAdvice StyleScannerApp::status_and_advice(const Record& record) const {
  return scanner_app::status_and_advice(record, language);
}

void StyleScannerApp::refresh_table() {
  if (tree == nullptr || results_model == nullptr) return;
  const std::string filter_key = filter_keys.empty() ? std::string("all") : selected_filter_key();
  const std::string search =
      search_entry == nullptr ? std::string() : normalized_search(search_var.get());
  // The rows follow `records`; new results are taken in before the first refresh.
  if (!results_model->shows(records)) results_model->show_records(records);
  results_model->refresh(filter_key, search, language);
}

void StyleScannerApp::show_details() {
  const std::string iid = selected_iid();
  if (iid.empty()) return;
  const Record* record = record_by_iid().find(iid);
  detail_var.set(detail_text(record != nullptr ? *record : Record::object(), language));
}

}  // namespace scanner_app
