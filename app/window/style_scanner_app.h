// The scanner application: one main window with every widget, the application
// state, the dark-and-gold theme, the busy and idle states, the progress bar,
// and the small actions that need no scan. The scan job, the results view, the
// reports and the clean library add their operations in their own files
// (scan_actions.cpp, results_view.cpp, report_actions.cpp,
// clean_library_actions.cpp). Everything here runs on the window thread.
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/logic/catalogue.h"
#include "app/logic/result_rows.h"
#include "app/logic/row_view.h"
#include "app/logic/worker_messages.h"
#include "app/window/dialogs.h"
#include "local_style_library/value.h"

class QApplication;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QTableView;
class QWidget;

namespace scanner_app {

class ActivityBar;
class ResultsModel;

// The folder of the running executable, links resolved.
std::filesystem::path app_dir();

// The first regular file among `app_dir()/app/name`, `app_dir()/name` and
// the file beside the program's code (the same folder here); the second
// candidate when none exists.
std::filesystem::path asset_path(std::string_view name);

// UTF-8 and QString.
QString q(std::string_view text);
std::string utf8(const QString& text);

// The current text of one widget (a label, a combo box or a text entry);
// setting it changes the shown text at once. For a read-only combo box the
// text must be one of its entries.
class TextVar {
 public:
  TextVar() = default;
  explicit TextVar(QLabel* label) : label_(label) {}
  explicit TextVar(QComboBox* combo) : combo_(combo) {}
  explicit TextVar(QLineEdit* entry) : entry_(entry) {}
  std::string get() const;
  void set(std::string_view text) const;

 private:
  QLabel* label_ = nullptr;
  QComboBox* combo_ = nullptr;
  QLineEdit* entry_ = nullptr;
};

// The keys of the summary cards, left to right.
inline constexpr std::array<std::string_view, 8> SUMMARY_KEYS{
    "found", "readable",         "complete",       "limited",
    "bad",   "duplicate_copies", "variant_groups", "usable"};

// Deliberately without Q_OBJECT: its `tr` would hide the catalogue's `tr`
// below. The class declares no signals or slots; connections use lambdas.
class StyleScannerApp : public QObject {
 public:
  // Builds the window in Dutch and schedules the first poll of the message
  // queue. Creates the QApplication when none exists yet (no command-line
  // arguments are read). `dialogs` defaults to the native dialogs.
  explicit StyleScannerApp(std::unique_ptr<Dialogs> dialogs = nullptr);
  ~StyleScannerApp() override;

  // The catalogue text of `key` in the current language, filled.
  std::string tr(std::string_view key, std::initializer_list<catalogue::Fill> values = {}) const;

  // Fusion style, palette and style sheet of the dark-and-gold theme.
  void _configure_style();

  // A standard push button: `text`, `command` on press, `width` average
  // characters wide (a longer caption widens it; a window too narrow for every
  // control narrows it towards its caption), gold on panel, hand pointer.
  QPushButton* button(QWidget* parent, const QString& text = {}, std::function<void()> command = {},
                      int width = 18);

  // Builds the seven regions of the window and every widget.
  void _build_ui();

  // The language selector's choice: its text becomes `language` ("en" for an
  // unknown name), then apply_language.
  void change_language();
  // The clean-mode selector's choice becomes `clean_mode`.
  void change_clean_mode();
  // Sets every translated text for `language` and redraws the table.
  void apply_language();

  // The folder dialog; a chosen folder becomes `scan_root` and is shown.
  void choose_folder();
  // Shows the selected row's folder (or `scan_root`) in the file manager.
  void open_selected_folder();
  // Hands OFFICIAL_WEBSITE to the default browser; nothing is reported.
  void open_website();

  // Enters (true) or leaves (false) the busy state.
  void set_scanning(bool active);
  // The progress bar pulses: maximum 100, value 0, a step every 12 ms.
  void start_activity_pulse();
  // The progress bar is determinate with max(1, maximum) and `value`.
  void show_determinate_progress(std::int64_t maximum, std::int64_t value = 0);

  // SCAN: checks the folder and starts the scan worker.
  void start_scan();
  // The scan worker's body: walks and analyses `root`, posting worker
  // messages through `post` only. Touches no widget and no state of the app.
  static void scan_worker(const std::filesystem::path& root, const PostMessage& post);
  // Drains the message queue and schedules itself 100 ms later.
  void poll_messages();

