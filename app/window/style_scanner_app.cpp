// The main window: construction, theme, layout, language, busy state, progress
// modes and the actions that need no scan.
#include "app/window/style_scanner_app.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPalette>
#include <QProcess>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleFactory>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <system_error>

#include "app/logic/app_constants.h"
#include "app/platform/file_manager.h"
#include "app/window/activity_bar.h"
#include "app/window/results_model.h"

namespace scanner_app {

namespace fs = std::filesystem;

QString q(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

std::string utf8(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), std::size_t(bytes.size()));
}

fs::path app_dir() {
  QString dir = QCoreApplication::applicationDirPath();
  fs::path path = QDir::toNativeSeparators(dir).toStdWString();
  std::error_code error;
  fs::path resolved = fs::canonical(path, error);
  return error ? path : resolved;
}

fs::path asset_path(std::string_view name) {
  const fs::path dir = app_dir();
  const fs::path file(std::u8string(name.begin(), name.end()));
  // The program's code lies beside the executable, so the third place is the
  // application folder once more.
  const fs::path candidates[] = {dir / "app" / file, dir / file, dir / file};
  for (const fs::path& candidate : candidates) {
    std::error_code error;
    if (fs::is_regular_file(candidate, error)) return candidate;
  }
  return candidates[1];
}

std::string TextVar::get() const {
  if (label_ != nullptr) return utf8(label_->text());
  if (combo_ != nullptr) return utf8(combo_->currentText());
  if (entry_ != nullptr) return utf8(entry_->text());
  return {};
}

void TextVar::set(std::string_view text) const {
  if (label_ != nullptr) label_->setText(q(text));
  if (combo_ != nullptr) combo_->setCurrentText(q(text));
  if (entry_ != nullptr) entry_->setText(q(text));
}

namespace {

// The program's own argument list: the program name only, so that nothing of
// the real command line is read.
int fake_argc = 1;
char fake_name[] = "pelmora-style-scanner";
char* fake_argv[] = {fake_name, nullptr};

QLabel* make_label(QWidget* parent, const char* name, const QString& text = {}) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  return label;
}

QFrame* make_frame(QWidget* parent, const char* name) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(name);
  return frame;
}

// A read-only combo box `chars` average characters wide; in a window too
// narrow for every control at its width it shrinks to its longest entry.
class CharCombo : public QComboBox {
 public:
  using QComboBox::QComboBox;
  QSize minimumSizeHint() const override {
    QSize hint = QComboBox::minimumSizeHint();
    int longest = 0;
    for (int i = 0; i < count(); ++i) {
      longest = std::max(longest, fontMetrics().horizontalAdvance(itemText(i)));
    }
    const int text_room = fontMetrics().averageCharWidth() * minimumContentsLength();
    if (longest > 0 && longest < text_room) hint.setWidth(hint.width() - text_room + longest);
    return hint;
  }
};

QComboBox* make_combo(QWidget* parent, const char* name, int chars) {
  auto* combo = new CharCombo(parent);
  combo->setObjectName(name);
  combo->setEditable(false);
  combo->setMinimumContentsLength(chars);
  combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  combo->setCursor(Qt::PointingHandCursor);
  return combo;
}

// The theme's style sheet; @NAME@ stands for a colour or the font family.
constexpr const char* STYLE_SHEET = R"(
* { @FONT@ }
QMainWindow, QWidget#central, QWidget#header, QWidget#summary_row, QWidget#filter_row,
QWidget#footer { background: @BG@; }
QFrame#controls_panel { background: @PANEL@; border: 1px solid @GOLD_DARK@; }
QWidget#button_row_1, QWidget#button_row_2 { background: @PANEL@; }
QFrame#activity_frame { background: @ACTIVITY_BG@; border: 1px solid @GOLD_DARK@; }
QFrame#activity_frame[busy="true"] { border-color: @BUSY@; }
QFrame.summary_card { background: @PANEL@; border: 1px solid @GOLD_DARK@; }
QFrame#results_region { background: @PANEL@; }
QFrame#detail_panel { background: @PANEL@; border: 1px solid @GOLD_DARK@; }

