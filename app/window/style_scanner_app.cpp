// The main window: construction, theme, languages, busy state, progress modes
// and the actions that need no scan.
#include "app/window/style_scanner_app.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFontDatabase>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyleFactory>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <array>
#include <system_error>
#include <thread>

#include "app/logic/app_constants.h"
#include "app/logic/row_view.h"
#include "app/logic/window_folders.h"
#include "app/platform/file_manager.h"
#include "app/window/activity_bar.h"
#include "app/window/core_names.h"
#include "app/window/qt_text.h"
#include "app/window/results_model.h"
#include "app/window/theme.h"
#include "app/window/window_widgets.h"
#include "local_style_library/paths.h"
#include "local_style_library/vocabulary.h"

namespace app_window {

namespace fs = std::filesystem;

fs::path app_dir() {
  QString dir = QCoreApplication::applicationDirPath();
  fs::path path = QDir::toNativeSeparators(dir).toStdWString();
  std::error_code error;
  fs::path resolved = fs::canonical(path, error);
  return error ? path : resolved;
}

fs::path asset_path(std::string_view name) {
  const fs::path dir = app_dir();
  const fs::path file = local_style_library::path_from_text(name);
  // The third place, beside the program's code, is the application folder
  // itself, as the code lies beside the executable: it is not looked at twice.
  const fs::path candidates[] = {dir / "app" / file, dir / file};
  for (const fs::path& candidate : candidates) {
    std::error_code error;
    if (fs::is_regular_file(candidate, error)) return candidate;
  }
  return candidates[1];
}

namespace {

// The window's size when it is not maximised, and its least size, where the
// screen's work area allows them; and the least size on any screen, which
// holds every control of the window (the area above the table then scrolls).
constexpr QSize START_SIZE(1500, 900);
constexpr QSize MINIMUM_SIZE(1120, 700);
constexpr QSize SMALLEST_SIZE(900, 440);
// The frame that the window's inside is assumed to lose to a title bar and
// borders before the system has given it one.
constexpr QSize FRAME_BEFORE_SHOWN(2 * 4, 32);

// The program's own argument list: the program name only, so that nothing of
// the real command line is read.
int fake_argc = 1;
char fake_name[] = "pelmora-style-scanner";
char* fake_argv[] = {fake_name, nullptr};

// The file manager is started and not watched.
std::string start_detached_process(const std::string& program, const std::string& folder) {
  QProcess process;
  process.setProgram(qstring(program));
  process.setArguments({qstring(folder)});
  if (process.startDetached()) return {};
  return utf8(process.errorString());
}

void start_detached_thread(std::function<void()> body) { std::thread(std::move(body)).detach(); }

}  // namespace

WindowSizes window_sizes(const QSize& inside) {
  const QSize minimum = inside.boundedTo(MINIMUM_SIZE).expandedTo(SMALLEST_SIZE);
  return {minimum, inside.boundedTo(START_SIZE).expandedTo(minimum)};
}

StyleScannerApp::StyleScannerApp(std::unique_ptr<Dialogs> dialogs)
    : dialogs_(dialogs ? std::move(dialogs) : std::make_unique<NativeDialogs>()),
      start_detached_(start_detached_process),
      start_thread_(start_detached_thread),
      show_file_(run_launches),
      ui_(std::make_unique<WindowWidgets>()) {
  if (QApplication::instance() == nullptr) {
    owned_application_ = std::make_unique<QApplication>(fake_argc, fake_argv);
  }
  main_window_ = new QMainWindow();
  main_window_->setObjectName("main_window");
  main_window_->setWindowTitle(qstring(std::string(APP_NAME) + " " + APP_VERSION));
  fit_to_screen();
  // Maximised state, then the icon; a failure ends this step in silence and
  // start-up goes on (a missing icon file leaves the toolkit's icon).
  try {
    main_window_->setWindowState(main_window_->windowState() | Qt::WindowMaximized);
    const fs::path icon_file = asset_path("pelmora_style_scanner.ico");
    std::error_code error;
    if (fs::is_regular_file(icon_file, error)) {
      QIcon icon(QString::fromStdWString(icon_file.wstring()));
      if (!icon.isNull()) main_window_->setWindowIcon(icon);
    }
  } catch (...) {
  }
  _configure_style();
  _build_ui();
  show_focus_rings_after_keyboard_use(main_window_);
  install_shortcuts();
  // A folder dropped anywhere on the window; the search field takes no drops,
  // so a folder dropped on it is not typed into it.
  main_window_->setAcceptDrops(true);
  ui_->search_entry->setAcceptDrops(false);
  apply_language();
  // The first step of the work; its ring shows once the keyboard is used.
  ui_->choose_button->setFocus(Qt::OtherFocusReason);
  QTimer::singleShot(100, this, &StyleScannerApp::poll_messages);
}

StyleScannerApp::~StyleScannerApp() {
  // A worker still running ends at its next file; nobody waits for it.
  if (stop_ != nullptr) stop_->request();
  // Widgets being destroyed must not reach the half-torn-down window.
  main_window_->removeEventFilter(this);
  ui_->tree->viewport()->removeEventFilter(this);
  delete main_window_;
}

std::string StyleScannerApp::tr(std::string_view key,
                                std::initializer_list<catalogue::Fill> values) const {
  return catalogue::tr(state_.language, key, values);
}

void StyleScannerApp::_configure_style() {
  if (QStyle* fusion = QStyleFactory::create("Fusion")) QApplication::setStyle(fusion);
  font_family_ = QFontDatabase::hasFamily("Segoe UI") ? QStringLiteral("Segoe UI") : QString();
  const QPalette palette = theme_palette();
  QApplication::setPalette(palette);
  main_window_->setPalette(palette);
  main_window_->setStyleSheet(theme_style_sheet(font_family_));
}

QPushButton* StyleScannerApp::button(QWidget* parent, const char* name,
                                     std::function<void()> command, int width,
                                     const QString& text) {
  QFont font = parent != nullptr ? parent->font() : QFont();
  if (!font_family_.isEmpty()) font.setFamily(font_family_);
  font.setPointSize(10);
  font.setBold(true);
  // Width in average characters of the button's font, plus the inner margins
  // and the border.
  auto* push =
      new StandardButton(text, QFontMetrics(font).averageCharWidth() * width + 2 * 8 + 2, parent);
  push->setObjectName(name);
  push->setCursor(Qt::PointingHandCursor);
  if (command) connect(push, &QPushButton::clicked, this, [command] { command(); });
  return push;
}

void StyleScannerApp::change_language() {
  const int index = ui_->language_combo->currentIndex();
  state_.language = index >= 0 && index < int(catalogue::LANGUAGE_NAMES.size())
                        ? std::string(catalogue::LANGUAGE_NAMES[std::size_t(index)].code)
                        : std::string(catalogue::FALLBACK_LANGUAGE);
  apply_language();
}

void StyleScannerApp::apply_language() {
  apply_control_texts();
  refill_selectors();
  for (const auto& [key, card] : ui_->summary_labels) card.caption->setText(qstring(tr(key)));
  update_card_tips();
  apply_headings();
  fit_columns();
  apply_sort();  // a sorted text column sorts by the new language's texts

  if (!state_.scanning) {
    if (state_.records.empty()) {
      set_status(tr("ready"));
    } else {
      set_status(
          tr("done", {{"total", state_.summary.int_or(local_style_library::key::FOUND, 0)}}));
    }
  }
  refresh_table();
  show_strip();
  schedule_fit();
}

void StyleScannerApp::apply_control_texts() {
  WindowWidgets& ui = *ui_;
  ui.subtitle_label->setText(qstring(tr("subtitle")));
  ui.choose_button->setText(qstring(tr("choose")));
  ui.scan_button->setText(qstring(tr("scan")));
  ui.stop_button->setText(qstring(tr("stop")));
  ui.report_button->setText(qstring(tr("show_report")));
  ui.group_check->setText(qstring(tr("group_copies")));
  ui.group_check->setToolTip(qstring(
      tr("tip_group_copies", {{"duplicates", tr("duplicates")}, {"variants", tr("variants")}})));
  ui.choices_label->setToolTip(qstring(tr("tip_choices")));
  ui.drop_notice->setText(qstring(tr("drop_notice")));
  ui.clean_mode_caption->setText(qstring(tr("save_choice") + ":"));
  ui.clean_button->setText(qstring(tr("clean_library")));
  ui.csv_button->setText(qstring(tr("export_csv")));
  ui.json_button->setText(qstring(tr("export_json")));
  ui.open_button->setText(qstring(tr("open_folder")));
  ui.folder_caption->setText(qstring(tr("folder") + ":"));
  ui.filter_caption->setText(qstring(tr("filter") + ":"));
  ui.search_caption->setText(qstring(tr("search") + ":"));
  ui.detail_title->setText(qstring(tr("details")));
  // What a screen reader says for the controls without a caption of their own.
  ui.language_combo->setAccessibleName(qstring(tr("language")));
  ui.clean_mode_combo->setAccessibleName(qstring(tr("clean_mode_name")));
  ui.filter_combo->setAccessibleName(qstring(tr("filter")));
  ui.search_entry->setAccessibleName(qstring(tr("search")));
  ui.tree->setAccessibleName(qstring(tr("results_table")));
  ui.read_only_label->setText(qstring(tr("read_only")));
  ui.help_label->setText(qstring(tr("complete_help") + "  \u2022  " + tr("free")));
  update_notice();
}

void StyleScannerApp::refill_selectors() {
  WindowWidgets& ui = *ui_;
  // Refilling a selector must not count as the user's choice.
  {
    const QSignalBlocker block(ui.clean_mode_combo);
    ui.clean_mode_combo->clear();
    for (const catalogue::CleanMode& mode : catalogue::CLEAN_MODES) {
      ui.clean_mode_combo->addItem(qstring(tr(mode.text_key)));
      if (mode.mode == state_.clean_mode)
        ui.clean_mode_combo->setCurrentIndex(ui.clean_mode_combo->count() - 1);
    }
  }
  const QSignalBlocker block(ui.filter_combo);
  ui.filter_combo->clear();
  for (std::string_view key : catalogue::FILTER_KEYS) {
    ui.filter_combo->addItem(qstring(tr(key)));
    if (key == state_.current_filter_key)
      ui.filter_combo->setCurrentIndex(ui.filter_combo->count() - 1);
  }
}

void StyleScannerApp::apply_headings() {
  std::array<QString, COLUMN_COUNT> headings;
  std::array<QString, COLUMN_COUNT> heading_tips;
  for (int column = 0; column < COLUMN_COUNT; ++column) {
    const TableColumn& table_column = TABLE_COLUMNS[column];
    headings[std::size_t(column)] = qstring(tr(table_column.key));
    // The headings of words a player may not know explain them.
    if (!table_column.heading_tip_key.empty()) {
      heading_tips[std::size_t(column)] = qstring(
          tr(table_column.heading_tip_key,
             {{"include", tr("include")}, {"choice", tr("choice")}, {"exclude", tr("exclude")}}));
    }
  }
  ui_->results_model->set_headings(headings, heading_tips);
}

void StyleScannerApp::choose_folder() {
  const std::string chosen =
      dialogs_->choose_folder(main_window_, tr("choose"),
                              scan_folder_dialog_start(state_.scan_root, utf8(QDir::homePath())));
  if (chosen.empty()) return;
  state_.scan_root = chosen;
  ui_->folder_label->setText(qstring(chosen));
}

void StyleScannerApp::open_selected_folder() {
  const Record* selected = ui_->results_model->rows().find(selected_iid());
  const std::string folder =
      folder_to_show(state_.scan_root, selected != nullptr && selected->is_object()
                                           ? selected->text_or(local_style_library::key::PATH)
                                           : "");
  if (folder.empty()) {
    dialogs_->information(main_window_, APP_NAME, tr("select_first"));
    return;
  }
  show_folder(folder);
}

void StyleScannerApp::show_folder(const std::string& folder) {
  const std::string program(platform::file_manager_program(platform::current_platform()));
  const std::string failure = start_detached_(program, folder);
  if (!failure.empty()) dialogs_->error(main_window_, APP_NAME, failure);
}

void StyleScannerApp::fit_to_screen() {
  QScreen* screen = main_window_->screen();
  if (screen == nullptr) return;
  const bool shown = main_window_->isVisible();
  QSize frame = main_window_->frameGeometry().size() - main_window_->geometry().size();
  if (!shown || frame.height() <= 0) frame = FRAME_BEFORE_SHOWN;
  const WindowSizes sizes = window_sizes(screen->availableGeometry().size() - frame);
  main_window_->setMinimumSize(sizes.minimum);
  if (!shown) main_window_->resize(sizes.start);
  // A window moved to another screen, or a work area that changes (a taskbar
  // moved or grown), fits anew.
  if (shown && screen != followed_screen_) {
    if (followed_screen_ == nullptr) {
      connect(main_window_->windowHandle(), &QWindow::screenChanged, this,
              [this] { fit_to_screen(); });
    }
    disconnect(work_area_changed_);
    work_area_changed_ =
        connect(screen, &QScreen::availableGeometryChanged, this, [this] { fit_to_screen(); });
    followed_screen_ = screen;
  }
}

void StyleScannerApp::open_website() { QDesktopServices::openUrl(QUrl(qstring(OFFICIAL_WEBSITE))); }

void StyleScannerApp::paint_activity(bool busy) {
  for (QWidget* widget :
       {static_cast<QWidget*>(ui_->activity_indicator), static_cast<QWidget*>(ui_->status_label),
        static_cast<QWidget*>(ui_->activity_frame)}) {
    widget->setProperty("busy", busy);
    repolish(widget);
  }
}

void StyleScannerApp::set_scanning(bool active) {
  WindowWidgets& ui = *ui_;
  state_.scanning = active;
  // STOP first, so that the focus of a button disabled now moves on to it;
  // when the job ends, the focus on STOP goes back to SCAN.
  const bool stop_had_focus = ui.stop_button->hasFocus();
  if (active) ui.stop_button->setEnabled(true);
  ui.stop_button->setVisible(active);
  ui.choose_button->setEnabled(!active);
  ui.scan_button->setEnabled(!active);
  ui.clean_mode_combo->setEnabled(!active);
  const bool reports = !active && !state_.records.empty();
  ui.clean_button->setEnabled(reports);
  ui.csv_button->setEnabled(reports);
  ui.json_button->setEnabled(reports);
  if (!active && stop_had_focus) ui.scan_button->setFocus(Qt::OtherFocusReason);
  ui.progress_label->setVisible(active);
  if (!active) {
    stop_.reset();
    ui.progress_label->clear();
  }
  paint_activity(active);
  update_notice();
}

void StyleScannerApp::start_activity_pulse() {
  ui_->progress->stop_pulse();
  ui_->progress->setRange(0, 100);
  ui_->progress->setValue(0);
  ui_->progress->start_pulse(12);
}

void StyleScannerApp::show_determinate_progress(std::int64_t maximum, std::int64_t value) {
  ui_->progress->stop_pulse();
  const std::int64_t top = std::clamp<std::int64_t>(maximum, 1, INT32_MAX);
  ui_->progress->setRange(0, int(top));
  ui_->progress->setValue(int(std::clamp<std::int64_t>(value, 0, top)));
}

void StyleScannerApp::set_status(std::string_view text) {
  ui_->status_label->setText(qstring(text));
  // The button that shows a saved report belongs to its status line only.
  ui_->report_button->hide();
}

int StyleScannerApp::run() {
  main_window_->show();
  return QApplication::exec();
}

}  // namespace app_window
