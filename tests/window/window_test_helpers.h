// What the window tests share: a window on a recording dialog seam, a real
// scan of a folder in it, texts as QString, choosing a selector's entry as a
// user does, the selectors' entries of a language and of a filter, and the
// results table's columns by key.
#pragma once

#include <QComboBox>
#include <QMainWindow>
#include <QString>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string_view>

#include "app/logic/catalogue.h"
#include "app/logic/table_columns.h"
#include "app/window/dialogs.h"
#include "app/window/qt_text.h"
#include "app/window/style_scanner_app.h"
#include "app/window/window_probe.h"

namespace window_tests {

using app_window::qstring;

// A new window whose dialogs are recorded and answered by `dialogs`, which
// the window owns.
inline std::unique_ptr<app_window::StyleScannerApp> new_window(
    app_window::RecordingDialogs*& dialogs) {
  auto owned = std::make_unique<app_window::RecordingDialogs>();
  dialogs = owned.get();
  return std::make_unique<app_window::StyleScannerApp>(std::move(owned));
}

// Scans `folder` in the window of `probe` as SCAN does, then shows the
// window at 1500 x 900, not maximised. Fails the running test where the scan
// takes more than 20 s or the window does not show.
inline void scan_and_show(app_window::WindowProbe probe, const std::filesystem::path& folder) {
  probe.state().scan_root = folder.string();
  probe.start_scan();
  QTRY_VERIFY_WITH_TIMEOUT(!probe.state().scanning, 20000);
  probe.main_window()->setWindowState(Qt::WindowNoState);
  probe.main_window()->resize(1500, 900);
  probe.main_window()->show();
  QVERIFY(QTest::qWaitForWindowExposed(probe.main_window()));
}

// Chooses entry `index` of `combo` as a user does: the entry shows, and the
// selector reports the choice.
inline void choose(QComboBox* combo, int index) {
  combo->setCurrentIndex(index);
  emit combo->activated(index);
}

// The language selector's entry of the language `code`; -1 for none.
inline int index_of_language(std::string_view code) {
  const auto& languages = app_logic::catalogue::LANGUAGE_NAMES;
  for (std::size_t i = 0; i < languages.size(); ++i)
    if (languages[i].code == code) return int(i);
  return -1;
}

// The filter selector's entry of the filter `key`; -1 for none.
inline int index_of_filter(std::string_view key) {
  const auto& keys = app_logic::catalogue::FILTER_KEYS;
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == key) return int(i);
  return -1;
}

// The results table's column `key`, counted from 0; a key that no column has
// does not compile.
consteval int column(std::string_view key) { return int(app_logic::column_of(key)); }

}  // namespace window_tests
