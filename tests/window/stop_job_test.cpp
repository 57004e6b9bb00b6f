// STOP and Esc end a running scan or copy job: the button shows only while a
// job runs; a stopped scan leaves the window as the scan's start left it; a
// stopped copy writes the manifest of what it handled and says so. And the
// label beside the progress bar while a job runs.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/logic/catalogue.h"
#include "app/window/activity_bar.h"
#include "app/window/dialogs.h"
#include "app/window/style_scanner_app.h"
#include "local_style_library/json_text.h"
#include "support/files.h"
#include "window/results_window.h"

using local_style_library::Record;
namespace fs = std::filesystem;

using namespace window_tests;

class StopJobTest : public QObject, private ResultsWindow {
  Q_OBJECT

 private:
  // The worker body that the window would run on a thread of its own.
  std::function<void()> worker_;

  QPushButton* button(const char* name) { return probe().widget<QPushButton>(name); }
  QString status() { return probe().widget<QLabel>("status_label")->text(); }

  // Holds the worker back until the test runs it.
  void hold_workers() {
    // Must come before the click that starts a job. There is room for one body: a second start
    // would replace the first.
    probe().set_start_thread([this](std::function<void()> body) { worker_ = std::move(body); });
  }
  // Runs the held worker to its end, then the poll that shows its messages.
  void run_worker() {
    // A failed check here leaves only this helper; the calling test goes on.
    QVERIFY(worker_ != nullptr);
    // The exchange empties worker_, so cleanup() cannot run the body again. The join blocks the
    // window's thread, so all that the body posts is waiting before the poll below looks.
    std::thread(std::exchange(worker_, nullptr)).join();
    // The retry keeps the event loop turning, which the window needs to take the messages and end
    // the scanning state.
    QTRY_VERIFY(!probe().state().scanning);
  }

 private slots:
  void init() { open_window(); }
  void cleanup() {
    // A test that fails between the click and run_worker() leaves its body here; it runs while the
    // window still exists.
    if (worker_) std::thread(std::exchange(worker_, nullptr)).join();
    close_window();
  }

