// The layout of the main window: seven regions stacked from top to bottom,
// each made by its own builder, which creates the region's widgets, enters
// them in WindowWidgets and connects them to their operations.
#include <QCheckBox>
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
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/logic/app_constants.h"
#include "app/logic/catalogue.h"
#include "app/logic/row_view.h"
#include "app/logic/section_strip.h"
#include "app/window/activity_bar.h"
#include "app/window/core_names.h"
#include "app/window/qt_text.h"
#include "app/window/results_delegate.h"
#include "app/window/results_model.h"
#include "app/window/style_scanner_app.h"
#include "app/window/theme.h"
#include "app/window/window_widgets.h"
#include "app/window/wrap_row_layout.h"

namespace app_window {

namespace {

// A window lower than this gets the compact header and cards.
constexpr int COMPACT_BELOW_HEIGHT = 700;
// The detail area has its natural height wherever the table keeps this many
// whole rows beside it, counting the line of the section strip also while the
// strip is hidden (so that it has room when it comes); where that leaves
// fewer, the area is lower and scrolls, down to one line.
constexpr int TABLE_ROWS_KEPT = 8;
// The table keeps at least this many whole rows: in a window too low for
// them beside everything else, the area above the table gives way and scrolls.
constexpr int TABLE_ROWS_LEAST = 3;
// The section strip's gaps: before each group, and before each slot.
constexpr int STRIP_GROUP_GAP = 14;
constexpr int STRIP_SLOT_GAP = 6;
// The gap between the compact header's texts, and between them and the
// language selector.
constexpr int COMPACT_HEADER_GAP = 12;
// Room around a heading's text: the section's padding (2 each side) and its
// right border; and around a cell's text: the item's padding (4 each side).
constexpr int HEADING_PADDING = 2 * 2 + 1;
constexpr int CELL_PADDING = 2 * 4;
// The widest that the notice over an empty table grows before it wraps, and
// the least room it keeps to the table's sides.
constexpr int NOTICE_WIDTH = 900;
constexpr int NOTICE_MARGIN = 16;
// A text's laid-out width can be a pixel or two more than its advance.
constexpr int TEXT_SLACK = 2;
// The sort indicator and its gap to the heading: the style draws it 6 pixels
// wide, ending 9 pixels in from the section's right edge.
constexpr int SORT_INDICATOR_ROOM = 17;

// The height of `lines` lines of `label`'s text.
int text_height(QLabel* label, int lines) {
  label->ensurePolished();
  return QFontMetrics(label->font())
      .boundingRect(QRect(0, 0, 1000, 1000), Qt::AlignLeft | Qt::AlignTop,
                    QStringList(lines, QStringLiteral("x")).join('\n'))
      .height();
}

// The height that `widget` takes at `width`, its lines wrapped.
int natural_height(const QWidget* widget, int width) {
  return widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
}

}  // namespace

void StyleScannerApp::fit_columns() {
  for (int column = 0; column < COLUMN_COUNT; ++column) fit_column(column);
}

void StyleScannerApp::fit_column(int column) {
  QTableView* tree = ui_->tree;
  tree->ensurePolished();
  const QFontMetrics cell_metrics(tree->font());
  QFont heading_font = tree->font();
  heading_font.setBold(true);
  const QFontMetrics heading_metrics(heading_font);
  // The style draws a cell's text this far in from each side of the padding.
  const int text_margin =
      tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
  const TableColumn& table_column = TABLE_COLUMNS[column];
  int heading = heading_metrics.horizontalAdvance(qstring(tr(table_column.key))) + HEADING_PADDING +
                TEXT_SLACK;
  // The sorted column's heading also holds the sort indicator, which the
  // style draws at the section's right end: a centred heading needs the room
  // on both sides.
  if (column == sort_column_)
    heading += table_column.alignment == CellAlignment::centre ? 2 * SORT_INDICATOR_ROOM
                                                               : SORT_INDICATOR_ROOM;
  int width = std::max(table_column.width, heading);
  for (std::string_view key : table_column.fixed_text_keys) {
    width = std::max(width, cell_metrics.horizontalAdvance(qstring(tr(key))) + CELL_PADDING +
                                2 * text_margin + TEXT_SLACK);
  }
  tree->setColumnWidth(column, width);
}

void StyleScannerApp::set_compact(bool compact) {
  WindowWidgets& ui = *ui_;
  compact_ = compact;
  for (QWidget* region : {ui.header, ui.summary_row}) {
    region->setProperty("compact", compact);
    for (QLabel* label : region->findChildren<QLabel*>()) repolish(label);
  }
  // Full: three centred lines. Compact: one line, which ends before the
  // language selector.
  QBoxLayout* lines = ui.header_lines;
  lines->setDirection(compact ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  lines->setSpacing(compact ? COMPACT_HEADER_GAP : 0);
  const Qt::Alignment place = compact ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignHCenter;
  for (QLabel* label : {ui.title_label, ui.subtitle_label, ui.version_label}) {
    label->setAlignment(place);
    lines->setAlignment(label, place);
  }
  ui.language_combo->ensurePolished();
  lines->setContentsMargins(
      0, 0, compact ? ui.language_combo->sizeHint().width() + 5 + COMPACT_HEADER_GAP : 0, 0);
  ui.header_grid->setAlignment(ui.language_corner, compact ? Qt::AlignRight | Qt::AlignVCenter
                                                           : Qt::AlignRight | Qt::AlignTop);
  // The compact line stands as high as the selector, its texts centred beside it.
  ui.language_corner->layout()->setContentsMargins(0, compact ? 0 : 4, 5, 0);
  // The spaces above and below the header and the cards, and inside the
  // controls panel and the activity strip.
  ui.header_grid->setContentsMargins(0, compact ? 6 : 12, 0, compact ? 3 : 5);
  ui.controls_panel->layout()->setContentsMargins(12, compact ? 6 : 10, 12, compact ? 6 : 10);
  ui.activity_frame->layout()->setContentsMargins(10, compact ? 3 : 5, 10, compact ? 5 : 7);
  ui.summary_row->layout()->setContentsMargins(3, compact ? 3 : 5, 3, compact ? 3 : 5);
  // A compact card keeps less space above its value and below its caption.
  const int card_space = compact ? 2 : 5;
  for (const auto& [key, card] : ui.summary_labels)
    card.value->parentWidget()->layout()->setContentsMargins(4, card_space, 4, card_space);
  // The compact detail title stands beside the detail lines, not over them.
  ui.detail_panel_lines->setDirection(compact ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  ui.detail_panel_lines->setSpacing(compact ? 10 : 2);
  ui.detail_panel_lines->setAlignment(ui.detail_title, compact ? Qt::AlignTop : Qt::Alignment());
}

void StyleScannerApp::fit_regions() {
  WindowWidgets& ui = *ui_;
  // Heights are known once the window is laid out for its screen.
  if (!main_window_->isVisible()) return;
  // The area above the table, the table and the detail area share the height
  // that the other regions leave; that sum does not change with how it is
  // shared, so the sharing is stable.
  const int shared = ui.top_area->height() + ui.tree->height() + ui.detail_area->height();
  const int table_frame = ui.tree->height() - ui.tree->viewport()->height();
  const int row_height = ui.tree->verticalHeader()->defaultSectionSize();
  const int top_natural = natural_height(ui.top_area->widget(), ui.top_area->width());
  const int detail_natural = natural_height(ui.detail_area->widget(), ui.detail_area->width());
  const int line = text_height(ui.detail_label, 1);
  const int strip_line = ui.section_strip->isVisible() ? 0 : ui.detail_lines->spacing() + line;
  const auto rows_beside = [&](int top, int detail) {
    return (shared - top - detail - table_frame) / row_height;
  };
  int top = top_natural;
  int detail = detail_natural;
  if (rows_beside(top, detail_natural + strip_line) < TABLE_ROWS_KEPT) {
    detail = std::clamp(shared - top - table_frame - TABLE_ROWS_KEPT * row_height, line,
                        std::max(line, detail_natural));
  }
  if (rows_beside(top, detail) < TABLE_ROWS_LEAST)
    top = std::clamp(shared - detail - table_frame - TABLE_ROWS_LEAST * row_height, 0, top);
  if (ui.detail_area->minimumHeight() != detail || ui.detail_area->maximumHeight() != detail)
    ui.detail_area->setFixedHeight(detail);
  if (ui.top_area->minimumHeight() != top || ui.top_area->maximumHeight() != top)
    ui.top_area->setFixedHeight(top);
  ui.detail_area->setFocusPolicy(detail < detail_natural ? Qt::StrongFocus : Qt::NoFocus);
  update_detail_tip();
}

void StyleScannerApp::place_notice() {
  QLabel* notice = ui_->table_notice;
  const QWidget* rows = ui_->tree->viewport();
  const QRect area(rows->mapTo(notice->parentWidget(), QPoint(0, 0)), rows->size());
  const int width = std::min(area.width() - 2 * NOTICE_MARGIN, NOTICE_WIDTH);
  const int height = std::min(area.height(), notice->heightForWidth(width));
  notice->setGeometry(
      QRect(area.center().x() - width / 2, area.center().y() - height / 2, width, height));
}

bool StyleScannerApp::eventFilter(QObject* watched, QEvent* event) {
  if (input_event(watched, event)) return true;
  // The details' ring is the detail panel's border.
  if (watched == ui_->detail_area &&
      (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    ui_->detail_panel->setProperty("focused", event->type() == QEvent::FocusIn);
    repolish(ui_->detail_panel);
  }
  if (watched == main_window_ && event->type() == QEvent::Show) fit_to_screen();
  if (event->type() != QEvent::Resize) return false;
  if (watched == main_window_) {
    const bool compact = static_cast<QResizeEvent*>(event)->size().height() < COMPACT_BELOW_HEIGHT;
    if (compact != compact_) set_compact(compact);
  } else if (watched == ui_->tree->viewport()) {
    place_notice();
    schedule_fit();
  } else if (watched == ui_->top_area || watched == ui_->detail_area) {
    schedule_fit();
  }
  return false;
}

void StyleScannerApp::schedule_fit() {
  if (fit_scheduled_) return;
  fit_scheduled_ = true;
  // After the layout pass under way, when the three heights are settled.
  QTimer::singleShot(0, this, [this] {
    fit_scheduled_ = false;
    fit_regions();
  });
}

void StyleScannerApp::_build_ui() {
  auto* central = new QWidget(main_window_);
  central->setObjectName("central");
  main_window_->setCentralWidget(central);
  auto* regions = new QVBoxLayout(central);
  regions->setContentsMargins(20, 0, 20, 0);
  regions->setSpacing(0);
  // The space between two regions is the space below the upper one plus the
  // space above the lower one.
  regions->addWidget(build_top_area(central));
  regions->addSpacing(5);
  regions->addWidget(build_filter_row(central));
  regions->addSpacing(3 + 4);
  regions->addWidget(build_results_table(central), 1);
  regions->addSpacing(4 + 2);
  regions->addWidget(build_detail_panel(central));
  regions->addSpacing(5 + 0);
  regions->addWidget(build_footer(central));
  regions->addSpacing(10);
  // Over everything while a folder is dragged over the window (input_event).
  ui_->drop_notice = make_label(central, "drop_notice");
  ui_->drop_notice->setAlignment(Qt::AlignCenter);
  ui_->drop_notice->setWordWrap(true);
  ui_->drop_notice->setAttribute(Qt::WA_TransparentForMouseEvents);
  ui_->drop_notice->hide();
  set_compact(main_window_->height() < COMPACT_BELOW_HEIGHT);
  set_tab_order();
  main_window_->installEventFilter(this);
  ui_->top_area->installEventFilter(this);
  ui_->detail_area->installEventFilter(this);
}

void StyleScannerApp::set_tab_order() {
  WindowWidgets& ui = *ui_;
  // Left to right, top to bottom: the header's language selector, row 1, row
  // 2, the status line's buttons, the filter row, the table and the details.
  QWidget* const order[] = {
      ui.language_combo, ui.choose_button, ui.scan_button, ui.clean_mode_combo,
      ui.clean_button,   ui.json_button,   ui.csv_button,  ui.website_button,
      ui.open_button,    ui.report_button, ui.stop_button, ui.filter_combo,
      ui.search_entry,   ui.group_check,   ui.tree,        ui.detail_area};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i)
    QWidget::setTabOrder(order[i], order[i + 1]);
  // Only what shows its focus takes it: the area above the table scrolls to
  // the control that has it, Tab leaves the table rather than walking its
  // cells, and the details take it only while they scroll (fit_regions).
  ui.top_area->setFocusPolicy(Qt::NoFocus);
  ui.tree->setTabKeyNavigation(false);
  ui.detail_area->setFocusPolicy(Qt::NoFocus);
}

// The header, the controls panel and the summary cards, with the space above
// and between them; in a window too low for them beside the table's least
// rows they scroll (fit_regions).
QScrollArea* StyleScannerApp::build_top_area(QWidget* parent) {
  WindowWidgets& ui = *ui_;
  ui.top_area = new QScrollArea(parent);
  ui.top_area->setObjectName("top_area");
  ui.top_area->setFrameShape(QFrame::NoFrame);
  ui.top_area->setWidgetResizable(true);
  ui.top_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ui.top_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  auto* content = new QWidget();
  content->setObjectName("top_content");
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The header and the cards hold their spaces above and below themselves
  // (set_compact); the controls panel lies 6 below and 6 above them.
  layout->addWidget(build_header(content));
  layout->addSpacing(6);
  layout->addWidget(build_controls_panel(content));
  layout->addSpacing(6);
  layout->addWidget(build_summary_cards(content));
  ui.top_area->setWidget(content);
  return ui.top_area;
}

// Three centred labels; the language selector over the top-right corner. In
// a low window the header is compact (set_compact).
QWidget* StyleScannerApp::build_header(QWidget* parent) {
  WindowWidgets& ui = *ui_;
  ui.header = new QWidget(parent);
  ui.header->setObjectName("header");
  ui.header_grid = new QGridLayout(ui.header);
  ui.header_grid->setContentsMargins(0, 0, 0, 0);
  ui.header_lines = new QBoxLayout(QBoxLayout::TopToBottom);
  ui.header_lines->setSpacing(0);
  ui.title_label = make_label(ui.header, "title_label", qstring(APP_NAME));
  // In a window too narrow for the compact header's line, the subtitle takes two.
  ui.subtitle_label = make_wrapping_label(ui.header, "subtitle_label");
  ui.version_label = make_label(ui.header, "version_label", qstring(APP_VERSION));
  for (QLabel* label : {ui.title_label, ui.subtitle_label, ui.version_label}) {
    label->setAlignment(Qt::AlignHCenter);
    ui.header_lines->addWidget(label, 0, Qt::AlignHCenter);
  }
  // The compact line's texts stand together at its start.
  ui.header_lines->addStretch(1);
  ui.header_grid->addLayout(ui.header_lines, 0, 0);

  ui.language_corner = new QWidget(ui.header);
  ui.language_corner->setObjectName("language_corner");
  auto* corner_layout = new QHBoxLayout(ui.language_corner);
  corner_layout->setContentsMargins(0, 4, 5, 0);
  ui.language_combo = make_combo(ui.language_corner, "language_combo", 15);
  for (const catalogue::LanguageName& entry : catalogue::LANGUAGE_NAMES) {
    ui.language_combo->addItem(qstring(entry.name));
  }
  ui.language_combo->setCurrentIndex(0);
  corner_layout->addWidget(ui.language_combo);
  ui.header_grid->addWidget(ui.language_corner, 0, 0, Qt::AlignTop | Qt::AlignRight);
  connect(ui.language_combo, &QComboBox::activated, this, [this] { change_language(); });
  return ui.header;
}

// Button rows 1 and 2 and the activity strip, one under the other.
QFrame* StyleScannerApp::build_controls_panel(QWidget* parent) {
  auto* controls = make_frame(parent, "controls_panel");
  ui_->controls_panel = controls;
  auto* layout = new QVBoxLayout(controls);
  layout->setContentsMargins(12, 10, 12, 10);
  layout->setSpacing(0);
  layout->addWidget(build_button_rows(controls));
  layout->addSpacing(5 + 2);
  layout->addWidget(build_activity_strip(controls));
  return controls;
}

// Row 1: choose, scan, the clean mode and the clean library from the left,
// the two report buttons from the right. Row 2: the chosen folder from the
// left, the website and the file manager from the right. A row too narrow
// for its segments wraps; row 1's report buttons then stand at the right end
// of row 2 where it has room, before the clean-library segment wraps too.
QWidget* StyleScannerApp::build_button_rows(QWidget* parent) {
  WindowWidgets& ui = *ui_;
  auto* rows = new QWidget(parent);
  rows->setObjectName("button_rows");
  ui.choose_button = button(
      rows, "choose_button", [this] { choose_folder(); }, 24);
  ui.scan_button = button(
      rows, "scan_button", [this] { start_scan(); }, 14);
  ui.clean_mode_caption = make_label(rows, "clean_mode_caption");
  ui.clean_mode_combo = make_combo(rows, "clean_mode_combo", 25);
  connect(ui.clean_mode_combo, &QComboBox::activated, this, [this] { change_clean_mode(); });
  ui.clean_button = button(
      rows, "clean_button", [this] { create_clean_library(); }, 30);
  ui.clean_button->setEnabled(false);
  ui.csv_button = button(
      rows, "csv_button", [this] { export_report("csv"); }, 16);
  ui.json_button = button(
      rows, "json_button", [this] { export_report("json"); }, 16);
  ui.folder_caption = make_label(rows, "folder_caption");
  // A long path keeps its start and its end.
  ui.folder_label =
      make_elided_label(rows, "folder_label", Qt::ElideMiddle, QStringLiteral("\u2014"));
  ui.open_button = button(
      rows, "open_button", [this] { open_selected_folder(); }, 20);
  ui.website_button = button(
      rows, "website_button", [this] { open_website(); }, 20, qstring(WEBSITE_CAPTION));

  // Row 2 lies 5 below row 1 and 4 above itself; wrapped lines keep that too.
  auto* layout = new WrapRowLayout(rows, 5 + 4);
  layout->begin_segment(Qt::AlignLeft, 0);
  layout->add_widget(ui.choose_button);
  layout->add_widget(ui.scan_button, 8);
  layout->begin_segment(Qt::AlignLeft, 8 + 4);
  layout->add_widget(ui.clean_mode_caption);
  layout->add_widget(ui.clean_mode_combo, 5);
  layout->add_widget(ui.clean_button, 8);
  layout->begin_segment(Qt::AlignRight, 8);
  layout->add_widget(ui.json_button);
  layout->add_widget(ui.csv_button, 8);
  layout->begin_segment(Qt::AlignLeft, 0, true);
  layout->add_widget(ui.folder_caption);
  layout->add_widget(ui.folder_label, 8, true);
  layout->begin_segment(Qt::AlignRight, 12);
  layout->add_widget(ui.website_button);
  layout->add_widget(ui.open_button, 8);
  return rows;
}

// The indicator and the status line over the progress bar, which spans the
// strip. The right end of the status line holds what the window adds there:
// while a job runs, the label of its progress and STOP; after a report is
// saved, the button that shows it.
QFrame* StyleScannerApp::build_activity_strip(QWidget* parent) {
  WindowWidgets& ui = *ui_;
  ui.activity_frame = make_frame(parent, "activity_frame");
  ui.activity_indicator =
      make_label(ui.activity_frame, "activity_indicator", QStringLiteral("\u25cf"));
  // A status line that holds a path (a saved report, a clean library) keeps its
  // fixed text at the start.
  ui.status_label = make_elided_label(ui.activity_frame, "status_label", Qt::ElideRight);
  ui.progress = new ActivityBar(ui.activity_frame);
  ui.progress->setObjectName("progress");
  ui.progress->setTextVisible(false);
  ui.progress->setFixedHeight(14);
  ui.progress->setRange(0, 100);
  ui.progress->setValue(0);
  // It names files: a long name is shortened in the middle, whole in the tooltip.
  ui.progress_label = make_elided_label(ui.activity_frame, "progress_label", Qt::ElideMiddle);
  ui.progress_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  ui.progress_label->hide();  // while a job runs (set_scanning)
  ui.stop_button = button(
      ui.activity_frame, "stop_button", [this] { stop_job(); }, 10);
  ui.stop_button->setProperty("class", "line_button");
  ui.stop_button->hide();
  ui.report_button = button(
      ui.activity_frame, "report_button", [this] { show_saved_report(); }, 10);
  ui.report_button->setProperty("class", "line_button");
  ui.report_button->hide();

  auto* layout = new QVBoxLayout(ui.activity_frame);
  layout->setContentsMargins(10, 5, 10, 7);
  layout->setSpacing(2);
  auto* text_line = new QHBoxLayout();
  text_line->setSpacing(0);
  text_line->addWidget(ui.activity_indicator);
  text_line->addSpacing(7);
  text_line->addWidget(ui.status_label, 3);
  text_line->addSpacing(10);
  text_line->addWidget(ui.progress_label, 2);
  text_line->addSpacing(8);
  text_line->addWidget(ui.report_button);
  text_line->addWidget(ui.stop_button);
  // The line keeps STOP's height while STOP is hidden, so the strip never jumps.
  ui.stop_button->ensurePolished();
  ui.status_label->setMinimumHeight(ui.stop_button->sizeHint().height());
  layout->addLayout(text_line);
  layout->addWidget(ui.progress);
  return ui.activity_frame;
}

// Eight cards side by side, a value over a caption in each.
QWidget* StyleScannerApp::build_summary_cards(QWidget* parent) {
  auto* cards = new QWidget(parent);
  cards->setObjectName("summary_row");
  ui_->summary_row = cards;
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
    // In a window too narrow for eight captions side by side, a long one wraps.
    QLabel* caption = make_wrapping_label(card, ("summary_caption_" + name).c_str());
    caption->setProperty("class", "summary_caption");
    for (QLabel* label : {value, caption}) {
      label->setAlignment(Qt::AlignHCenter);
      card_layout->addWidget(label);
    }
    // Each card as wide as its caption and an equal share of the row's
    // free width.
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(card);
    // A click on a card with a filter shows its rows (input_event).
    if (!card_filter(key).empty()) {
      card->setCursor(Qt::PointingHandCursor);
      card->installEventFilter(this);
    }
    ui_->summary_labels.emplace(name, SummaryCard{card, value, caption});
  }
  return cards;
}

// The filter selector, then the search field over the remaining width, then
// the choice to show groups, the count of the shown rows and that of the
// player's choices.
QWidget* StyleScannerApp::build_filter_row(QWidget* parent) {
  WindowWidgets& ui = *ui_;
  auto* row = new QWidget(parent);
  row->setObjectName("filter_row");
  ui.filter_caption = make_label(row, "filter_caption");
  ui.filter_combo = make_combo(row, "filter_combo", 25);
  connect(ui.filter_combo, &QComboBox::activated, this, [this] { refresh_table(); });
  ui.group_check = new QCheckBox(row);
  ui.group_check->setObjectName("group_check");
  ui.group_check->setCursor(Qt::PointingHandCursor);
  connect(ui.group_check, &QCheckBox::toggled, this, [this] { refresh_table(); });
  ui.shown_label = make_label(row, "shown_label");
  ui.choices_label = make_label(row, "choices_label");
  ui.choices_label->hide();
  ui.search_caption = make_label(row, "search_caption");
  ui.search_entry = new QLineEdit(row);
  ui.search_entry->setObjectName("search_entry");
  connect(ui.search_entry, &QLineEdit::textChanged, this, [this] { refresh_table(); });

  // The search field takes the row's free width, but no less than this: in a
  // narrower window what the window adds goes to a line of its own.
  constexpr int SEARCH_LEAST_WIDTH = 120;
  ui.search_entry->setMinimumWidth(SEARCH_LEAST_WIDTH);
  auto* layout = new WrapRowLayout(row, 5);
  layout->begin_segment(Qt::AlignLeft, 0);
  layout->add_widget(ui.filter_caption);
  layout->add_widget(ui.filter_combo, 7);
  layout->begin_segment(Qt::AlignLeft, 20);
  layout->add_widget(ui.search_caption);
  layout->add_widget(ui.search_entry, 7, true);
  // What the window adds to the row stands at its right end.
  layout->begin_segment(Qt::AlignRight, 12);
  layout->add_widget(ui.group_check);
  layout->add_widget(ui.shown_label, 12);
  layout->add_widget(ui.choices_label, 12);
  return row;
}

// The results table with the columns of TABLE_COLUMNS and both scrollbars,
// and the notice over it after a stopped scan or a scan of a folder without
// styles.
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
  tree->setItemDelegate(new ResultsDelegate(tree));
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
  // A click sorts by the column: ascending, descending, then walk order.
  headings->setSectionsClickable(true);
  headings->setSortIndicatorShown(false);
  headings->setHighlightSections(false);
  connect(headings, &QHeaderView::sectionClicked, this,
          [this](int column) { sort_by_column(column); });
  for (int column = 0; column < COLUMN_COUNT; ++column) {
    tree->setColumnWidth(column, TABLE_COLUMNS[column].width);
  }
  connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { show_details(); });
  connect(tree, &QAbstractItemView::doubleClicked, this, [this] { show_selected_file(); });
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tree, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { show_row_menu(at); });
  tree->installEventFilter(this);  // Enter on a row (input_event)
  layout->addWidget(tree);

  // Over the empty table after a stopped scan or one that found no style
  // file (update_notice); placed over the table's rows by place_notice.
  ui.table_notice = make_label(region, "table_notice");
  ui.table_notice->setWordWrap(true);
  ui.table_notice->setAlignment(Qt::AlignCenter);
  ui.table_notice->setAttribute(Qt::WA_TransparentForMouseEvents);
  ui.table_notice->hide();
  tree->viewport()->installEventFilter(this);
  return region;
}