QLabel { background: transparent; border: none; }
QLabel#title_label { color: @WHITE@; font-size: 27pt; font-weight: bold; }
QLabel#subtitle_label { color: @MUTED@; font-size: 13pt; }
QLabel#version_label { color: @GOLD@; font-size: 9pt; }
QLabel#clean_mode_caption { color: @WHITE@; font-size: 9pt; font-weight: bold; }
QLabel#folder_caption { color: @GOLD@; font-size: 10pt; font-weight: bold; }
QLabel#folder_label { color: @WHITE@; font-size: 10pt; }
QLabel#activity_indicator { color: @MUTED@; font-size: 11pt; font-weight: bold; }
QLabel#activity_indicator[busy="true"] { color: @BUSY@; }
QLabel#status_label { color: @GOLD@; font-size: 10pt; font-weight: bold; }
QLabel#status_label[busy="true"] { color: @BUSY@; }
QLabel.summary_value { color: @GOLD@; font-size: 18pt; font-weight: bold; }
QLabel.summary_caption { color: @MUTED@; font-size: 9pt; }
QLabel#filter_caption, QLabel#search_caption { color: @WHITE@; font-size: 10pt;
  font-weight: bold; }
QLabel#detail_title { color: @GOLD@; font-size: 10pt; font-weight: bold; }
QLabel#detail_label { color: @WHITE@; font-size: 9pt; }
QLabel#read_only_label, QLabel#help_label { color: @MUTED@; font-size: 9pt; }

QPushButton { background: @PANEL@; color: @GOLD@; font-size: 10pt; font-weight: bold;
  border: 1px solid @GOLD_DARK@; padding: 7px 8px; }
QPushButton:hover, QPushButton:pressed { background: @GOLD@; color: @BUTTON_ACTIVE_TEXT@; }
QPushButton:disabled { background: @PANEL@; color: @DISABLED@; border-color: @DISABLED_BORDER@; }

QComboBox { background: @ROW@; color: @WHITE@; border: 1px solid @GOLD_DARK@;
  padding: 3px 6px; font-size: 10pt; }
QComboBox:disabled { color: @DISABLED@; }
QComboBox QAbstractItemView { background: @ROW@; color: @WHITE@;
  selection-background-color: @SELECTED_ROW@; selection-color: @WHITE@; }

QLineEdit#search_entry { background: @ROW@; color: @WHITE@; border: 1px solid @GOLD_DARK@;
  font-size: 11pt; padding: 5px 4px; }

QTableView#tree { background: @ROW@; alternate-background-color: @ROW@; color: @WHITE@;
  border: 1px solid @GOLD_DARK@; gridline-color: @ROW@; font-size: 10pt;
  selection-background-color: @SELECTED_ROW@; selection-color: @WHITE@; }
QTableView#tree::item { padding: 0 4px; }
QTableView#tree QHeaderView::section { background: @PANEL@; color: @GOLD@; font-size: 10pt;
  font-weight: bold; border: none; border-right: 1px solid @ROW@; padding: 4px 2px; }
QTableView#tree QHeaderView::section:hover { background: @HEADING_HOVER@; }
QTableView#tree QTableCornerButton::section { background: @PANEL@; border: none; }

QScrollBar:vertical { background: @PANEL@; width: 14px; margin: 0; border: none; }
QScrollBar:horizontal { background: @PANEL@; height: 14px; margin: 0; border: none; }
QScrollBar::handle:vertical { background: @SELECTED_ROW@; min-height: 24px; margin: 2px; }
QScrollBar::handle:horizontal { background: @SELECTED_ROW@; min-width: 24px; margin: 2px; }
QScrollBar::handle:hover { background: @GOLD_DARK@; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QAbstractScrollArea::corner { background: @PANEL@; }

QProgressBar#progress { background: @PANEL@; border: none; }
QProgressBar#progress::chunk { background: @GOLD@; }
)";