  void stopShowsOnlyWhileAJobRunsAtTheEndOfTheStatusLine() {
    QVERIFY(button("stop_button")->isHidden());
    probe().set_scanning(true);
    QVERIFY(!button("stop_button")->isHidden());
    QCOMPARE(button("stop_button")->text(), QString("STOPPEN"));
    probe().main_window()->setWindowState(Qt::WindowNoState);
    probe().main_window()->resize(1500, 900);
    probe().main_window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(probe().main_window()));
    // At the right end of the status line, where it moves nothing: the first
    // button row and the strip keep their places and sizes.
    auto place = [this](const char* name) {
      const QWidget* widget = probe().widget<QWidget>(name);
      return QRect(widget->mapTo(probe().main_window(), QPoint(0, 0)), widget->size());
    };
    const QRect stop = place("stop_button");
    const QRect status = place("status_label");
    const QRect strip = place("activity_frame");
    QVERIFY(stop.top() >= status.top() && stop.bottom() <= status.bottom());
    QVERIFY(stop.left() > status.right());
    QVERIFY(strip.right() - stop.right() < 20);
    const QRect scan = place("scan_button");
    const QRect clean_caption = place("clean_mode_caption");
    probe().set_scanning(false);
    QVERIFY(button("stop_button")->isHidden());
    QApplication::processEvents();
    QCOMPARE(place("scan_button"), scan);
    QCOMPARE(place("clean_mode_caption"), clean_caption);
    QCOMPARE(place("activity_frame"), strip);
    QCOMPARE(place("status_label").height(), status.height());
  }

  void stopOrEscapeEndsAScanAsItsStartLeftTheWindow_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("STOP") << false;
    QTest::newRow("Esc") << true;
  }
  void stopOrEscapeEndsAScanAsItsStartLeftTheWindow() {
    QFETCH(bool, escape);
    give_results();
    probe().update_summary();  // the cards show the scan before: 2 found
    probe().refresh_table();
    auto* shown = probe().widget<QLabel>("shown_label");
    QCOMPARE(shown->text(), QString("2 van 2 getoond"));
    for (int i = 0; i < 30; ++i) write(source_ / ("s" + std::to_string(i) + ".sty"), "bytes");
    hold_workers();
    button("scan_button")->click();
    QVERIFY(probe().state().scanning);
    QVERIFY(probe().stop_flag() != nullptr);
    // The count never names the rows of the scan before.
    QVERIFY(shown->isHidden());
    if (escape) {
      probe().main_window()->show();
      QVERIFY(QTest::qWaitForWindowActive(probe().main_window()));
      QTest::keyClick(probe().main_window(), Qt::Key_Escape);
    } else {
      button("stop_button")->click();
    }
    QVERIFY(probe().stop_flag()->requested());
    QVERIFY(!button("stop_button")->isEnabled());
    run_worker();

    QCOMPARE(status(),
             QString("Scan gestopt: er zijn geen resultaten bewaard. Niets werd gewijzigd."));
    QVERIFY(probe().state().records.empty());
    QCOMPARE(probe().widget<QTableView>("tree")->model()->rowCount(), 0);
    QCOMPARE(probe().widget<QLabel>("detail_label")->text(), QString("\u2014"));
    QCOMPARE(probe().widget<QLabel>("summary_value_found")->text(), QString("2"));
    QVERIFY(button("stop_button")->isHidden());
    QVERIFY(button("scan_button")->isEnabled());
    QVERIFY(!button("csv_button")->isEnabled());
    QVERIFY(!probe().widget<app_window::ActivityBar>("progress")->pulsing());
    QVERIFY(shown->isHidden());
    // Over the empty table: why it is empty, and how to scan again.
    auto* notice = probe().widget<QLabel>("table_notice");
    QVERIFY(!notice->isHidden());
    QCOMPARE(notice->text(),
             QString("De scan is gestopt voordat hij klaar was, dus de tabel is leeg: een scan "
                     "bewaart pas resultaten als hij klaar is, en de vorige resultaten zijn bij "
                     "het begin gewist. Druk op SCANNEN of F5 om de map opnieuw te scannen."));
    auto* language = probe().widget<QComboBox>("language_combo");
    language->setCurrentIndex(1);
    emit language->activated(1);
    QVERIFY(notice->text().endsWith("Press SCAN or F5 to scan the folder again."));
    QVERIFY(dialogs_->calls.empty());
    // The next scan takes the notice away.
    hold_workers();
    button("scan_button")->click();
    QVERIFY(notice->isHidden());
    probe().stop_flag()->request();
    run_worker();
  }

  void aStoppedCopyWritesWhatItHandledAndSaysSo() {
    give_results();
    dialogs_->folder_answers.push_back(base_.string());
    hold_workers();
    button("clean_button")->click();
    QVERIFY(probe().state().scanning);
    QVERIFY(!button("stop_button")->isHidden());
    button("stop_button")->click();
    run_worker();

    QCOMPARE(dialogs_->calls.size(), std::size_t(2));
    QCOMPARE(qstring(dialogs_->calls[1].kind), QString("information"));
    const QString text = qstring(dialogs_->calls[1].text);
    QVERIFY2(text.startsWith("Opgeschoonde bibliotheek gestopt: 0 styles gekopieerd, 0 "
                             "kopieerfouten. Het manifest vermeldt wat er gedaan is.\n\n"),
             qPrintable(text));
    const fs::path library(text.section("\n\n", 1).toStdString());
    QCOMPARE(status(), QString(text).replace('\n', ' '));
    const Record manifest = local_style_library::parse_json(
        fixtures::read_file(library / "Pelmora_Clean_Library_Manifest.json"));
    QCOMPARE(manifest.int_or(key::COPIED), std::int64_t(0));
    QVERIFY(manifest.find(key::STOPPED) != nullptr);
    QCOMPARE(*manifest.find(key::STOPPED), local_style_library::Value(true));
    // The scan's results stay, for reports and another library.
    QCOMPARE(probe().state().records.size(), std::size_t(2));
    QVERIFY(button("clean_button")->isEnabled());
  }

  void theLabelBesideTheBarCountsNamesAndEstimates() {
    auto* label = probe().widget<QLabel>("progress_label");
    QVERIFY(label->isHidden());
    probe().set_scanning(true);
    QVERIFY(!label->isHidden());
    probe().handle_message(app_logic::WalkProgressMessage{1234});
    QCOMPARE(label->text(), QString("1234 stylebestanden gevonden"));
    probe().handle_message(app_logic::CountMessage{100});
    probe().handle_message(app_logic::CurrentFileMessage{"Samba Pop.sty"});
    QCOMPARE(label->text(), QString("Samba Pop.sty"));  // no estimate yet
    probe().start_time_left_at(app_logic::TimeLeft::Clock::now() - std::chrono::seconds(30));
    probe().handle_message(app_logic::ProgressMessage{60, 100});
    QCOMPARE(label->text(), QString("Samba Pop.sty  \u00b7  nog ongeveer 20 s"));
    probe().handle_message(app_logic::PhaseMessage{"processing"});
    QCOMPARE(label->text(), QString());
    probe().set_scanning(false);
    QVERIFY(label->isHidden());
    // The status line keeps its specified texts meanwhile.
    QCOMPARE(status(), QString("Scanresultaten verwerken en dubbels vergelijken\u2026"));
  }
};

// Supplies main() with a QApplication. The moc include below is needed because the Q_OBJECT class
// is defined in a .cpp file.
QTEST_MAIN(StopJobTest)
#include "stop_job_test.moc"
