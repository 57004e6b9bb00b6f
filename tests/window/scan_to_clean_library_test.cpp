// The whole road in the window: SCAN on a folder of fixture styles, the
// results arriving through the poll, a CSV report, then a clean library whose
// copy_done reaches the status line and the information box.
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/app_constants.h"
#include "app/logic/report.h"
#include "app/platform/file_manager.h"
#include "app/window/dialogs.h"
#include "app/window/style_scanner_app.h"
#include "app/window/window_probe.h"
#include "fixtures/style_builder.h"
#include "support/files.h"
#include "window/window_test_helpers.h"

using app_window::RecordingDialogs;
using app_window::StyleScannerApp;
using window_tests::qstring;
namespace fs = std::filesystem;

class ScanToCleanLibraryTest : public QObject {
  Q_OBJECT

 private slots:
  void scanReportAndCleanLibrary() {
    const fs::path base =
        fs::canonical(fs::temp_directory_path()) /
        ("pelmora-road-" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    const fs::path source = base / "Styles";
    fixtures::StyleOptions limited;
    limited.mains = 2;
    fixtures::write_file(source / "Complete.sty", fixtures::complete_style());
    fixtures::write_file(source / "Backup" / "Complete copy.sty", fixtures::complete_style());
    fixtures::write_file(source / "Latin" / "Limited.sty", fixtures::make_style(limited));
    fixtures::write_file(source / "Broken.sty", fixtures::text_bytes("not a style file"));

    RecordingDialogs* dialogs = nullptr;
    const std::unique_ptr<StyleScannerApp> app = window_tests::new_window(dialogs);
    app_window::WindowProbe probe(*app);
    auto* status = probe.main_window()->findChild<QLabel*>("status_label");
    probe.state().scan_root = source.string();
    probe.start_scan();
    QTRY_VERIFY_WITH_TIMEOUT(!probe.state().scanning, 20000);
    QCOMPARE(probe.state().records.size(), std::size_t(4));

    dialogs->save_answers.push_back((base / "report.csv").string());
    probe.main_window()->findChild<QPushButton*>("csv_button")->click();
    QCOMPARE(
        qstring(fixtures::read_file(base / "report.csv")),
        qstring(app_logic::csv_report_text(app_logic::report_rows(probe.state().records, "nl"))));
    QCOMPARE(status->text(), qstring("Rapport opgeslagen: " + (base / "report.csv").string()));
    // The saved report's status line shows it in the file manager.
    std::vector<std::vector<app_logic::platform::Launch>> shown_files;
    probe.set_show_file([&](std::vector<app_logic::platform::Launch> launches, auto) {
      shown_files.push_back(std::move(launches));
    });
    auto* report = probe.main_window()->findChild<QPushButton*>("report_button");
    QVERIFY(!report->isHidden());
    QCOMPARE(report->text(), QString("TOON RAPPORT"));
    report->click();
    QCOMPARE(shown_files.size(), std::size_t(1));
    QCOMPARE(shown_files[0],
             app_logic::platform::show_file_launches(app_logic::platform::current_platform(),
                                                     (base / "report.csv").string()));
    std::vector<std::pair<std::string, std::string>> started;
    probe.set_start_detached([&](const std::string& program, const std::string& folder) {
      started.emplace_back(program, folder);
      return std::string();
    });
    dialogs->action_answers.push_back(true);  // the box's "Toon bibliotheek"

    dialogs->folder_answers.push_back(base.string());
    probe.main_window()->findChild<QPushButton*>("clean_button")->click();
    QVERIFY(probe.state().scanning);
    QVERIFY(report->isHidden());  // it belongs to the report's status line
    QTRY_VERIFY_WITH_TIMEOUT(!probe.state().scanning, 20000);

    // Complete + limited: the complete style (one of the exact pair) and the limited one.
    const RecordingDialogs::Call& box = dialogs->calls.back();
    QCOMPARE(qstring(box.kind), QString("information"));
    QCOMPARE(qstring(box.title), QString(app_logic::APP_NAME));
    QCOMPARE(qstring(box.detail), QString("Toon bibliotheek"));
    const QString prefix = "Opgeschoonde bibliotheek klaar: 2 styles gekopieerd, 0 kopieerfouten.";
    QVERIFY2(qstring(box.text).startsWith(prefix + "\n\n"), box.text.c_str());
    const fs::path library = box.text.substr(prefix.toUtf8().size() + 2);
    QCOMPARE(status->text(), prefix + "  " + qstring(library.string()));
    QCOMPARE(qstring(library.parent_path().string()), qstring(base.string()));
    QVERIFY(fs::exists(library / "Latin" / "Limited.sty"));
    QVERIFY(fs::exists(library / "Pelmora_Clean_Library_Manifest.json"));
    // Its button showed the new library in the file manager.
    const std::string file_manager(
        app_logic::platform::file_manager_program(app_logic::platform::current_platform()));
    QCOMPARE(started,
             (std::vector<std::pair<std::string, std::string>>{{file_manager, library.string()}}));
    QVERIFY(probe.main_window()->findChild<QPushButton*>("clean_button")->isEnabled());

    std::error_code ignored;
    fs::remove_all(base, ignored);
  }
};

QTEST_MAIN(ScanToCleanLibraryTest)
#include "scan_to_clean_library_test.moc"
