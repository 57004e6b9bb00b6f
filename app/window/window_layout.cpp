// The layout of the main window: seven regions stacked from top to bottom,
// each made by its own builder, which creates the region's widgets, enters
// them in WindowWidgets and connects them to their operations.
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "app/logic/app_constants.h"
#include "app/logic/catalogue.h"
#include "app/logic/row_view.h"
#include "app/window/activity_bar.h"
#include "app/window/qt_text.h"
#include "app/window/results_model.h"
#include "app/window/style_scanner_app.h"
#include "app/window/theme.h"
#include "app/window/window_widgets.h"

namespace scanner_app {

void StyleScannerApp::_build_ui() {
  auto* central = new QWidget(root_);
  central->setObjectName("central");
  root_->setCentralWidget(central);
  auto* regions = new QVBoxLayout(central);
  regions->setContentsMargins(20, 0, 20, 0);
  regions->setSpacing(0);
  // The space between two regions is the space below the upper one plus the
  // space above the lower one.
  regions->addSpacing(12);
  regions->addWidget(build_header(central));
  regions->addSpacing(5 + 6);
  regions->addWidget(build_controls_panel(central));
  regions->addSpacing(6 + 5);
  regions->addWidget(build_summary_cards(central));
  regions->addSpacing(5 + 5);
  regions->addWidget(build_filter_row(central));
  regions->addSpacing(3 + 4);
  regions->addWidget(build_results_table(central), 1);
  regions->addSpacing(4 + 2);
  regions->addWidget(build_detail_panel(central));
  regions->addSpacing(5 + 0);
  regions->addWidget(build_footer(central));
  regions->addSpacing(10);
}

// Three centred labels; the language selector over the top-right corner.
QWidget* StyleScannerApp::build_header(QWidget* parent) {
  WindowWidgets& ui = *ui_;
  auto* header = new QWidget(parent);
  header->setObjectName("header");
  auto* grid = new QGridLayout(header);
  grid->setContentsMargins(0, 0, 0, 0);
  auto* column = new QVBoxLayout();
  column->setSpacing(0);
  ui.title_label = make_label(header, "title_label", q(APP_NAME));
  ui.subtitle_label = make_label(header, "subtitle_label");
  ui.version_label = make_label(header, "version_label", q(APP_VERSION));
  for (QLabel* label : {ui.title_label, ui.subtitle_label, ui.version_label}) {
    label->setAlignment(Qt::AlignHCenter);
    column->addWidget(label, 0, Qt::AlignHCenter);
  }
  grid->addLayout(column, 0, 0);

  auto* corner = new QWidget(header);
  corner->setObjectName("language_corner");
  auto* corner_layout = new QHBoxLayout(corner);
  corner_layout->setContentsMargins(0, 4, 5, 0);
  ui.language_combo = make_combo(corner, "language_combo", 15);
  for (const catalogue::LanguageName& entry : catalogue::LANGUAGE_NAMES) {
    ui.language_combo->addItem(q(entry.name));
  }
  ui.language_combo->setCurrentIndex(0);
  corner_layout->addWidget(ui.language_combo);
  grid->addWidget(corner, 0, 0, Qt::AlignTop | Qt::AlignRight);
  connect(ui.language_combo, &QComboBox::activated, this, [this] { change_language(); });
  return header;
}

// Button rows 1 and 2 and the activity strip, one under the other.
QFrame* StyleScannerApp::build_controls_panel(QWidget* parent) {
  auto* controls = make_frame(parent, "controls_panel");
  auto* layout = new QVBoxLayout(controls);
  layout->setContentsMargins(12, 10, 12, 10);
  layout->setSpacing(0);
  layout->addWidget(build_button_row_1(controls));
  layout->addSpacing(5 + 4);
  layout->addWidget(build_button_row_2(controls));
  layout->addSpacing(5 + 2);
  layout->addWidget(build_activity_strip(controls));
  return controls;
}

// Choose, scan, the clean mode and the clean library from the left; the two
// report buttons from the right.
QWidget* StyleScannerApp::build_button_row_1(QWidget* parent) {
  WindowWidgets& ui = *ui_;
  auto* row = new QWidget(parent);
  row->setObjectName("button_row_1");
  ui.choose_button = button(
      row, "choose_button", [this] { choose_folder(); }, 24);
  ui.scan_button = button(
      row, "scan_button", [this] { start_scan(); }, 14);
  ui.clean_mode_caption = make_label(row, "clean_mode_caption");
  ui.clean_mode_combo = make_combo(row, "clean_mode_combo", 25);
  connect(ui.clean_mode_combo, &QComboBox::activated, this, [this] { change_clean_mode(); });
  ui.clean_button = button(
      row, "clean_button", [this] { create_clean_library(); }, 30);
  ui.clean_button->setEnabled(false);
  ui.csv_button = button(
      row, "csv_button", [this] { export_report("csv"); }, 16);
  ui.json_button = button(
      row, "json_button", [this] { export_report("json"); }, 16);

  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(ui.choose_button);
  layout->addSpacing(8);
  layout->addWidget(ui.scan_button);
  layout->addSpacing(8 + 4);
  layout->addWidget(ui.clean_mode_caption);
  layout->addSpacing(5);
  layout->addWidget(ui.clean_mode_combo);
  layout->addSpacing(8);
  layout->addWidget(ui.clean_button);
  layout->addStretch(1);
  layout->addWidget(ui.json_button);
  layout->addSpacing(8);
  layout->addWidget(ui.csv_button);
  return row;
}

// The chosen folder from the left; the website and the file manager from the right.
QWidget* StyleScannerApp::build_button_row_2(QWidget* parent) {
  WindowWidgets& ui = *ui_;
  auto* row = new QWidget(parent);
  row->setObjectName("button_row_2");
  ui.folder_caption = make_label(row, "folder_caption");
  ui.folder_label = make_label(row, "folder_label", QStringLiteral("\u2014"));
  ui.folder_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  ui.folder_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  ui.open_button = button(
      row, "open_button", [this] { open_selected_folder(); }, 20);
  ui.website_button = button(
      row, "website_button", [this] { open_website(); }, 20, q(WEBSITE_CAPTION));

  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(ui.folder_caption);
  layout->addSpacing(8);
  layout->addWidget(ui.folder_label, 1);
  layout->addSpacing(12);
  layout->addWidget(ui.website_button);
  layout->addSpacing(8);
  layout->addWidget(ui.open_button);
  return row;
}

// The indicator and the status line over the progress bar.
QFrame* StyleScannerApp::build_activity_strip(QWidget* parent) {
  WindowWidgets& ui = *ui_;
  ui.activity_frame = make_frame(parent, "activity_frame");
  ui.activity_indicator =
      make_label(ui.activity_frame, "activity_indicator", QStringLiteral("\u25cf"));
  ui.status_label = make_label(ui.activity_frame, "status_label");
  ui.status_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  ui.status_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  ui.progress = new ActivityBar(ui.activity_frame);
  ui.progress->setObjectName("progress");
  ui.progress->setTextVisible(false);
  ui.progress->setFixedHeight(14);
  ui.progress->setRange(0, 100);
  ui.progress->setValue(0);

  auto* layout = new QVBoxLayout(ui.activity_frame);
  layout->setContentsMargins(10, 5, 10, 7);
  layout->setSpacing(2);
  auto* text_line = new QHBoxLayout();
  text_line->setSpacing(0);
  text_line->addWidget(ui.activity_indicator);
  text_line->addSpacing(7);
  text_line->addWidget(ui.status_label, 1);
  layout->addLayout(text_line);
  layout->addWidget(ui.progress);
  return ui.activity_frame;
}

// Eight cards side by side, a value over a caption in each.
QWidget* StyleScannerApp::build_summary_cards(QWidget* parent) {
  auto* cards = new QWidget(parent);
  cards->setObjectName("summary_row");
  auto* layout = new QHBoxLayout(cards);
  layout->setContentsMargins(3, 0, 3, 0);
  layout->setSpacing(6);
  for (std::string_view key : SUMMARY_CARD_KEYS) {
    const std::string name(key);
    auto* card = make_frame(cards, ("summary_card_" + name).c_str());
    card->setProperty("class", "summary_card");
    auto* card_layout = new QVBoxLayout(card);
    card_layout->setContentsMargins(4, 5, 4, 5);
    card_layout->setSpacing(0);
    QLabel* value = make_label(card, ("summary_value_" + name).c_str(), QStringLiteral("0"));
    value->setProperty("class", "summary_value");
    QLabel* caption = make_label(card, ("summary_caption_" + name).c_str());
    caption->setProperty("class", "summary_caption");
    for (QLabel* label : {value, caption}) {
      label->setAlignment(Qt::AlignHCenter);
      card_layout->addWidget(label);
    }
    layout->addWidget(card, 1);
    ui_->summary_labels.emplace(name, SummaryCard{value, caption});
  }
  return cards;
}

// The filter selector, then the search field over the remaining width.
QWidget* StyleScannerApp::build_filter_row(QWidget* parent) {
  WindowWidgets& ui = *ui_;
  auto* row = new QWidget(parent);
  row->setObjectName("filter_row");
  ui.filter_caption = make_label(row, "filter_caption");
  ui.filter_combo = make_combo(row, "filter_combo", 25);
  connect(ui.filter_combo, &QComboBox::activated, this, [this] { refresh_table(); });
  ui.search_caption = make_label(row, "search_caption");
  ui.search_entry = new QLineEdit(row);
  ui.search_entry->setObjectName("search_entry");
  connect(ui.search_entry, &QLineEdit::textChanged, this, [this] { refresh_table(); });

  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(ui.filter_caption);
  layout->addSpacing(7);
  layout->addWidget(ui.filter_combo);
  layout->addSpacing(20);
  layout->addWidget(ui.search_caption);
  layout->addSpacing(7);
  layout->addWidget(ui.search_entry, 1);
  return row;
}

// The results table with its twelve columns and both scrollbars.
QFrame* StyleScannerApp::build_results_table(QWidget* parent) {
  WindowWidgets& ui = *ui_;
  auto* region = make_frame(parent, "results_region");
  auto* layout = new QVBoxLayout(region);
  layout->setContentsMargins(0, 0, 0, 0);
  ui.tree = new QTableView(region);
  QTableView* tree = ui.tree;
  tree->setObjectName("tree");
  ui.results_model = new ResultsModel(tree);
  ui.results_model->setObjectName("results_model");
  tree->setModel(ui.results_model);
  tree->setSelectionMode(QAbstractItemView::SingleSelection);
  tree->setSelectionBehavior(QAbstractItemView::SelectRows);
  tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree->setSortingEnabled(false);
  tree->setShowGrid(false);
  tree->setWordWrap(false);
  tree->setTextElideMode(Qt::ElideRight);
  tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  tree->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  tree->verticalHeader()->hide();
  tree->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  tree->verticalHeader()->setDefaultSectionSize(28);
  QHeaderView* headings = tree->horizontalHeader();
  headings->setMinimumSectionSize(COLUMN_MIN_WIDTH);
  headings->setStretchLastSection(false);
  headings->setSectionsClickable(false);
  headings->setHighlightSections(false);
  for (int column = 0; column < COLUMN_COUNT; ++column) {
    tree->setColumnWidth(column, COLUMNS[std::size_t(column)].width);
  }
  connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { show_details(); });
  layout->addWidget(tree);
  return region;
}

// The detail title over the detail text of the selected row.
QFrame* StyleScannerApp::build_detail_panel(QWidget* parent) {
  WindowWidgets& ui = *ui_;
  auto* panel = make_frame(parent, "detail_panel");
  ui.detail_title = make_label(panel, "detail_title");
  ui.detail_label = make_label(panel, "detail_label", QStringLiteral("\u2014"));
  ui.detail_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  ui.detail_label->setWordWrap(true);
  ui.detail_label->setMaximumWidth(1420);
  ui.detail_label->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(10, 5, 10, 6);
  layout->setSpacing(2);
  layout->addWidget(ui.detail_title);
  layout->addWidget(ui.detail_label);
  return panel;
}

// Two muted lines: read-only, then the help line.
QWidget* StyleScannerApp::build_footer(QWidget* parent) {
  WindowWidgets& ui = *ui_;
  auto* footer = new QWidget(parent);
  footer->setObjectName("footer");
  ui.read_only_label = make_label(footer, "read_only_label");
  ui.help_label = make_label(footer, "help_label");
  auto* layout = new QVBoxLayout(footer);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(ui.read_only_label);
  layout->addWidget(ui.help_label);
  return footer;
}

}  // namespace scanner_app