// The detail title over the detail text of the selected row and its reason,
// in an area of their natural height that scrolls in a low window
// (fit_regions). Further detail widgets go into `detail_lines`, under
// `detail_label`.
QFrame* StyleScannerApp::build_detail_panel(QWidget* parent) {
  WindowWidgets& ui = *ui_;
  auto* panel = make_frame(parent, "detail_panel");
  ui.detail_panel = panel;
  ui.detail_title = make_label(panel, "detail_title");
  ui.detail_area = new QScrollArea(panel);
  ui.detail_area->setObjectName("detail_area");
  ui.detail_area->setFrameShape(QFrame::NoFrame);
  ui.detail_area->setWidgetResizable(true);
  ui.detail_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  ui.detail_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  auto* content = new QWidget();
  content->setObjectName("detail_content");
  ui.detail_lines = new QVBoxLayout(content);
  ui.detail_lines->setContentsMargins(0, 0, 0, 0);
  ui.detail_lines->setSpacing(2);
  ui.detail_label = make_label(content, "detail_label", QStringLiteral("\u2014"));
  ui.detail_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  ui.detail_label->setWordWrap(true);
  ui.detail_label->setMaximumWidth(1420);
  ui.detail_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  ui.detail_lines->addWidget(ui.detail_label);
  ui.reason_label = make_label(content, "reason_label");
  ui.reason_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  ui.reason_label->setWordWrap(true);
  ui.reason_label->setMaximumWidth(1420);
  ui.reason_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  ui.reason_label->hide();
  ui.detail_lines->addWidget(ui.reason_label);
  ui.detail_lines->addWidget(build_section_strip(content));
  ui.detail_lines->addStretch(1);
  ui.detail_area->setWidget(content);

  ui.detail_panel_lines = new QBoxLayout(QBoxLayout::TopToBottom, panel);
  ui.detail_panel_lines->setContentsMargins(10, 5, 10, 6);
  ui.detail_panel_lines->setSpacing(2);
  ui.detail_panel_lines->addWidget(ui.detail_title);
  ui.detail_panel_lines->addWidget(ui.detail_area, 1);
  return panel;
}

