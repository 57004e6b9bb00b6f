// The scanner application: one main window, its widgets and the application
// state, all private to StyleScannerApp and all on the window thread. The
// class's files:
//   style_scanner_app.cpp     construction, theme, languages, busy state,
//                             progress modes, the actions that need no scan
//   window_layout.cpp         the layout: one builder per region of the window
//   scan_actions.cpp          SCAN, the worker threads and the queue's drain
//   results_view.cpp          summary cards, filter, search, rows, details
//   section_strip_view.cpp    the selected style's section strip
//   report_actions.cpp        the CSV and JSON reports
//   clean_library_actions.cpp the clean-mode selector and CLEAN LIBRARY
// Widgets live in WindowWidgets (window_widgets.h), grouped by region; tests
// and the screenshot tool reach the window only through WindowProbe
// (window_probe.h) and the widgets' object names.
#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/catalogue.h"
#include "app/logic/clean_library.h"
#include "app/logic/row_order.h"
#include "app/logic/time_left.h"
#include "app/logic/worker_messages.h"
#include "app/platform/file_manager.h"
#include "app/window/core_names.h"
#include "app/window/dialogs.h"
#include "local_style_library/value.h"

class QApplication;
class QEvent;
class QPoint;
class QFrame;
class QMainWindow;
class QPushButton;
class QScrollArea;
class QScreen;
class QWidget;

namespace app_window {

struct WindowWidgets;
class WindowProbe;

// The least size of the main window's inside and its size when not
// maximised, for a screen whose work area, less the window's frame, is
// `inside`: the specified least size (1120 x 700) where that fits, otherwise
// what fits, but never less than 900 x 440; and the start size (1500 x 900)
// where that fits, otherwise what fits, never less than the least size.
struct WindowSizes {
  QSize minimum;
  QSize start;
};
WindowSizes window_sizes(const QSize& inside);

// The folder of the running executable, links resolved.
std::filesystem::path app_dir();

// The first regular file among `app_dir()/app/name`, `app_dir()/name` and
// the file beside the program's code (the same folder here); the second
// candidate when none exists.
std::filesystem::path asset_path(std::string_view name);

// The application state. Every field belongs to the window thread; a copy
// worker gets its own copies of what it reads.
struct AppState {
  std::string language = std::string(catalogue::START_LANGUAGE);  // the current language code
  std::string scan_root;              // the folder to scan, as the folder dialog returned it
  List records;                       // the last scan's style records, then its error records
  Record summary = Record::object();  // the last scan's summary
  bool scanning = false;              // a scan or copy worker runs: the busy state
  std::string clean_mode = std::string(app_logic::clean_mode::DEFAULT);
  std::string current_filter_key = "all";  // the filter key found at the last refresh
  Choices choices;  // the player's own choices for a clean library, until the next scan
};

// Starts `program` with `folder` as its one argument without waiting for it;
// returns "" when it started, else the failure's message text.
using StartDetached =
    std::function<std::string(const std::string& program, const std::string& folder)>;
// Runs `body` on a new detached thread that does not keep the program alive;
// throws (std::system_error) when no thread can be started.
using StartThread = std::function<void(std::function<void()> body)>;
// Starts the child processes that show a file selected in the file manager
// (platform::show_file_launches), each next one when the one before fails;
// `failed` gets the message when the last cannot start. Window thread.
using ShowFile = std::function<void(std::vector<platform::Launch> launches,
                                    std::function<void(const std::string& failure)> failed)>;
// The program's ShowFile: child processes started without blocking the window.
void run_launches(std::vector<platform::Launch> launches,
                  std::function<void(const std::string& failure)> failed);

// Deliberately without Q_OBJECT: its `tr` would hide the catalogue's `tr`
// below. The class declares no signals or slots; connections use lambdas.
class StyleScannerApp : public QObject {
 public:
  // Builds the window in Dutch and schedules the first poll of the message
  // queue. Creates the QApplication when none exists yet (no command-line
  // arguments are read). `dialogs` defaults to the native dialogs.
  explicit StyleScannerApp(std::unique_ptr<Dialogs> dialogs = nullptr);
  ~StyleScannerApp() override;