QString theme_style_sheet(const QString& font_family) {
  QString sheet = QString::fromUtf8(STYLE_SHEET);
  const std::pair<const char*, const char*> colours[] = {
      {"@BG@", BG},
      {"@PANEL@", PANEL},
      {"@ROW@", ROW},
      {"@GOLD_DARK@", GOLD_DARK},
      {"@GOLD@", GOLD},
      {"@WHITE@", WHITE},
      {"@MUTED@", MUTED},
      {"@SELECTED_ROW@", SELECTED_ROW},
      {"@HEADING_HOVER@", HEADING_HOVER},
      {"@BUTTON_ACTIVE_TEXT@", BUTTON_ACTIVE_TEXT},
      {"@ACTIVITY_BG@", ACTIVITY_BG},
      {"@BUSY@", BUSY},
      {"@DISABLED_BORDER@", "#4d3d12"},
      {"@DISABLED@", "#6e6e6e"},
  };
  for (const auto& [token, colour] : colours) sheet.replace(token, colour);
  sheet.replace("@FONT@", font_family.isEmpty()
                              ? QString()
                              : QStringLiteral("font-family: \"%1\";").arg(font_family));
  return sheet;
}

// A push button whose preferred width is a number of average characters; a
// longer caption widens it, and in a window too narrow for every button at its
// width it shrinks no further than its caption.
class StandardButton : public QPushButton {
 public:
  StandardButton(const QString& text, int preferred_width, QWidget* parent)
      : QPushButton(text, parent), preferred_width_(preferred_width) {}
  QSize sizeHint() const override {
    QSize hint = QPushButton::sizeHint();
    hint.setWidth(std::max(hint.width(), preferred_width_));
    return hint;
  }
  QSize minimumSizeHint() const override { return QPushButton::sizeHint(); }

 private:
  int preferred_width_;
};

// The file manager is started and not watched.
std::string start_detached_process(const std::string& program, const std::string& folder) {
  QProcess process;
  process.setProgram(q(program));
  process.setArguments({q(folder)});
  if (process.startDetached()) return {};
  return utf8(process.errorString());
}

void repolish(QWidget* widget) {
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
  widget->update();
}

}  // namespace

StyleScannerApp::StyleScannerApp(std::unique_ptr<Dialogs> dialogs)
    : start_detached(start_detached_process),
      dialogs_(dialogs ? std::move(dialogs) : std::make_unique<NativeDialogs>()) {
  if (QApplication::instance() == nullptr) {
    owned_application_ = std::make_unique<QApplication>(fake_argc, fake_argv);
  }
  root = new QMainWindow();
  root->setObjectName("root");
  root->setWindowTitle(q(std::string(APP_NAME) + " " + APP_VERSION));
  root->resize(1500, 900);
  root->setMinimumSize(1120, 700);
  // Maximised state, then the icon; a failure ends this step in silence and
  // start-up goes on (a missing icon file leaves the toolkit's icon).
  try {
    root->setWindowState(root->windowState() | Qt::WindowMaximized);
    const fs::path icon_file = asset_path("pelmora_style_scanner.ico");
    std::error_code error;
    if (fs::is_regular_file(icon_file, error)) {
      QIcon icon(q(utf8(QString::fromStdWString(icon_file.wstring()))));
      if (!icon.isNull()) root->setWindowIcon(icon);
    }
  } catch (...) {
  }
  _configure_style();
  _build_ui();
  apply_language();
  QTimer::singleShot(100, this, &StyleScannerApp::poll_messages);
}

StyleScannerApp::~StyleScannerApp() { delete root; }

std::string StyleScannerApp::tr(std::string_view key,
                                std::initializer_list<catalogue::Fill> values) const {
  return catalogue::tr(language, key, values);
}

void StyleScannerApp::_configure_style() {
  if (QStyle* fusion = QStyleFactory::create("Fusion")) QApplication::setStyle(fusion);
  font_family_ = QFontDatabase::hasFamily("Segoe UI") ? QStringLiteral("Segoe UI") : QString();

  QPalette palette;
  palette.setColor(QPalette::Window, QColor(BG));
  palette.setColor(QPalette::WindowText, QColor(WHITE));
  palette.setColor(QPalette::Base, QColor(ROW));
  palette.setColor(QPalette::AlternateBase, QColor(ROW));
  palette.setColor(QPalette::Text, QColor(WHITE));
  palette.setColor(QPalette::Button, QColor(PANEL));
  palette.setColor(QPalette::ButtonText, QColor(GOLD));
  palette.setColor(QPalette::Highlight, QColor(SELECTED_ROW));
  palette.setColor(QPalette::HighlightedText, QColor(WHITE));
  palette.setColor(QPalette::ToolTipBase, QColor(PANEL));
  palette.setColor(QPalette::ToolTipText, QColor(WHITE));
  palette.setColor(QPalette::Light, QColor(GOLD_DARK));
  palette.setColor(QPalette::Mid, QColor(PANEL));
  palette.setColor(QPalette::Dark, QColor(BG));
  QApplication::setPalette(palette);
  root->setPalette(palette);
  root->setStyleSheet(theme_style_sheet(font_family_));
}

