// The report buttons through the dialog seam: the scan_first box, the save
// dialog, the format of the button pressed, the status line and the error box.
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/logic/app_constants.h"
#include "app/logic/catalogue.h"
#include "app/logic/report.h"
#include "app/window/dialogs.h"
#include "app/window/style_scanner_app.h"
#include "local_style_library/json_text.h"
#include "support/files.h"
#include "window/results_window.h"

using app_window::RecordingDialogs;
using app_window::StyleScannerApp;
using local_style_library::List;
using local_style_library::Object;
using local_style_library::Record;
namespace fs = std::filesystem;

using namespace window_tests;

class ReportWindowTest : public QObject, private ResultsWindow {
  Q_OBJECT

 private slots:
  // Runs before every test and every data row, so recorded calls and queued answers start afresh
  // and calls can be counted from zero.
  void init() { open_window(); }
  void cleanup() { close_window(); }

  void buttonsBeforeAnyScanShowScanFirst_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("csv report") << "csv_button";
    QTest::newRow("json report") << "json_button";
  }
  void buttonsBeforeAnyScanShowScanFirst() {
    QFETCH(QString, button);
    probe().main_window()->findChild<QPushButton*>(button)->click();
    QCOMPARE(dialogs_->calls.size(), std::size_t(1));
    QCOMPARE(qstring(dialogs_->calls[0].kind), QString("information"));
    QCOMPARE(qstring(dialogs_->calls[0].title), QString(app_logic::APP_NAME));
    QCOMPARE(qstring(dialogs_->calls[0].text), QString("Voer eerst een scan uit."));
  }

  void reportFormatFollowsTheButton_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("file_name");
    QTest::addColumn<QString>("detail");
    QTest::newRow("csv button, name ending in .json") << "csv_button"
                                                      << "report.json"
                                                      << ".csv CSV *.csv";
    QTest::newRow("json button, name ending in .csv") << "json_button"
                                                      << "report.csv"
                                                      << ".json JSON *.json";
  }
  void reportFormatFollowsTheButton() {
    QFETCH(QString, button);
    QFETCH(QString, file_name);
    QFETCH(QString, detail);
    give_results();
    const fs::path target = base_ / file_name.toStdString();
    dialogs_->save_answers.push_back(target.string());
    probe().main_window()->findChild<QPushButton*>(button)->click();

    QCOMPARE(dialogs_->calls.size(), std::size_t(1));
    const RecordingDialogs::Call& call = dialogs_->calls[0];
    QCOMPARE(qstring(call.kind), QString("save"));
    QCOMPARE(qstring(call.title),
             qstring(probe().tr(button == "csv_button" ? "export_csv" : "export_json")));
    QCOMPARE(qstring(call.detail), detail);
    const QString extension = button == "csv_button" ? "csv" : "json";
    QVERIFY2(QRegularExpression("^Pelmora_Style_Scan_\\d{8}_\\d{6}\\." + extension + "$")
                 .match(qstring(call.text))
                 .hasMatch(),
             call.text.c_str());
    QCOMPARE(probe().main_window()->findChild<QLabel*>("status_label")->text(),
             qstring("Rapport opgeslagen: " + target.string()));

    const std::string written = fixtures::read_file(target);
    const List rows = app_logic::report_rows(probe().state().records, "nl");
    if (button == "csv_button") {
      QCOMPARE(qstring(written), qstring(app_logic::csv_report_text(rows)));
    } else {
      const Record report = local_style_library::parse_json(written);
      QCOMPARE(qstring(std::string(report.text_or(key::SCAN_ROOT))), qstring(source_.string()));
      QCOMPARE(report.find(key::RESULTS)->as_list().size(), std::size_t(2));
      QCOMPARE(qstring(std::string(report.find(key::RESULTS)->as_list()[0].text_or(key::STATUS))),
               QString("Volledig"));
    }
  }

  void cancelledSaveDialogDoesNothing() {
    give_results();
    const QString before = probe().main_window()->findChild<QLabel*>("status_label")->text();
    probe().main_window()->findChild<QPushButton*>("csv_button")->click();
    QCOMPARE(dialogs_->calls.size(), std::size_t(1));
    QCOMPARE(probe().main_window()->findChild<QLabel*>("status_label")->text(), before);
  }

  void reportThatCannotBeSavedShowsSaveError() {
    give_results();
    const QString before = probe().main_window()->findChild<QLabel*>("status_label")->text();
    dialogs_->save_answers.push_back((base_ / "missing" / "r.json").string());
    probe().main_window()->findChild<QPushButton*>("json_button")->click();
    QCOMPARE(dialogs_->calls.size(), std::size_t(2));
    QCOMPARE(qstring(dialogs_->calls[1].kind), QString("error"));
    QCOMPARE(qstring(dialogs_->calls[1].title), QString(app_logic::APP_NAME));
    QVERIFY(qstring(dialogs_->calls[1].text).startsWith("Rapport kon niet worden opgeslagen: "));
    QVERIFY(qstring(dialogs_->calls[1].text)
                .contains(qstring((base_ / "missing" / "r.json").string())));
    QCOMPARE(probe().main_window()->findChild<QLabel*>("status_label")->text(), before);
  }

  // The scanned folder is never written, nor any style file: an error box in
  // the window's language, and no report.
  void reportInsideTheScannedFolderOrOverAStyleIsRefused_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("relative");
    QTest::newRow("json report in the scanned folder") << "json_button"
                                                       << "Styles/report.json";
    QTest::newRow("csv report in a sub-folder") << "csv_button"
                                                << "Styles/Latin/report.csv";
    QTest::newRow("csv report over a style") << "csv_button"
                                             << "Styles/Complete.sty";
    QTest::newRow("json report over a style elsewhere") << "json_button"
                                                        << "Elsewhere/Other.sty";
  }
  void reportInsideTheScannedFolderOrOverAStyleIsRefused() {
    QFETCH(QString, button);
    QFETCH(QString, relative);
    give_results();
    write(base_ / "Elsewhere" / "Other.sty", "other style bytes");
    const fs::path target = base_ / relative.toStdString();
    const bool existed = fs::exists(target);
    const std::string before = fixtures::read_file(target);
    const QString status = probe().main_window()->findChild<QLabel*>("status_label")->text();
    probe().state().language = "en";
    dialogs_->save_answers.push_back(target.string());
    probe().main_window()->findChild<QPushButton*>(button)->click();

    QCOMPARE(dialogs_->calls.size(), std::size_t(2));
    QCOMPARE(qstring(dialogs_->calls[1].kind), QString("error"));
    QCOMPARE(qstring(dialogs_->calls[1].title), QString(app_logic::APP_NAME));
    QCOMPARE(qstring(dialogs_->calls[1].text),
             QString("Choose a place for the report outside the scanned folder, and not over a "
                     "style file."));
    QCOMPARE(fs::exists(target), existed);
    QCOMPARE(qstring(fixtures::read_file(target)), qstring(before));
    QCOMPARE(probe().main_window()->findChild<QLabel*>("status_label")->text(), status);
  }
};

QTEST_MAIN(ReportWindowTest)
#include "report_window_test.moc"