  // Shows the window and enters the event loop; returns when the window is
  // closed, without waiting for any worker.
  int run();

 private:
  friend class WindowProbe;

  // --- style_scanner_app.cpp ---
  // The catalogue text of `key` in the current language, filled.
  std::string tr(std::string_view key, std::initializer_list<catalogue::Fill> values = {}) const;
  // Fusion style, palette and style sheet of the dark-and-gold theme.
  void _configure_style();
  // A standard push button named `name`: `command` on press, `width` average
  // characters wide (a longer caption widens it; a window too narrow for every
  // control narrows it towards its caption), gold on panel, hand pointer.
  QPushButton* button(QWidget* parent, const char* name, std::function<void()> command, int width,
                      const QString& text = {});

  // The language selector's entry becomes `language` ("en" for an entry
  // outside the language table), then apply_language.
  void change_language();
  // Sets every translated text for `language` and redraws the table.
  void apply_language();
  // The parts of apply_language: the captions, buttons, tips and names of the
  // controls; the entries of the clean-mode and filter selectors, the choice
  // kept; the table's headings and their tips.
  void apply_control_texts();
  void refill_selectors();
  void apply_headings();

  // The folder dialog; a chosen folder becomes `scan_root` and is shown.
  void choose_folder();
  // Shows the selected row's folder (or `scan_root`) in the file manager.
  void open_selected_folder();
  // Starts the file manager on `folder`; an error box when it cannot start.
  void show_folder(const std::string& folder);
  // Hands OFFICIAL_WEBSITE to the default browser; nothing is reported.
  void open_website();

  // Enters (true) or leaves (false) the busy state.
  void set_scanning(bool active);
  // The colours of the busy or idle state on the activity strip.
  void paint_activity(bool busy);
  // The progress bar pulses: maximum 100, value 0, a step every 12 ms.
  void start_activity_pulse();
  // The progress bar is determinate with max(1, maximum) and `value`.
  void show_determinate_progress(std::int64_t maximum, std::int64_t value = 0);
  // The status line's text; hides the button of a saved report.
  void set_status(std::string_view text);

  // --- window_layout.cpp: the seven regions, top to bottom ---
  void _build_ui();
  QScrollArea* build_top_area(QWidget* parent);  // header, controls panel, cards
  QWidget* build_header(QWidget* parent);
  QFrame* build_controls_panel(QWidget* parent);  // the two rows and the strip below
  QWidget* build_button_rows(QWidget* parent);
  QFrame* build_activity_strip(QWidget* parent);
  QWidget* build_summary_cards(QWidget* parent);
  QWidget* build_filter_row(QWidget* parent);
  QFrame* build_results_table(QWidget* parent);
  QFrame* build_detail_panel(QWidget* parent);
  QWidget* build_section_strip(QWidget* parent);  // under the detail lines
  QWidget* build_footer(QWidget* parent);
  // Tab runs left to right, top to bottom, through controls that show it.
  void set_tab_order();
  // Each column at least its width from the column table and as wide as its
  // heading and its fixed cell texts need in the current language.
  void fit_columns();
  // One column so; the sorted column also makes room for the sort indicator.
  void fit_column(int column);
  // For a window lower than 700 pixels: the compact header (title, subtitle
  // and version on one line, ending before the language selector), compact
  // summary cards, less space around them and inside the controls panel, and
  // the detail title beside the detail lines; or the specified layout.
  void set_compact(bool compact);
  // Shares the height left by the other regions among the area above the
  // table, the table and the detail area: the detail area has its natural
  // height where the table keeps TABLE_ROWS_KEPT whole rows beside it (the
  // section strip's line counted also while it is hidden), else less,
  // scrolling; the table keeps
  // TABLE_ROWS_LEAST rows, for which the area above it scrolls where needed.
  // Called whenever one of the three or the detail text changes size.
  void fit_regions();
  // fit_regions once the layout pass under way is done; several requests
  // before then fit once.
  void schedule_fit();
  // The least size of the window's inside (the specified one where its
  // screen's work area allows it) and, before it is first shown, its size
  // when not maximised; again when it moves to another screen.
  void fit_to_screen();
  // Centres the notice over the table's rows.
  void place_notice();
  // Follows the window's height (compact below COMPACT_BELOW_HEIGHT), its
  // screen and the sizes of the regions that share its height (fit_regions).
  bool eventFilter(QObject* watched, QEvent* event) override;