QPushButton* StyleScannerApp::button(QWidget* parent, const QString& text,
                                     std::function<void()> command, int width) {
  QFont font = parent != nullptr ? parent->font() : QFont();
  if (!font_family_.isEmpty()) font.setFamily(font_family_);
  font.setPointSize(10);
  font.setBold(true);
  // Width in average characters of the button's font, plus the inner margins
  // and the border.
  auto* push =
      new StandardButton(text, QFontMetrics(font).averageCharWidth() * width + 2 * 8 + 2, parent);
  push->setCursor(Qt::PointingHandCursor);
  if (command) connect(push, &QPushButton::clicked, this, [command] { command(); });
  return push;
}

void StyleScannerApp::_build_ui() {
  auto* central = new QWidget(root);
  central->setObjectName("central");
  root->setCentralWidget(central);
  auto* regions = new QVBoxLayout(central);
  regions->setContentsMargins(20, 0, 20, 0);
  regions->setSpacing(0);

  // Header: three centred labels; the language selector over the top-right corner.
  auto* header = new QWidget(central);
  header->setObjectName("header");
  auto* header_grid = new QGridLayout(header);
  header_grid->setContentsMargins(0, 0, 0, 0);
  auto* header_column = new QVBoxLayout();
  header_column->setSpacing(0);
  title_label = make_label(header, "title_label", q(APP_NAME));
  subtitle_label = make_label(header, "subtitle_label");
  version_label = make_label(header, "version_label", q(APP_VERSION));
  for (QLabel* label : {title_label, subtitle_label, version_label}) {
    label->setAlignment(Qt::AlignHCenter);
    header_column->addWidget(label, 0, Qt::AlignHCenter);
  }
  header_grid->addLayout(header_column, 0, 0);
  auto* language_corner = new QWidget(header);
  language_corner->setObjectName("language_corner");
  auto* corner_layout = new QHBoxLayout(language_corner);
  corner_layout->setContentsMargins(0, 4, 5, 0);
  language_combo = make_combo(language_corner, "language_combo", 15);
  for (const catalogue::LanguageName& entry : catalogue::LANGUAGE_NAMES) {
    language_combo->addItem(q(entry.name));
  }
  language_combo->setCurrentIndex(0);
  language_var = TextVar(language_combo);
  corner_layout->addWidget(language_combo);
  header_grid->addWidget(language_corner, 0, 0, Qt::AlignTop | Qt::AlignRight);
  connect(language_combo, &QComboBox::activated, this, [this] { change_language(); });

  // Controls panel: two button rows and the activity strip.
  auto* controls = make_frame(central, "controls_panel");
  auto* controls_layout = new QVBoxLayout(controls);
  controls_layout->setContentsMargins(12, 10, 12, 10);
  controls_layout->setSpacing(0);

  auto* row1 = new QWidget(controls);
  row1->setObjectName("button_row_1");
  auto* row1_layout = new QHBoxLayout(row1);
  row1_layout->setContentsMargins(0, 0, 0, 0);
  row1_layout->setSpacing(0);
  choose_button = button(
      row1, {}, [this] { choose_folder(); }, 24);
  choose_button->setObjectName("choose_button");
  scan_button = button(
      row1, {}, [this] { start_scan(); }, 14);
  scan_button->setObjectName("scan_button");
  clean_mode_caption = make_label(row1, "clean_mode_caption");
  clean_mode_combo = make_combo(row1, "clean_mode_combo", 25);
  clean_mode_var = TextVar(clean_mode_combo);
  connect(clean_mode_combo, &QComboBox::activated, this, [this] { change_clean_mode(); });
  clean_button = button(
      row1, {}, [this] { create_clean_library(); }, 30);
  clean_button->setObjectName("clean_button");
  clean_button->setEnabled(false);
  csv_button = button(
      row1, {}, [this] { export_report("csv"); }, 16);
  csv_button->setObjectName("csv_button");
  json_button = button(
      row1, {}, [this] { export_report("json"); }, 16);
  json_button->setObjectName("json_button");
  row1_layout->addWidget(choose_button);
  row1_layout->addSpacing(8);
  row1_layout->addWidget(scan_button);
  row1_layout->addSpacing(8 + 4);
  row1_layout->addWidget(clean_mode_caption);
  row1_layout->addSpacing(5);
  row1_layout->addWidget(clean_mode_combo);
  row1_layout->addSpacing(8);
  row1_layout->addWidget(clean_button);
  row1_layout->addStretch(1);
  row1_layout->addWidget(json_button);
  row1_layout->addSpacing(8);
  row1_layout->addWidget(csv_button);

  auto* row2 = new QWidget(controls);
  row2->setObjectName("button_row_2");
  auto* row2_layout = new QHBoxLayout(row2);
  row2_layout->setContentsMargins(0, 0, 0, 0);
  row2_layout->setSpacing(0);
  folder_caption = make_label(row2, "folder_caption");
  folder_label = make_label(row2, "folder_label", QStringLiteral("\u2014"));
  folder_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  folder_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  folder_var = TextVar(folder_label);
  open_button = button(
      row2, {}, [this] { open_selected_folder(); }, 20);
  open_button->setObjectName("open_button");
  website_button = button(
      row2, q(WEBSITE_CAPTION), [this] { open_website(); }, 20);
  website_button->setObjectName("website_button");
  row2_layout->addWidget(folder_caption);
  row2_layout->addSpacing(8);
  row2_layout->addWidget(folder_label, 1);
  row2_layout->addSpacing(12);
  row2_layout->addWidget(website_button);
  row2_layout->addSpacing(8);
  row2_layout->addWidget(open_button);

  activity_frame = make_frame(controls, "activity_frame");
  auto* activity_layout = new QVBoxLayout(activity_frame);
  activity_layout->setContentsMargins(10, 5, 10, 7);
  activity_layout->setSpacing(2);
  auto* text_line = new QHBoxLayout();
  text_line->setSpacing(0);
  activity_indicator = make_label(activity_frame, "activity_indicator", QStringLiteral("\u25cf"));
  status_label = make_label(activity_frame, "status_label");
  status_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  status_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  status_var = TextVar(status_label);
  text_line->addWidget(activity_indicator);
  text_line->addSpacing(7);
  text_line->addWidget(status_label, 1);
  activity_layout->addLayout(text_line);
  progress = new ActivityBar(activity_frame);
  progress->setObjectName("progress");
  progress->setTextVisible(false);
  progress->setFixedHeight(14);
  progress->setRange(0, 100);
  progress->setValue(0);
  activity_layout->addWidget(progress);

  controls_layout->addWidget(row1);
  controls_layout->addSpacing(5 + 4);
  controls_layout->addWidget(row2);
  controls_layout->addSpacing(5 + 2);
  controls_layout->addWidget(activity_frame);

  // Summary cards.
  auto* cards = new QWidget(central);
  cards->setObjectName("summary_row");
  auto* cards_layout = new QHBoxLayout(cards);
  cards_layout->setContentsMargins(3, 0, 3, 0);
  cards_layout->setSpacing(6);
  for (std::string_view key : SUMMARY_KEYS) {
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
    cards_layout->addWidget(card, 1);
    summary_labels.emplace(name, std::make_pair(value, caption));
  }

  // Filter row.
  auto* filter_row = new QWidget(central);
  filter_row->setObjectName("filter_row");
  auto* filter_layout = new QHBoxLayout(filter_row);
  filter_layout->setContentsMargins(0, 0, 0, 0);
  filter_layout->setSpacing(0);
  filter_caption = make_label(filter_row, "filter_caption");
  filter_combo = make_combo(filter_row, "filter_combo", 25);
  filter_var = TextVar(filter_combo);
  connect(filter_combo, &QComboBox::activated, this, [this] { refresh_table(); });
  search_caption = make_label(filter_row, "search_caption");
  search_entry = new QLineEdit(filter_row);
  search_entry->setObjectName("search_entry");
  search_var = TextVar(search_entry);
  connect(search_entry, &QLineEdit::textChanged, this, [this] { refresh_table(); });
  filter_layout->addWidget(filter_caption);
  filter_layout->addSpacing(7);
  filter_layout->addWidget(filter_combo);
  filter_layout->addSpacing(20);
  filter_layout->addWidget(search_caption);
  filter_layout->addSpacing(7);
  filter_layout->addWidget(search_entry, 1);

  // Results table.
  auto* results_region = make_frame(central, "results_region");
  auto* results_layout = new QVBoxLayout(results_region);
  results_layout->setContentsMargins(0, 0, 0, 0);
  tree = new QTableView(results_region);
  tree->setObjectName("tree");
  results_model = new ResultsModel(tree);
  results_model->setObjectName("results_model");
  tree->setModel(results_model);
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
  results_layout->addWidget(tree);

  // Detail panel.
  auto* detail_panel = make_frame(central, "detail_panel");
  auto* detail_layout = new QVBoxLayout(detail_panel);
  detail_layout->setContentsMargins(10, 5, 10, 6);
  detail_layout->setSpacing(2);
  detail_title = make_label(detail_panel, "detail_title");
  detail_label = make_label(detail_panel, "detail_label", QStringLiteral("\u2014"));
  detail_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  detail_label->setWordWrap(true);
  detail_label->setMaximumWidth(1420);
  detail_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  detail_var = TextVar(detail_label);
  detail_layout->addWidget(detail_title);
  detail_layout->addWidget(detail_label);

  // Footer.
  auto* footer = new QWidget(central);
  footer->setObjectName("footer");
  auto* footer_layout = new QVBoxLayout(footer);
  footer_layout->setContentsMargins(0, 0, 0, 0);
  footer_layout->setSpacing(0);
  read_only_label = make_label(footer, "read_only_label");
  help_label = make_label(footer, "help_label");
  footer_layout->addWidget(read_only_label);
  footer_layout->addWidget(help_label);

  regions->addSpacing(12);
  regions->addWidget(header);
  regions->addSpacing(5 + 6);
  regions->addWidget(controls);
  regions->addSpacing(6 + 5);
  regions->addWidget(cards);
  regions->addSpacing(5 + 5);
  regions->addWidget(filter_row);
  regions->addSpacing(3 + 4);
  regions->addWidget(results_region, 1);
  regions->addSpacing(4 + 2);
  regions->addWidget(detail_panel);
  regions->addSpacing(5 + 0);
  regions->addWidget(footer);
  regions->addSpacing(10);
}