// The selected style's sections under its detail lines: the title, then each
// group's name and its slots, a group wrapping onto a further line as a whole
// where the line is too narrow. Hidden until a style's sections are known.
QWidget* StyleScannerApp::build_section_strip(QWidget* parent) {
  WindowWidgets& ui = *ui_;
  ui.section_strip = new QWidget(parent);
  ui.section_strip->setObjectName("section_strip");
  auto* layout = new WrapRowLayout(ui.section_strip, 2);
  layout->setContentsMargins(0, 0, 0, 0);
  ui.strip_title = make_label(ui.section_strip, "strip_title");
  layout->begin_segment(Qt::AlignLeft, 0);
  layout->add_widget(ui.strip_title);
  for (const int size : app_logic::STRIP_GROUP_SIZES) {
    layout->begin_segment(Qt::AlignLeft, STRIP_GROUP_GAP);
    QLabel* name = make_label(ui.section_strip, "strip_group");
    ui.strip_groups.push_back(name);
    layout->add_widget(name);
    for (int i = 0; i < size; ++i) {
      QLabel* slot = make_label(ui.section_strip, "strip_slot");
      ui.strip_slots.push_back(slot);
      layout->add_widget(slot, STRIP_SLOT_GAP);
    }
  }
  ui.section_strip->hide();
  return ui.section_strip;
}

// Two muted lines, read-only and the help line, each wrapping in a window too
// narrow for it.
QWidget* StyleScannerApp::build_footer(QWidget* parent) {
  WindowWidgets& ui = *ui_;
  auto* footer = new QWidget(parent);
  footer->setObjectName("footer");
  ui.read_only_label = make_label(footer, "read_only_label");
  ui.help_label = make_label(footer, "help_label");
  auto* layout = new QVBoxLayout(footer);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (QLabel* label : {ui.read_only_label, ui.help_label}) {
    label->setWordWrap(true);
    layout->addWidget(label);
  }
  return footer;
}

}  // namespace app_window
