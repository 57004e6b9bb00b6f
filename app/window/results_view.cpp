// The results view: summary cards, filter and search, the table rows and the
// detail text.
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTableView>
#include <algorithm>
#include <utility>

#include "app/logic/catalogue.h"
#include "app/logic/reasons.h"
#include "app/logic/row_groups.h"
#include "app/logic/row_view.h"
#include "app/window/collated_ranks.h"
#include "app/window/core_names.h"
#include "app/window/qt_text.h"
#include "app/window/results_model.h"
#include "app/window/style_scanner_app.h"
#include "app/window/window_widgets.h"
#include "local_style_library/vocabulary.h"

namespace app_window {

void StyleScannerApp::update_summary() {
  for (const auto& [key, card] : ui_->summary_labels)
    card.value->setText(qstring(summary_card_text(state_.summary, key)));
  update_card_tips();
}

void StyleScannerApp::update_card_tips() {
  for (const auto& [key, card] : ui_->summary_labels)
    card.card->setToolTip(qstring(card_tip(state_.summary, key, state_.language)));
}

void StyleScannerApp::choose_filter(std::string_view filter_key) {
  const auto& keys = catalogue::FILTER_KEYS;
  const auto found = std::find(keys.begin(), keys.end(), filter_key);
  if (found == keys.end()) return;
  ui_->filter_combo->setCurrentIndex(int(found - keys.begin()));
  refresh_table();
}

std::string StyleScannerApp::selected_filter_key() {
  const int index = ui_->filter_combo->currentIndex();
  // The range check comes before the cast: an index of -1, a selector without a current entry,
  // gives "all" instead of a huge unsigned index.
  state_.current_filter_key = index >= 0 && index < int(catalogue::FILTER_KEYS.size())
                                  ? std::string(catalogue::FILTER_KEYS[std::size_t(index)])
                                  : std::string("all");
  return state_.current_filter_key;
}

void StyleScannerApp::replace_records(List records) {
  state_.records = std::move(records);
  // A new scan may find a style's file changed: its strip is audited anew.
  strip_path_.clear();
  strip_audit_.reset();
  // The player's choices belong to the results they were made on.
  state_.choices.clear();
  update_decisions();
  ui_->results_model->show_records(state_.records);
  // New results keep the chosen order; their ranks are taken anew.
  ranks_.clear();
  ranks_column_ = -1;
  apply_sort();
  // "N of M shown" counts the table as it is, also while it waits for rows.
  update_shown();
}

void StyleScannerApp::refresh_table() {
  // The language is applied once while the window is still being built.
  if (ui_->tree == nullptr || ui_->results_model == nullptr) return;
  const std::string filter_key = selected_filter_key();
  const std::string search = normalized_search(utf8(ui_->search_entry->text()));
  // The groups show with the duplicates and variants filters only, in the
  // place of a sorted column; the library's kept files lead each group.
  QCheckBox* groups = ui_->group_check;
  groups->setEnabled(filter_has_groups(filter_key));
  const bool grouped = groups->isEnabled() && groups->isChecked();
  std::vector<bool> copied(decisions_.size());
  for (std::size_t i = 0; i < decisions_.size(); ++i) copied[i] = decisions_[i].copied;
  GroupOrder order = grouped ? group_order(state_.records, filter_key, copied) : GroupOrder{};
  std::vector<RowMark> marks(state_.records.size(), RowMark::none);
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const auto choice = state_.choices.find(i);
    if (choice != state_.choices.end()) {
      marks[i] = choice->second == Choice::keep ? RowMark::you_keep : RowMark::you_leave_out;
    } else if (grouped && copied[i]) {
      marks[i] = RowMark::kept;
    }
  }
  ResultsModel* model = ui_->results_model;
  model->set_marks(std::move(marks), std::move(order.starts_group));
  if (grouped) {
    model->order_by(std::move(order.order));
  } else {
    apply_sort();
  }
  model->refresh(filter_key, search, state_.language);
  update_shown();
}

void StyleScannerApp::update_decisions() {
  decisions_ = clean_decisions(state_.records, state_.clean_mode, state_.choices);
}

std::optional<std::size_t> StyleScannerApp::selected_position() const {
  return ResultRows::position_of(selected_iid());
}

void StyleScannerApp::toggle_selected_choice() {
  const std::optional<std::size_t> position = selected_position();
  if (!position || *position >= state_.records.size()) return;
  const std::string selected = selected_iid();
  toggle_choice(state_.choices, state_.records, decisions_, *position);
  update_decisions();
  refresh_table();
  reselect(selected);
}

void StyleScannerApp::reselect(const std::string& iid) {
  const int row = iid.empty() ? -1 : ui_->results_model->row_of(iid);
  if (row < 0) return;
  ui_->tree->selectRow(row);
  ui_->tree->scrollTo(ui_->results_model->index(row, 0));
}

