// The scan job on the window side: starting a scan, starting a worker thread
// (scan or copy), and the drain of the message queue.
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <variant>

#include "app/logic/app_constants.h"
#include "app/logic/clean_library.h"
#include "app/logic/fat_names.h"
#include "app/logic/fixed_texts.h"
#include "app/logic/scan_job.h"
#include "app/window/activity_bar.h"
#include "app/window/core_names.h"
#include "app/window/qt_text.h"
#include "app/window/results_model.h"
#include "app/window/style_scanner_app.h"
#include "app/window/window_widgets.h"
#include "local_style_library/paths.h"

namespace app_window {

namespace fs = std::filesystem;

void StyleScannerApp::start_scan() {
  if (state_.scanning) return;
  std::error_code error;
  const fs::path root_path = local_style_library::path_from_text(state_.scan_root);
  if (state_.scan_root.empty() || !fs::is_directory(root_path, error)) {
    dialogs_->information(main_window_, APP_NAME, tr("select_first"));
    return;
  }
  replace_records({});
  state_.summary = Record::object();
  scan_stopped_ = false;
  ui_->detail_label->setText(QStringLiteral("\u2014"));
  ui_->reason_label->clear();
  ui_->reason_label->hide();
  ++strip_request_;
  ui_->section_strip->hide();
  set_status(tr("counting"));
  stop_ = std::make_shared<StopFlag>();
  current_file_.clear();
  time_left_ = TimeLeft();
  set_scanning(true);
  start_activity_pulse();
  // The worker co-owns the stop flag, which may outlive the window.
  start_worker(
      [root_path, stop = stop_](const PostMessage& post) {
        run_scan(root_path, post, 0, ScanControl{stop.get(), true});
      },
      [](std::string reason) { return WorkerMessage(FatalMessage{std::move(reason)}); });
}

void StyleScannerApp::start_worker(std::function<void(const PostMessage&)> body,
                                   std::function<WorkerMessage(std::string reason)> not_started) {
  // The worker co-owns the queue, so it may post until the process ends, also
  // after the window is gone. Nobody waits for it.
  std::shared_ptr<MessageQueue> queue = messages_;
  try {
    start_thread_([queue, body = std::move(body)] {
      // Capturing the queue by reference is enough here: it lives in the enclosing closure, which
      // outlasts the call of body.
      body([&queue](WorkerMessage message) { queue->post(std::move(message)); });
    });
  } catch (const std::exception& e) {
    // Posted rather than handled at once, so the failure reaches handle_message from a later poll,
    // after the caller has finished its own steps.
    queue->post(not_started(e.what()));
  }
}

void StyleScannerApp::poll_messages() {
  while (std::optional<WorkerMessage> message = messages_->take()) handle_message(*message);
  // Set only after the queue is empty, so there is a single chain of polls. With `this` as
  // context, Qt drops the pending call when the object is destroyed.
  QTimer::singleShot(100, this, &StyleScannerApp::poll_messages);
}

void StyleScannerApp::handle_message(WorkerMessage& message) {
  ActivityBar* progress = ui_->progress;
  if (auto* count = std::get_if<CountMessage>(&message)) {
    show_determinate_progress(count->total, 0);
    if (count->total == 0) set_status(tr("nothing"));
    // The analysis starts now.
    time_left_.start(TimeLeft::Clock::now());
    show_progress_detail(0, count->total);
  } else if (auto* step = std::get_if<ProgressMessage>(&message)) {
    progress->setValue(static_cast<int>(std::min<std::int64_t>(step->done, progress->maximum())));
    set_status(tr("scanning", {{"done", step->done}, {"total", step->total}}));
    show_progress_detail(step->done, step->total);
  } else if (auto* found = std::get_if<WalkProgressMessage>(&message)) {
    ui_->progress_label->setText(qstring(tr("files_found", {{"count", found->found}})));
  } else if (auto* file = std::get_if<CurrentFileMessage>(&message)) {
    current_file_ = file->filename;
    show_progress_detail(progress->value(), progress->maximum());
  } else if (auto* phase = std::get_if<PhaseMessage>(&message)) {
    set_status(tr(phase->key));
    ui_->progress_label->clear();
    start_activity_pulse();
  } else if (auto* done = std::get_if<DoneMessage>(&message)) {
    replace_records(std::move(done->records));
    state_.summary = std::move(done->summary);
    const std::int64_t found = state_.summary.int_or(key::FOUND, 0);
    show_determinate_progress(found, found);
    update_summary();
    refresh_table();
    set_scanning(false);
    set_status(tr("done", {{"total", found}}));
  } else if (std::holds_alternative<StoppedMessage>(message)) {
    // As the start of the scan left the window: no results, the cards as they
    // were; the notice over the empty table says why it is empty.
    scan_stopped_ = true;
    set_scanning(false);
    show_determinate_progress(1, 0);
    set_status(tr("scan_stopped"));
  } else if (auto* fatal = std::get_if<FatalMessage>(&message)) {
    set_scanning(false);
    progress->stop_pulse();
    set_status(tr("error") + ": " + fatal->message);
    dialogs_->error(main_window_, APP_NAME, fatal->message);
  } else if (auto* sections = std::get_if<SectionsMessage>(&message)) {
    take_sections(*sections);
  } else {
    handle_copy_message(message);
  }
}

void StyleScannerApp::handle_copy_message(WorkerMessage& message) {
  ActivityBar* progress = ui_->progress;
  // The end of a copy: in the status line on one line, and in a box.
  // The end of a copy: in the status line on one line, and in a box whose
  // second button shows the new library in the file manager.
  const auto show_copy_end = [this](const std::string& text, const Record& result) {
    std::string line = text;
    std::replace(line.begin(), line.end(), '\n', ' ');
    set_status(line);
    if (dialogs_->information_with_action(main_window_, APP_NAME, text, tr("show_library")))
      show_folder(std::string(result.text_or(key::PATH)));
  };
  if (auto* copy_step = std::get_if<CopyProgressMessage>(&message)) {
    progress->stop_pulse();
    const std::int64_t top = std::max<std::int64_t>(1, copy_step->total);
    show_determinate_progress(top, copy_step->done);
    set_status(tr("copying", {{"done", copy_step->done}, {"total", copy_step->total}}));
    show_progress_detail(copy_step->done, copy_step->total);
  } else if (auto* copied = std::get_if<CopyDoneMessage>(&message)) {
    set_scanning(false);
    progress->stop_pulse();
    progress->setValue(progress->maximum());
    show_copy_end(copy_result_text(state_.language, "copy_done", copied->result), copied->result);
    show_fat_notice(copied->fat_unsafe);
  } else if (auto* stopped = std::get_if<CopyStoppedMessage>(&message)) {
    set_scanning(false);
    progress->stop_pulse();
    show_copy_end(copy_result_text(state_.language, "copy_stopped", stopped->result),
                  stopped->result);
    show_fat_notice(stopped->fat_unsafe);
  } else if (auto* copy_fatal = std::get_if<CopyFatalMessage>(&message)) {
    set_scanning(false);
    progress->stop_pulse();
    const std::string text = tr("copy_error", {{"error", copy_fatal->message}});
    set_status(text);
    dialogs_->error(main_window_, APP_NAME, text);
  }
}

void StyleScannerApp::show_fat_notice(const std::vector<std::string>& names) {
  // A box of its own after the copy's: its text stays as it is.
  if (names.empty()) return;
  dialogs_->information(main_window_, APP_NAME,
                        app_logic::fat_notice_text(state_.language, names, FAT_NOTICE_NAMES));
}

void StyleScannerApp::show_progress_detail(std::int64_t done, std::int64_t total) {
  std::string text = current_file_;
  if (const std::optional<std::chrono::seconds> left =
          time_left_.estimate(done, total, TimeLeft::Clock::now())) {
    if (!text.empty()) text += "  \u00b7  ";
    text += time_left_text(*left, state_.language);
  }
  ui_->progress_label->setText(qstring(text));
}

}  // namespace app_window