void StyleScannerApp::change_language() {
  const auto found = catalogue::LANGUAGE_BY_NAME.find(language_var.get());
  language = found != catalogue::LANGUAGE_BY_NAME.end() ? std::string(found->second)
                                                        : std::string(catalogue::FALLBACK_LANGUAGE);
  apply_language();
}

void StyleScannerApp::apply_language() {
  subtitle_label->setText(q(tr("subtitle")));
  choose_button->setText(q(tr("choose")));
  scan_button->setText(q(tr("scan")));
  clean_mode_caption->setText(q(tr("save_choice") + ":"));
  {
    // Refilling a selector must not count as the user's choice.
    const QSignalBlocker block(clean_mode_combo);
    clean_mode_combo->clear();
    QString shown;
    for (const catalogue::CleanMode& mode : catalogue::CLEAN_MODES) {
      const QString text = q(tr(mode.text_key));
      clean_mode_combo->addItem(text);
      if (mode.mode == clean_mode) shown = text;
    }
    clean_mode_combo->setCurrentText(shown);
  }
  clean_button->setText(q(tr("clean_library")));
  csv_button->setText(q(tr("export_csv")));
  json_button->setText(q(tr("export_json")));
  open_button->setText(q(tr("open_folder")));
  folder_caption->setText(q(tr("folder") + ":"));
  filter_caption->setText(q(tr("filter") + ":"));
  search_caption->setText(q(tr("search") + ":"));
  detail_title->setText(q(tr("details")));
  read_only_label->setText(q(tr("read_only")));
  help_label->setText(q(tr("complete_help") + "  \u2022  " + tr("free")));

  filter_keys.assign(catalogue::FILTER_KEYS.begin(), catalogue::FILTER_KEYS.end());
  filter_values.clear();
  for (const std::string& key : filter_keys) filter_values.push_back(tr(key));
  {
    const QSignalBlocker block(filter_combo);
    filter_combo->clear();
    for (const std::string& value : filter_values) filter_combo->addItem(q(value));
    const std::string& key = current_filter_key.empty() ? filter_keys.front() : current_filter_key;
    filter_combo->setCurrentText(q(tr(key)));
  }

  for (const auto& [key, labels] : summary_labels) labels.second->setText(q(tr(key)));

  std::array<QString, COLUMN_COUNT> headings;
  for (int column = 0; column < COLUMN_COUNT; ++column) {
    headings[std::size_t(column)] = q(tr(COLUMNS[std::size_t(column)].key));
  }
  results_model->set_headings(headings);

  if (!scanning) {
    if (records.empty()) {
      status_var.set(tr("ready"));
    } else {
      status_var.set(tr("done", {{"total", summary.int_or("found", 0)}}));
    }
  }
  refresh_table();
}

