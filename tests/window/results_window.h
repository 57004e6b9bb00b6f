// A window on a recording dialog seam, given the results of a small scan of
// two styles, for the tests of the buttons that act on results.
#pragma once

#include <QString>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include "app/window/dialogs.h"
#include "app/window/style_scanner_app.h"
#include "app/window/window_probe.h"
#include "local_style_library/value.h"
#include "local_style_library/vocabulary.h"
#include "support/records.h"
#include "window/window_test_helpers.h"

namespace window_tests {

namespace fs = std::filesystem;
namespace key = app_logic::key;
namespace status = local_style_library::status;
using local_style_library::Object;
using local_style_library::Record;

inline void write(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

class ResultsWindow {
 protected:
  std::unique_ptr<app_window::StyleScannerApp> app_;
  app_window::RecordingDialogs* dialogs_ = nullptr;
  fs::path base_;
  fs::path source_;

  app_window::WindowProbe probe() { return app_window::WindowProbe(*app_); }

  // A new window and an empty folder `source_` to scan, below `base_`.
  void open_window() {
    app_ = new_window(dialogs_);
    base_ = fs::canonical(fs::temp_directory_path()) /
            ("pelmora-window-" +
             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    source_ = base_ / "Styles";
    fs::create_directories(source_);
  }

  void close_window() {
    app_.reset();
    std::error_code ignored;
    fs::remove_all(base_, ignored);
  }

  // Results of a scan of `source_`, as the scan job would hand them over.
  void give_results() {
    write(source_ / "Complete.sty", "complete bytes");
    write(source_ / "Latin" / "Limited.sty", "limited bytes");
    probe().state().scan_root = source_.string();
    probe().set_records(
        {fixtures::as_scanned(fixtures::style_record(source_ / "Complete.sty", status::COMPLETE)),
         fixtures::as_scanned(
             fixtures::style_record(source_ / "Latin" / "Limited.sty", status::LIMITED))});
    probe().state().summary = Record(Object{{key::ROOT, source_.string()}, {key::FOUND, 2}});
    probe().set_scanning(false);
  }
};

}  // namespace window_tests
