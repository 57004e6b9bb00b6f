// The clean library on the window side: the clean-mode selector, the request
// (checked and planned on the window thread) and the copy worker, which runs
// detached on its own thread and reports through the message queue only.
#include <QMainWindow>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/logic/app_constants.h"
#include "app/logic/catalogue.h"
#include "app/logic/clean_library.h"
#include "app/logic/time_stamps.h"
#include "app/platform/path_rules.h"
#include "app/window/style_scanner_app.h"

namespace scanner_app {

namespace fs = std::filesystem;
using local_style_library::Object;
using local_style_library::Value;

namespace {

// The keys that the copy worker reads: what decides a candidate or an
// exclusion, and what the manifest names.
constexpr std::string_view COPY_KEYS[] = {"record_type", "path", "quality_status", "duplicate_kind",
                                          "sha256"};

// Copies of the records with only those keys, owned by the worker, so that it
// never reads the window's state, even when the window closes mid-job.
List copy_job_records(const List& records) {
  List slim;
  slim.reserve(records.size());
  for (const Record& record : records) {
    Value entry = Value::object();
    for (std::string_view key : COPY_KEYS)
      if (const Value* value = record.find(key)) entry.set(key, *value);
    slim.push_back(std::move(entry));
  }
  return slim;
}

// The folder that holds the scan root, where the destination dialog starts;
// a drive or file-system root is its own start.
std::string dialog_start(const std::string& scan_root) {
  fs::path folder = platform::path_from_text(scan_root);
  if (folder.has_relative_path() && !folder.has_filename()) folder = folder.parent_path();
  if (folder.has_relative_path()) folder = folder.parent_path();
  return platform::path_text(folder);
}

}  // namespace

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
  // Later changes of the selector do not affect this job.
  const std::string mode = clean_mode;
  const std::string chosen =
      dialogs().choose_folder(root, tr("clean_location"), dialog_start(scan_root));
  if (chosen.empty()) return;

  CleanLibraryPlan plan;
  try {
    plan =
        plan_clean_library(platform::path_from_text(summary.text_or("root")),
                           platform::path_from_text(chosen), mode, local_time_stamp(system_now()));
  } catch (const DestinationInsideSource&) {
    dialogs().error(root, APP_NAME, tr("destination_inside_source"));
    return;
  } catch (const std::exception& e) {
    dialogs().error(root, APP_NAME, e.what());
    return;
  }

  List job_records = copy_job_records(records);
  List eligible = clean_library_candidates(job_records, mode);
  const auto total = static_cast<std::int64_t>(eligible.size());
  show_determinate_progress(total, 0);
  status_var.set(tr("copying", {{"done", 0}, {"total", total}}));
  set_scanning(true);

  // The thread keeps the queue alive itself and never keeps the program running.
  std::thread([queue = messages, source_root = plan.source_root, destination = plan.destination,
               eligible = std::move(eligible), job_records = std::move(job_records), mode] {
    copy_clean_library_worker(source_root, destination, eligible, mode, job_records,
                              [&queue](WorkerMessage message) { queue->post(std::move(message)); });
  }).detach();
}

void StyleScannerApp::copy_clean_library_worker(const fs::path& source_root,
                                                const fs::path& destination, const List& eligible,
                                                const std::string& selection_mode,
                                                const List& all_records, const PostMessage& post) {
  scanner_app::copy_clean_library_worker(source_root, destination, eligible, all_records,
                                         selection_mode, post);
}

}  // namespace scanner_app
