// The scan job on the window side: starting a scan, the scan worker's body and
// the drain of the message queue.
#include <QMainWindow>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <variant>

#include "app/logic/app_constants.h"
#include "app/logic/scan_job.h"
#include "app/window/activity_bar.h"
#include "app/window/results_model.h"
#include "app/window/style_scanner_app.h"

namespace scanner_app {

namespace fs = std::filesystem;

void StyleScannerApp::start_scan() {
  if (scanning) return;
  std::error_code error;
  const fs::path root_path(std::u8string(scan_root.begin(), scan_root.end()));
  if (scan_root.empty() || !fs::is_directory(root_path, error)) {
    dialogs().information(root, APP_NAME, tr("select_first"));
    return;
  }
  records.clear();
  summary = Record::object();
  results_model->show_records(records);
  detail_var.set("—");
  status_var.set(tr("counting"));
  set_scanning(true);
  start_activity_pulse();
  // The worker co-owns the queue, so it may post until the process ends,
  // also after the window is gone. Nobody waits for it.
  std::shared_ptr<MessageQueue> queue = messages;
  try {
    std::thread([root_path, queue] {
      scan_worker(root_path, [queue](WorkerMessage message) { queue->post(std::move(message)); });
    }).detach();
  } catch (const std::exception& e) {
    progress->stop_pulse();
    set_scanning(false);
    status_var.set(tr("error") + ": " + e.what());
    dialogs().error(root, APP_NAME, e.what());
  }
}

void StyleScannerApp::scan_worker(const fs::path& root, const PostMessage& post) {
  run_scan(root, post, 0);
}

void StyleScannerApp::poll_messages() {
  while (std::optional<WorkerMessage> message = messages->take()) {
    if (auto* count = std::get_if<CountMessage>(&*message)) {
      show_determinate_progress(count->total, 0);
      if (count->total == 0) status_var.set(tr("nothing"));
    } else if (auto* step = std::get_if<ProgressMessage>(&*message)) {
      progress->setValue(static_cast<int>(std::min<std::int64_t>(step->done, progress->maximum())));
      status_var.set(tr("scanning", {{"done", step->done}, {"total", step->total}}));
    } else if (auto* phase = std::get_if<PhaseMessage>(&*message)) {
      status_var.set(tr(phase->key));
      start_activity_pulse();
    } else if (auto* done = std::get_if<DoneMessage>(&*message)) {
      records = std::move(done->records);
      summary = std::move(done->summary);
      const std::int64_t found = summary.int_or("found", 0);
      show_determinate_progress(found, found);
      update_summary();
      refresh_table();
      set_scanning(false);
      status_var.set(tr("done", {{"total", found}}));
    } else if (auto* fatal = std::get_if<FatalMessage>(&*message)) {
      set_scanning(false);
      progress->stop_pulse();
      status_var.set(tr("error") + ": " + fatal->message);
      dialogs().error(root, APP_NAME, fatal->message);
    } else if (auto* copy_step = std::get_if<CopyProgressMessage>(&*message)) {
      progress->stop_pulse();
      const std::int64_t top = std::max<std::int64_t>(1, copy_step->total);
      show_determinate_progress(top, copy_step->done);
      status_var.set(tr("copying", {{"done", copy_step->done}, {"total", copy_step->total}}));
    } else if (auto* copied = std::get_if<CopyDoneMessage>(&*message)) {
      set_scanning(false);
      progress->stop_pulse();
      progress->setValue(progress->maximum());
      const std::string text = tr("copy_done", {{"copied", copied->result.int_or("copied", 0)},
                                                {"failed", copied->result.int_or("failed", 0)},
                                                {"path", copied->result.text_or("path")}});
      std::string line = text;
      for (char& c : line) {
        if (c == '\n') c = ' ';
      }
      status_var.set(line);
      dialogs().information(root, APP_NAME, text);
    } else if (auto* copy_fatal = std::get_if<CopyFatalMessage>(&*message)) {
      set_scanning(false);
      progress->stop_pulse();
      const std::string text = tr("copy_error", {{"error", copy_fatal->message}});
      status_var.set(text);
      dialogs().error(root, APP_NAME, text);
    }
  }
  QTimer::singleShot(100, this, &StyleScannerApp::poll_messages);
}

}  // namespace scanner_app
