// The scan job on the window side: starting a scan, the scan worker's body and
// the drain of the message queue.
// Not built yet: SCAN only checks the chosen folder, the worker reports that
// it cannot scan, and the poll drains the queue without acting on messages.
#include <QMainWindow>
#include <QTimer>
#include <filesystem>
#include <system_error>

#include "app/logic/app_constants.h"
#include "app/window/style_scanner_app.h"

namespace scanner_app {

void StyleScannerApp::start_scan() {
  if (scanning) return;
  std::error_code error;
  const std::filesystem::path root_path(std::u8string(scan_root.begin(), scan_root.end()));
  if (scan_root.empty() || !std::filesystem::is_directory(root_path, error)) {
    dialogs().information(root, APP_NAME, tr("select_first"));
    return;
  }
  // The scan itself is not built yet: nothing starts.
}

void StyleScannerApp::scan_worker(const std::filesystem::path& /*root*/, const PostMessage& post) {
  post(FatalMessage{"the scan is not built yet"});
}

void StyleScannerApp::poll_messages() {
  while (std::optional<WorkerMessage> message = messages->take()) {
    // Handling of each message kind is not built yet; every message is dropped.
  }
  QTimer::singleShot(100, this, &StyleScannerApp::poll_messages);
}

}  // namespace scanner_app