void StyleScannerApp::update_shown() {
  QLabel* chosen = ui_->choices_label;
  chosen->setVisible(!state_.choices.empty());
  chosen->setText(qstring(tr("choices_count", {{"count", std::int64_t(state_.choices.size())}})));
  QLabel* shown = ui_->shown_label;
  if (state_.records.empty()) {
    shown->hide();
    return;
  }
  shown->setText(qstring(tr("shown", {{"shown", std::int64_t(ui_->results_model->rowCount())},
                                      {"total", std::int64_t(state_.records.size())}})));
  shown->show();
}

void StyleScannerApp::apply_sort() {
  ResultsModel* model = ui_->results_model;
  if (sort_column_ < 0) {
    model->unsort();
    return;
  }
  const std::size_t column = std::size_t(sort_column_);
  // Texts, and so their order, change with the language.
  const bool stale =
      ranks_column_ != sort_column_ || ranks_.size() != state_.records.size() ||
      (TABLE_COLUMNS[column].sort != ColumnSort::number && ranks_language_ != state_.language);
  if (stale) {
    ranks_ = collated_ranks(state_.records, column, state_.language);
    ranks_column_ = sort_column_;
    ranks_language_ = state_.language;
  }
  model->sort_by(ranks_, sort_descending_);
}

void StyleScannerApp::sort_by_column(int column) {
  if (column < 0 || column >= COLUMN_COUNT) return;
  const int before = sort_column_;
  if (column != sort_column_) {
    sort_column_ = column;
    sort_descending_ = false;
  } else if (!sort_descending_) {
    sort_descending_ = true;
  } else {
    sort_column_ = -1;
  }
  if (before >= 0) fit_column(before);
  if (sort_column_ >= 0) fit_column(sort_column_);
  QHeaderView* headings = ui_->tree->horizontalHeader();
  headings->setSortIndicatorShown(sort_column_ >= 0);
  if (sort_column_ >= 0) {
    headings->setSortIndicator(sort_column_,
                               sort_descending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
  }
  // A sorted column takes the place of the groups.
  {
    const QSignalBlocker quiet(ui_->group_check);
    ui_->group_check->setChecked(false);
  }
  // The selected row keeps its selection and its details at its new place.
  const std::string selected = selected_iid();
  apply_sort();
  refresh_table();
  reselect(selected);
}

void StyleScannerApp::show_details() {
  const std::string iid = selected_iid();
  if (iid.empty()) return;
  const Record* record = ui_->results_model->rows().find(iid);
  static const Record none = Record::object();
  const Record& shown = record != nullptr ? *record : none;
  ui_->detail_label->setText(qstring(detail_text(shown, state_.language)));
  const std::string why = why_line(shown, state_.language);
  ui_->reason_label->setText(qstring(why));
  ui_->reason_label->setVisible(!why.empty());
  // The variants line says what variants are.
  const local_style_library::Value* peers = shown.find(key::VARIANT_PATHS);
  shows_variants_ = peers != nullptr && peers->is_list() && !peers->items().empty();
  update_detail_tip();
  show_sections(shown);
}

void StyleScannerApp::update_detail_tip() {
  WindowWidgets& ui = *ui_;
  QString tip;
  // Details that scroll show whole in the tooltip.
  if (ui.detail_area->height() <
      ui.detail_area->widget()->heightForWidth(ui.detail_area->width())) {
    tip = ui.detail_label->text();
    if (!ui.reason_label->text().isEmpty()) tip += "\n" + ui.reason_label->text();
    if (!ui.section_strip->isHidden()) tip += "\n" + strip_text();
  }
  if (shows_variants_) {
    if (!tip.isEmpty()) tip += "\n\n";
    tip += qstring(tr("tip_variants"));
  }
  ui.detail_label->setToolTip(tip);
}

void StyleScannerApp::update_notice() {
  QLabel* notice = ui_->table_notice;
  // A summary without `found` belongs to no finished scan.
  const bool none_found = state_.summary.find(local_style_library::key::FOUND) != nullptr &&
                          state_.summary.int_or(local_style_library::key::FOUND, 0) == 0;
  std::string_view key;
  if (!state_.scanning && scan_stopped_) {
    key = "stopped_notice";
  } else if (!state_.scanning && none_found) {
    key = "no_styles_notice";
  }
  notice->setVisible(!key.empty());
  if (key.empty()) return;
  notice->setText(qstring(tr(key, {{"scan", tr("scan")}})));
  place_notice();
}

std::string StyleScannerApp::selected_iid() const {
  const QItemSelectionModel* selection = ui_->tree->selectionModel();
  if (selection == nullptr) return {};
  const QModelIndexList rows = selection->selectedRows();
  if (rows.isEmpty()) return {};
  return ui_->results_model->iid(rows.front().row());
}

}  // namespace app_window