  // Writes the summary values into the summary cards.
  void update_summary();
  // The filter key of the filter selector's text (`all` when none matches);
  // also stored in `current_filter_key`.
  std::string selected_filter_key();
  // Whether `record` passes the filter and the (trimmed, lower-cased) search.
  bool record_matches(const Record& record, std::string_view filter_key,
                      std::string_view search) const;
  // Status text, advice text (current language) and row tag of `record`.
  StatusAndAdvice status_and_advice(const Record& record) const;
  // Rebuilds the results table from `records` under the filter and search.
  void refresh_table();
  // Recomposes the detail text of the selected row.
  void show_details();

  // The report row of `record`.
  Record report_record(const Record& record) const;
  // CLEAN LIBRARY: checks the request and starts the copy worker.
  void create_clean_library();
  // The copy worker's body: copies `eligible` below `source_root` into
  // `destination`, writes the manifest (using `all_records` for what was left
  // out) and posts worker messages through `post` only.
  static void copy_clean_library_worker(const std::filesystem::path& source_root,
                                        const std::filesystem::path& destination,
                                        const List& eligible, const std::string& selection_mode,
                                        const List& all_records, const PostMessage& post);
  // CSV or JSON REPORT: `file_type` is "csv" or "json".
  void export_report(std::string_view file_type);

  // Shows the window and enters the event loop; returns when the window is
  // closed, without waiting for any worker.
  int run();

  // The row identifier of the first selected table row; "" when none.
  std::string selected_iid() const;
  // The record shown under row identifier `iid`; nullptr when no row has it.
  const Record* record_for_iid(const std::string& iid) const;
  Dialogs& dialogs() { return *dialogs_; }

  // Starts `program` with `folder` as its one argument without waiting for it;
  // returns "" when it started, else the failure's message text. The window
  // starts the file manager through it; tests replace it.
  std::function<std::string(const std::string& program, const std::string& folder)> start_detached;

  // Application state (window thread only).
  std::string language = "nl";
  std::string scan_root;
  List records;
  Record summary = Record::object();
  // The record behind each row that the table shows, by row identifier ("r"
  // and the record's position in `records`); a view of the shown rows.
  const ResultRows& record_by_iid() const;
  // Shared with the worker threads, which keep it alive while they run.
  std::shared_ptr<MessageQueue> messages = std::make_shared<MessageQueue>();
  bool scanning = false;
  std::string clean_mode = "complete_limited";
  std::vector<std::string> filter_keys;
  std::vector<std::string> filter_values;
  std::string current_filter_key = "all";

  // Widgets (owned by `root`); each also carries its name as its object name.
  QMainWindow* root = nullptr;
  QLabel* title_label = nullptr;
  QLabel* subtitle_label = nullptr;
  QLabel* version_label = nullptr;
  QComboBox* language_combo = nullptr;  // object name "language_combo"
  TextVar language_var;
  QPushButton* choose_button = nullptr;
  QPushButton* scan_button = nullptr;
  QLabel* clean_mode_caption = nullptr;
  QComboBox* clean_mode_combo = nullptr;
  TextVar clean_mode_var;
  QPushButton* clean_button = nullptr;
  QPushButton* csv_button = nullptr;
  QPushButton* json_button = nullptr;
  QLabel* folder_caption = nullptr;
  QLabel* folder_label = nullptr;
  TextVar folder_var;
  QPushButton* open_button = nullptr;
  QPushButton* website_button = nullptr;
  QFrame* activity_frame = nullptr;
  QLabel* activity_indicator = nullptr;
  QLabel* status_label = nullptr;
  TextVar status_var;
  ActivityBar* progress = nullptr;
  // Per card key: its value label and its caption label.
  std::map<std::string, std::pair<QLabel*, QLabel*>, std::less<>> summary_labels;
  QLabel* filter_caption = nullptr;
  QComboBox* filter_combo = nullptr;
  TextVar filter_var;
  QLabel* search_caption = nullptr;
  QLineEdit* search_entry = nullptr;  // object name "search_entry"
  TextVar search_var;
  QTableView* tree = nullptr;
  ResultsModel* results_model = nullptr;
  QLabel* detail_title = nullptr;
  QLabel* detail_label = nullptr;
  TextVar detail_var;
  QLabel* read_only_label = nullptr;
  QLabel* help_label = nullptr;

 private:
  // The colours of the busy or idle state on the activity strip.
  void paint_activity(bool busy);

  std::unique_ptr<QApplication> owned_application_;
  std::unique_ptr<Dialogs> dialogs_;
  QString font_family_;
};

}  // namespace scanner_app