void StyleScannerApp::choose_folder() {
  const std::string start = !scan_root.empty() ? scan_root : utf8(QDir::homePath());
  const std::string chosen = dialogs_->choose_folder(root, tr("choose"), start);
  if (chosen.empty()) return;
  scan_root = chosen;
  folder_var.set(scan_root);
}

std::string StyleScannerApp::selected_iid() const {
  if (tree == nullptr || tree->selectionModel() == nullptr) return {};
  const QModelIndexList rows = tree->selectionModel()->selectedRows();
  if (rows.isEmpty()) return {};
  return results_model->iid(rows.front().row());
}

const Record* StyleScannerApp::record_for_iid(const std::string& iid) const {
  return record_by_iid().find(iid);
}

void StyleScannerApp::open_selected_folder() {
  std::string folder = scan_root;
  const std::string iid = selected_iid();
  if (!iid.empty()) {
    const Record* record = record_for_iid(iid);
    if (record != nullptr && record->is_object()) {
      const std::string_view path_text = record->text_or("path");
      if (!path_text.empty()) {
        const fs::path path(std::u8string(path_text.begin(), path_text.end()));
        std::error_code error;
        if (fs::exists(path, error)) {
          const bool is_file = !fs::is_directory(path, error);
          const fs::path shown = is_file ? path.parent_path() : path;
          const std::u8string text = shown.u8string();
          folder.assign(text.begin(), text.end());
        }
      }
    }
  }
  if (folder.empty()) {
    dialogs_->information(root, APP_NAME, tr("select_first"));
    return;
  }
  const std::string program(platform::file_manager_program(platform::current_platform()));
  const std::string failure = start_detached(program, folder);
  if (!failure.empty()) dialogs_->error(root, APP_NAME, failure);
}

