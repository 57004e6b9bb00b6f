// The one test accessor of the main window. Tests and the screenshot tool find
// widgets by their object names (`widget`) and reach the application state,
// the two seams (file manager, worker threads) and the operations that they
// drive without a widget through this class; the window keeps everything else
// private. Window thread only.
#pragma once

#include <QMainWindow>
#include <QtGlobal>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "app/window/core_names.h"
#include "app/window/style_scanner_app.h"

namespace app_window {

class WindowProbe {
 public:
  explicit WindowProbe(StyleScannerApp& app) : app_(app) {}

  QMainWindow* main_window() const { return app_.main_window_; }
  // The widget of type T named `name`; ends the program when there is none.
  template <typename T>
  T* widget(const char* name) const {
    T* found = app_.main_window_->findChild<T*>(name);
    if (found == nullptr) qFatal("no widget named %s", name);
    return found;
  }

  AppState& state() { return app_.state_; }
  const std::shared_ptr<MessageQueue>& messages() const { return app_.messages_; }
  void set_start_detached(StartDetached start) { app_.start_detached_ = std::move(start); }
  void set_start_thread(StartThread start) { app_.start_thread_ = std::move(start); }

  std::string tr(std::string_view key, std::initializer_list<catalogue::Fill> values = {}) const {
    return app_.tr(key, values);
  }
  void choose_folder() { app_.choose_folder(); }
  void start_scan() { app_.start_scan(); }
  void create_clean_library() { app_.create_clean_library(); }
  void set_scanning(bool active) { app_.set_scanning(active); }
  void start_activity_pulse() { app_.start_activity_pulse(); }
  void show_determinate_progress(std::int64_t maximum, std::int64_t value = 0) {
    app_.show_determinate_progress(maximum, value);
  }
  void update_summary() { app_.update_summary(); }
  void refresh_table() { app_.refresh_table(); }
  // Results as a scan would hand them over (state().records is for reading).
  void set_records(List records) { app_.replace_records(std::move(records)); }
  // What the window does with a worker message, without the queue's poll.
  void handle_message(WorkerMessage message) { app_.handle_message(message); }
  // A click on the heading of `column`.
  void sort_by_column(int column) { app_.sort_by_column(column); }
  // The running job's stop flag; null while idle.
  const std::shared_ptr<StopFlag>& stop_flag() const { return app_.stop_; }
  // The time-left estimate counts from `start` (as if the job began then).
  void start_time_left_at(TimeLeft::Clock::time_point start) { app_.time_left_.start(start); }
  // The seam through which a file is shown selected in the file manager.
  void set_show_file(ShowFile show) { app_.show_file_ = std::move(show); }

  // The row identifier of table row `row`; "" outside the rows.
  std::string iid(int row) const;
  // The record that the table shows under `iid`; nullptr when no row has it.
  const Record* record_for_iid(std::string_view iid) const;

 private:
  StyleScannerApp& app_;
};

}  // namespace app_window
