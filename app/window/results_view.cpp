// The results view: summary cards, filter and search, the table rows and the
// detail text.
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <utility>

#include "app/logic/catalogue.h"
#include "app/logic/row_view.h"
#include "app/window/qt_text.h"
#include "app/window/results_model.h"
#include "app/window/style_scanner_app.h"
#include "app/window/window_widgets.h"
#include "local_style_library/vocabulary.h"

namespace scanner_app {

void StyleScannerApp::update_summary() {
  for (const auto& [key, card] : ui_->summary_labels)
    card.value->setText(q(summary_card_text(state_.summary, key)));
}

std::string StyleScannerApp::selected_filter_key() {
  const int index = ui_->filter_combo->currentIndex();
  state_.current_filter_key = index >= 0 && index < int(catalogue::FILTER_KEYS.size())
                                  ? std::string(catalogue::FILTER_KEYS[std::size_t(index)])
                                  : std::string("all");
  return state_.current_filter_key;
}

void StyleScannerApp::replace_records(List records) {
  state_.records = std::move(records);
  ui_->results_model->show_records(state_.records);
}

void StyleScannerApp::refresh_table() {
  // The language is applied once while the window is still being built.
  if (ui_->tree == nullptr || ui_->results_model == nullptr) return;
  const std::string filter_key = selected_filter_key();
  const std::string search = normalized_search(utf8(ui_->search_entry->text()));
  ui_->results_model->refresh(filter_key, search, state_.language);
}

void StyleScannerApp::show_details() {
  const std::string iid = selected_iid();
  if (iid.empty()) return;
  const Record* record = ui_->results_model->rows().find(iid);
  ui_->detail_label->setText(
      q(detail_text(record != nullptr ? *record : Record::object(), state_.language)));
}

void StyleScannerApp::update_notice() {
  // A summary without `found` belongs to no finished scan.
  const bool none_found = !state_.scanning &&
                          state_.summary.find(local_style_library::key::FOUND) != nullptr &&
                          state_.summary.int_or(local_style_library::key::FOUND, 0) == 0;
  if (none_found) place_notice();
  ui_->no_styles_notice->setVisible(none_found);
}

std::string StyleScannerApp::selected_iid() const {
  const QItemSelectionModel* selection = ui_->tree->selectionModel();
  if (selection == nullptr) return {};
  const QModelIndexList rows = selection->selectedRows();
  if (rows.isEmpty()) return {};
  return ui_->results_model->iid(rows.front().row());
}

}  // namespace scanner_app
