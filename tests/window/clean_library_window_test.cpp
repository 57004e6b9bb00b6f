// The clean-library button through the dialog seam: the scan_first box, the
// folder dialog, the destination rule, the busy state and the copy job.
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <thread>

#include "app/logic/app_constants.h"
#include "app/logic/catalogue.h"
#include "app/window/activity_bar.h"
#include "app/window/dialogs.h"
#include "app/window/style_scanner_app.h"
#include "local_style_library/json_text.h"
#include "local_style_library/paths.h"
#include "support/files.h"
#include "window/results_window.h"

using app_window::RecordingDialogs;
using app_window::StyleScannerApp;
using local_style_library::List;
using local_style_library::Object;
using local_style_library::Record;
namespace fs = std::filesystem;

using namespace window_tests;

class CleanLibraryWindowTest : public QObject, private ResultsWindow {
  Q_OBJECT

 private:
  // Takes worker messages from the queue until the copy job ends.
  app_logic::WorkerMessage wait_for_copy_end() {
    for (int i = 0; i < 1000; ++i) {
      while (auto message = probe().messages()->take()) {
        if (std::holds_alternative<app_logic::CopyDoneMessage>(*message) ||
            std::holds_alternative<app_logic::CopyFatalMessage>(*message))
          return *message;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    qFatal("the copy job did not end");
  }

 private slots:
  void init() { open_window(); }
  void cleanup() { close_window(); }

  void cleanLibraryBeforeAnyScanShowsScanFirst() {
    probe().create_clean_library();
    QCOMPARE(dialogs_->calls.size(), std::size_t(1));
    QCOMPARE(qstring(dialogs_->calls[0].kind), QString("information"));
    QCOMPARE(qstring(dialogs_->calls[0].text), QString("Voer eerst een scan uit."));
  }

  void cleanLibraryButtonStartsTheCopyJob() {
    give_results();
    // "Alleen volledig": complete styles only.
    auto* combo = probe().main_window()->findChild<QComboBox*>("clean_mode_combo");
    choose(combo, combo->findText("Alleen volledig"));
    QCOMPARE(qstring(probe().state().clean_mode), QString("complete"));
    dialogs_->folder_answers.push_back(base_.string());
    probe().main_window()->findChild<QPushButton*>("clean_button")->click();

    QCOMPARE(dialogs_->calls.size(), std::size_t(1));
    QCOMPARE(qstring(dialogs_->calls[0].kind), QString("folder"));
    QCOMPARE(qstring(dialogs_->calls[0].title), qstring(probe().tr("clean_location")));
    QCOMPARE(qstring(dialogs_->calls[0].text),
             qstring(base_.string()));  // the folder holding the scan root
    QVERIFY(probe().state().scanning);
    QVERIFY(!probe().main_window()->findChild<QPushButton*>("clean_button")->isEnabled());
    QVERIFY(!probe().main_window()->findChild<QPushButton*>("csv_button")->isEnabled());
    QCOMPARE(probe().main_window()->findChild<QLabel*>("status_label")->text(),
             QString("Opgeschoonde bibliotheek maken: 0/1"));

    const app_logic::WorkerMessage end = wait_for_copy_end();
    QVERIFY(std::holds_alternative<app_logic::CopyDoneMessage>(end));
    const Record& result = std::get<app_logic::CopyDoneMessage>(end).result;
    QCOMPARE(result.int_or(key::COPIED), std::int64_t(1));
    const fs::path library(std::string(result.text_or(key::PATH)));
    QCOMPARE(qstring(library.parent_path().string()), qstring(base_.string()));
    QVERIFY(qstring(library.filename().string()).startsWith("Pelmora_Clean_Library_Complete_"));
    QCOMPARE(qstring(fixtures::read_file(library / "Complete.sty")), QString("complete bytes"));
    QVERIFY(!fs::exists(library / "Latin"));
    const Record manifest = local_style_library::parse_json(
        fixtures::read_file(library / "Pelmora_Clean_Library_Manifest.json"));
    QCOMPARE(qstring(std::string(manifest.find(key::EXCLUDED)->as_list()[0].text_or(key::REASON))),
             QString("beperkt - gebruiker koos alleen volledig"));
  }

  void cleanLibraryInsideTheSourceIsRefused() {
    give_results();
    dialogs_->folder_answers.push_back((source_ / "Latin").string());
    probe().main_window()->findChild<QPushButton*>("clean_button")->click();
    QCOMPARE(dialogs_->calls.size(), std::size_t(2));
    QCOMPARE(qstring(dialogs_->calls[1].kind), QString("error"));
    QCOMPARE(qstring(dialogs_->calls[1].title), QString(app_logic::APP_NAME));
    QCOMPARE(qstring(dialogs_->calls[1].text),
             QString("Kies een plaats buiten de gescande bronmap."));
    QVERIFY(!probe().state().scanning);
    QCOMPARE(std::distance(fs::directory_iterator(source_ / "Latin"), fs::directory_iterator()),
             std::ptrdiff_t(1));
  }

  // Neither worker thread may fail to start without a word: the job ends as a
  // failed job of its kind does.
  void workersThatCannotStartEndAsFailedJobs() {
    give_results();
    probe().set_start_thread(
        [](std::function<void()>) { throw std::runtime_error("geen thread"); });
    dialogs_->folder_answers.push_back(base_.string());
    probe().main_window()->findChild<QPushButton*>("clean_button")->click();
    QTRY_VERIFY(!probe().state().scanning);
    QCOMPARE(dialogs_->calls.size(), std::size_t(2));
    QCOMPARE(qstring(dialogs_->calls[1].kind + ":" + dialogs_->calls[1].text),
             QString("error:De opgeschoonde bibliotheek kon niet worden gemaakt: geen thread"));
    QVERIFY(probe().main_window()->findChild<QPushButton*>("clean_button")->isEnabled());

    probe().main_window()->findChild<QPushButton*>("scan_button")->click();
    QVERIFY(probe().state().scanning);
    QTRY_VERIFY(!probe().state().scanning);
    QCOMPARE(dialogs_->calls.size(), std::size_t(3));
    QCOMPARE(qstring(dialogs_->calls[2].kind + ":" + dialogs_->calls[2].text),
             QString("error:geen thread"));
    QCOMPARE(probe().main_window()->findChild<QLabel*>("status_label")->text(),
             QString("Fout: geen thread"));
    QVERIFY(!probe().main_window()->findChild<app_window::ActivityBar*>("progress")->pulsing());
  }

  void cancelledFolderDialogDoesNothing() {
    give_results();
    probe().main_window()->findChild<QPushButton*>("clean_button")->click();
    QCOMPARE(dialogs_->calls.size(), std::size_t(1));
    QVERIFY(!probe().state().scanning);
  }

  void folderDialogStartsBesideTheScannedFolder_data() {
    QTest::addColumn<QString>("scan_root");
    QTest::addColumn<QString>("start");
    if (local_style_library::platform_path_rule() == local_style_library::PathRule::windows) {
      QTest::newRow("a folder starts in its parent") << "E:\\Styles\\Pop"
                                                     << "E:\\Styles";
      QTest::newRow("a trailing separator changes nothing") << "E:\\Styles\\Pop\\"
                                                            << "E:\\Styles";
      QTest::newRow("the other separator too") << "E:/Styles/Pop"
                                               << "E:\\Styles";
      QTest::newRow("a drive's root starts in itself") << "E:\\"
                                                       << "E:\\";
      return;
    }
    QTest::newRow("a folder starts in its parent") << "/music/styles"
                                                   << "/music";
    QTest::newRow("a trailing separator changes nothing") << "/music/styles/"
                                                          << "/music";
    QTest::newRow("a file-system root starts in itself") << "/"
                                                         << "/";
  }
  void folderDialogStartsBesideTheScannedFolder() {
    QFETCH(QString, scan_root);
    QFETCH(QString, start);
    give_results();
    probe().state().scan_root = scan_root.toStdString();
    probe().main_window()->findChild<QPushButton*>("clean_button")->click();  // cancelled
    QCOMPARE(dialogs_->calls.size(), std::size_t(1));
    QCOMPARE(qstring(dialogs_->calls[0].text), start);
  }
};

QTEST_MAIN(CleanLibraryWindowTest)
#include "clean_library_window_test.moc"
