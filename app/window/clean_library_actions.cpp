// The clean library on the window side: the clean-mode selector, the request
// and the copy worker's body.
// Not built yet: the mode follows the selector and, without results, the
// `scan_first` box appears; no library is created.
#include <QMainWindow>

#include "app/logic/app_constants.h"
#include "app/logic/catalogue.h"
#include "app/window/style_scanner_app.h"

namespace scanner_app {

void StyleScannerApp::change_clean_mode() {
  const std::string shown = clean_mode_var.get();
  for (const catalogue::CleanMode& mode : catalogue::CLEAN_MODES) {
    if (tr(mode.text_key) == shown) {
      clean_mode = std::string(mode.mode);
      return;
    }
  }
}

void StyleScannerApp::create_clean_library() {
  if (records.empty()) {
    dialogs().information(root, APP_NAME, tr("scan_first"));
    return;
  }
  // Not built yet: no dialog opens and nothing is copied.
}

void StyleScannerApp::copy_clean_library_worker(const std::filesystem::path& /*source_root*/,
                                                const std::filesystem::path& /*destination*/,
                                                const List& /*eligible*/,
                                                const std::string& /*selection_mode*/,
                                                const List& /*all_records*/,
                                                const PostMessage& post) {
  post(CopyFatalMessage{"the clean library is not built yet"});
}

}  // namespace scanner_app
