// The clean library on the window side: the clean-mode selector and the
// request, checked and prepared on the window thread; the copy worker runs on
// its own thread and reports through the message queue only.
#include <QComboBox>
#include <QMainWindow>
#include <exception>
#include <string>
#include <utility>

#include "app/logic/app_constants.h"
#include "app/logic/catalogue.h"
#include "app/logic/clean_library.h"
#include "app/logic/time_stamps.h"
#include "app/logic/window_folders.h"
#include "app/window/core_names.h"
#include "app/window/style_scanner_app.h"
#include "app/window/window_widgets.h"
#include "local_style_library/paths.h"

namespace app_window {

void StyleScannerApp::change_clean_mode() {
  const int index = ui_->clean_mode_combo->currentIndex();
  if (index >= 0 && index < int(catalogue::CLEAN_MODES.size()))
    state_.clean_mode = std::string(catalogue::CLEAN_MODES[std::size_t(index)].mode);
  // What the library keeps follows the mode: the marks of the groups too.
  update_decisions();
  refresh_table();
}

void StyleScannerApp::create_clean_library() {
  if (state_.records.empty()) {
    dialogs_->information(main_window_, APP_NAME, tr("scan_first"));
    return;
  }
  // Later changes of the selector do not affect this job.
  const std::string mode = state_.clean_mode;
  const std::string chosen = dialogs_->choose_folder(main_window_, tr("clean_location"),
                                                     destination_dialog_start(state_.scan_root));
  if (chosen.empty()) return;

  std::shared_ptr<CleanLibraryJob> job;
  try {
    job = std::make_shared<CleanLibraryJob>(prepare_clean_library(
        state_.records, state_.summary, local_style_library::path_from_text(chosen), mode,
        local_time_stamp(system_now()), local_style_library::platform_path_rule(), state_.choices));
  } catch (const DestinationInsideSource&) {
    dialogs_->error(main_window_, APP_NAME, tr("destination_inside_source"));
    return;
  } catch (const std::exception& e) {
    dialogs_->error(main_window_, APP_NAME, e.what());
    return;
  }

  const auto total = static_cast<std::int64_t>(job->candidates.size());
  show_determinate_progress(total, 0);
  set_status(tr("copying", {{"done", 0}, {"total", total}}));
  stop_ = std::make_shared<StopFlag>();
  current_file_.clear();
  time_left_ = TimeLeft();
  time_left_.start(TimeLeft::Clock::now());
  set_scanning(true);
  start_worker(
      [job, stop = stop_](const PostMessage& post) {
        copy_clean_library_worker(*job, post, system_now, local_style_library::platform_path_rule(),
                                  stop.get());
      },
      [](std::string reason) { return WorkerMessage(CopyFatalMessage{std::move(reason)}); });
}

}  // namespace app_window