  // --- scan_actions.cpp ---
  // SCAN: checks the folder and starts the scan worker.
  void start_scan();
  // Starts a worker running `body` with the queue's post; when no thread can
  // start, `not_started` of the reason is posted instead, so the job ends as
  // a failed job does.
  void start_worker(std::function<void(const PostMessage&)> body,
                    std::function<WorkerMessage(std::string reason)> not_started);
  // Drains the message queue and schedules itself 100 ms later.
  void poll_messages();
  // What the window does with one worker message.
  void handle_message(WorkerMessage& message);
  // handle_message for the messages of the copy job.
  void handle_copy_message(WorkerMessage& message);
  // The label beside the progress bar: the file under way and the time left.
  void show_progress_detail(std::int64_t done, std::int64_t total);
  // After a copy's box, a box that names the copies a FAT or exFAT stick
  // cannot hold (at most FAT_NOTICE_NAMES of them); nothing when there are none.
  void show_fat_notice(const std::vector<std::string>& names);
  static constexpr std::size_t FAT_NOTICE_NAMES = 20;

  // --- window_input.cpp: stopping, shortcuts, drops and row actions ---
  // STOP and Esc: asks the running scan or copy job to end; it ends within a
  // second with its stopped message.
  void stop_job();
  // Ctrl+O, F5, Ctrl+F and Esc.
  void install_shortcuts();
  // Drops of a folder on the window, Enter on a table row; true when the
  // event was taken.
  bool input_event(QObject* watched, QEvent* event);
  // The notice over the window that a dragged folder may be dropped.
  void show_drop_notice(bool shown);
  // A dropped folder (or drive) becomes the chosen folder and is scanned.
  void scan_dropped_folder(const std::string& folder);
  // Enter or a double click on a row: the file manager shows its file selected.
  void show_selected_file();
  // The row menu at `at` (in the table's viewport): "Copy path", and the
  // player's next choice for the clean library (as Space makes it).
  void show_row_menu(const QPoint& at);

  // --- results_view.cpp ---
  // Writes the summary values into the summary cards, and their tooltips.
  void update_summary();
  // The cards' tooltips for the summary, in the current language.
  void update_card_tips();
  // The filter selector shows `filter_key`, and the table its rows.
  void choose_filter(std::string_view filter_key);
  // The detail text's tooltip: the whole details where they scroll, and what
  // variants are where the variants line shows.
  void update_detail_tip();
  // The filter key of the filter selector's entry (`all` outside the
  // entries); also stored in `current_filter_key`.
  std::string selected_filter_key();
  // The results become `records`, and the table is told so: the one way in
  // which `state_.records` is replaced. The table shows them from the next
  // refresh_table on.
  void replace_records(List records);
  // Rebuilds the results table from `records` under the filter and search.
  void refresh_table();
  // Recomposes the detail text of the selected row, the reasons under it and
  // its section strip.
  void show_details();