void StyleScannerApp::open_website() { QDesktopServices::openUrl(QUrl(q(OFFICIAL_WEBSITE))); }

void StyleScannerApp::paint_activity(bool busy) {
  for (QWidget* widget :
       {static_cast<QWidget*>(activity_indicator), static_cast<QWidget*>(status_label),
        static_cast<QWidget*>(activity_frame)}) {
    widget->setProperty("busy", busy);
    repolish(widget);
  }
}

void StyleScannerApp::set_scanning(bool active) {
  scanning = active;
  choose_button->setEnabled(!active);
  scan_button->setEnabled(!active);
  clean_mode_combo->setEnabled(!active);
  const bool reports = !active && !records.empty();
  clean_button->setEnabled(reports);
  csv_button->setEnabled(reports);
  json_button->setEnabled(reports);
  paint_activity(active);
}

void StyleScannerApp::start_activity_pulse() {
  progress->stop_pulse();
  progress->setRange(0, 100);
  progress->setValue(0);
  progress->start_pulse(12);
}

void StyleScannerApp::show_determinate_progress(std::int64_t maximum, std::int64_t value) {
  progress->stop_pulse();
  const std::int64_t top = std::clamp<std::int64_t>(maximum, 1, INT32_MAX);
  progress->setRange(0, int(top));
  progress->setValue(int(std::clamp<std::int64_t>(value, 0, top)));
}

int StyleScannerApp::run() {
  root->show();
  return QApplication::exec();
}

}  // namespace scanner_app