  // --- section_strip_view.cpp ---
  // The section strip of the selected `record`: its file audited on the
  // window thread up to STRIP_ON_WINDOW_THREAD_BYTES, else on a thread of its
  // own whose result counts only for the selection it was made for; hidden
  // for a file that fails, and while the thread works.
  void show_sections(const Record& record);
  // The strip of `strip_audit_` in the current language; hidden without one.
  void show_strip();
  // A thread's audit: shown where it is for the current selection, else dropped.
  void take_sections(SectionsMessage& message);
  // The strip on one line of text, for the details' tooltip where they scroll.
  QString strip_text() const;
  // A heading click on `column`: ascending, then descending, then walk order
  // again; the selected row stays selected wherever it moves.
  void sort_by_column(int column);
  // Gives the table the order of the sorted column for the current records
  // and language (walk order when none is sorted), computing the ranks when
  // they are not at hand.
  void apply_sort();
  // "N of M shown" beside the filter, and the count of the player's choices.
  void update_shown();
  // What the clean library does with each record, for the clean mode and the
  // player's choices; and the marks of the table's rows from them.
  void update_decisions();
  // Space or the row menu on the selected row: the player's next choice for
  // it (toggle_choice), or undoing `undo`; the row stays selected.
  void toggle_selected_choice();
  // The selected row's record position; nullopt when no row is selected.
  std::optional<std::size_t> selected_position() const;
  // Selects the row of `iid` again, scrolled into view, where a row shows it.
  void reselect(const std::string& iid);
  // Shows the notice over the table while idle after a scan that was stopped
  // or that found no style file, in the current language; hides it otherwise.
  void update_notice();
  // The row identifier of the first selected table row; "" when none.
  std::string selected_iid() const;

  // --- report_actions.cpp ---
  // CSV or JSON REPORT: `file_type` is "csv" or "json". A saved report's
  // status line ends in a button that shows it in the file manager.
  void export_report(std::string_view file_type);
  // That button: the file manager shows the saved report selected.
  void show_saved_report();

  // --- clean_library_actions.cpp ---
  // The clean-mode selector's entry becomes `clean_mode`.
  void change_clean_mode();
  // CLEAN LIBRARY: checks the request and starts the copy worker.
  void create_clean_library();

  AppState state_;
  // Shared with the worker threads, which keep it alive while they run.
  std::shared_ptr<MessageQueue> messages_ = std::make_shared<MessageQueue>();
  std::unique_ptr<QApplication> owned_application_;
  std::unique_ptr<Dialogs> dialogs_;
  StartDetached start_detached_;
  StartThread start_thread_;
  ShowFile show_file_;
  // The running job's stop flag, shared with its worker; null while idle.
  std::shared_ptr<StopFlag> stop_;
  // Sorting: the column (-1: walk order), its direction, and the ranks of the
  // current records in that column for `ranks_language_`.
  int sort_column_ = -1;
  bool sort_descending_ = false;
  Ranks ranks_;
  int ranks_column_ = -1;
  std::string ranks_language_;
  std::string saved_report_;  // the report that the status line names
  // clean_decisions of the records for the clean mode and the choices.
  std::vector<CleanDecision> decisions_;
  // The progress label's parts.
  TimeLeft time_left_;
  std::string current_file_;
  QString font_family_;
  QMainWindow* main_window_ = nullptr;  // the main window; owns every widget
  bool compact_ = false;
  bool scan_stopped_ = false;    // the last scan was stopped: its notice shows
  bool shows_variants_ = false;  // the detail text holds the variants line
  bool fit_scheduled_ = false;
  // The section strip: the style it is for and its audit, and the number of
  // the latest selection, by which a thread's late audit is told apart.
  std::string strip_path_;
  std::shared_ptr<const local_style_library::SectionAudit> strip_audit_;
  std::uint64_t strip_request_ = 0;
  // The screen whose work area fit_to_screen follows, and that connection.
  QScreen* followed_screen_ = nullptr;
  QMetaObject::Connection work_area_changed_;
  const std::unique_ptr<WindowWidgets> ui_;
};

}  // namespace app_window
