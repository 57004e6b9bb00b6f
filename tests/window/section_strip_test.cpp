// The section strip in the details: the selected style's slots with their
// lengths, missing or empty, and what they hold in tooltips; none for a file
// that does not open; a large style audited on a thread of its own, whose
// result counts only for the row it was made for.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/table_columns.h"
#include "app/window/style_scanner_app.h"
#include "app/window/window_probe.h"
#include "fixtures/section_styles.h"
#include "fixtures/style_builder.h"
#include "local_style_library/vocabulary.h"
#include "support/files.h"
#include "support/temp_folder.h"
#include "window/window_test_helpers.h"

using window_tests::column;

class SectionStripTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<fixtures::TempFolder> folder_;
  std::unique_ptr<app_window::StyleScannerApp> app_;
  app_window::RecordingDialogs* dialogs_ = nullptr;

  app_window::WindowProbe probe() { return app_window::WindowProbe(*app_); }
  QTableView* tree() { return probe().widget<QTableView>("tree"); }
  QWidget* strip() { return probe().widget<QWidget>("section_strip"); }
  void select(const QString& file) {
    const QAbstractItemModel* model = tree()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
      if (model->index(row, column("name")).data().toString() == file) {
        tree()->selectRow(row);
        return;
      }
    }
    QFAIL(qPrintable("no row of " + file));
  }
  // The slots' labels in strip order (intros, mains, fills, break, endings).
  QList<QLabel*> slot_labels() {
    QList<QLabel*> labels;
    for (QLabel* label : strip()->findChildren<QLabel*>("strip_slot")) labels << label;
    std::sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) {
      return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    return labels;
  }
  QStringList slot_texts() {
    QStringList texts;
    for (QLabel* label : slot_labels()) texts << label->text();
    return texts;
  }

 private slots:
  void init() {
    folder_ = std::make_unique<fixtures::TempFolder>("window_strip");
    fixtures::write_file(folder_->path() / "Badly cut.sty", fixtures::badly_cut_style());
    fixtures::write_file(folder_->path() / "Well cut.sty", fixtures::well_cut_style());
    fixtures::write_file(folder_->path() / "Broken.sty", fixtures::text_bytes("no style"));
    app_ = window_tests::new_window(dialogs_);
    window_tests::scan_and_show(probe(), folder_->path());
    if (QTest::currentTestFailed()) return;
    QCOMPARE(probe().state().records.size(), std::size_t(3));
  }
  void cleanup() {
    app_.reset();
    folder_.reset();
  }

  void showsEachSlotOfTheSelectedStyle() {
    select("Badly cut.sty");
    QVERIFY(strip()->isVisible());
    // The first span of each slot: "Main A" twice shows the first; the
    // set-up span SInt has no slot; Ending B has no notes.
    QCOMPARE(slot_texts(), (QStringList{"2.0", "\u2014", "\u2014",         // intros
                                        "4.0", "3.0", "\u2014", "\u2014",  // mains
                                        "1.5", "0.5", "\u2014", "\u2014",  // fills
                                        "\u2014",                          // break
                                        "1.0", "leeg", "\u2014"}));        // endings
    const QList<QLabel*> labels = slot_labels();
    QCOMPARE(
        labels[3]->toolTip(),
        QString("Main A (marker \u201cMain A\u201d): 4.0 maten in 3/4, 6 noten, kanalen 9 10"));
    QCOMPARE(labels[13]->toolTip(),
             QString("Ending 2 (marker \u201cEnding B\u201d): 2.0 maten in 4/4, zonder noten: "
                     "speelt stilte"));
    QCOMPARE(labels[2]->toolTip(), QString("Intro 3: ontbreekt in deze style"));
    QCOMPARE(labels[13]->property("kind").toString(), QString("empty"));
    QCOMPARE(labels[1]->property("kind").toString(), QString("missing"));
    QCOMPARE(labels[0]->property("kind").toString(), QString("bars"));
    // A file that does not open has no strip; another style has its own.
    select("Broken.sty");
    QVERIFY(!strip()->isVisible());
    select("Well cut.sty");
    QVERIFY(strip()->isVisible());
    QCOMPARE(slot_texts().mid(0, 4), (QStringList{"1.0", "\u2014", "\u2014", "2.0"}));
    // The strip follows the language.
    window_tests::choose(probe().widget<QComboBox>("language_combo"),
                         window_tests::index_of_language("en"));
    QCOMPARE(probe().widget<QLabel>("strip_title")->text(), QString("Sections"));
    select("Badly cut.sty");
    QCOMPARE(slot_texts()[13], QString("empty"));
  }

  // A style over 1 MB: while its thread works the strip is hidden, and an
  // audit that comes after another row was selected is dropped.
  void aLargeStyleIsAuditedOnAThreadOfItsOwn() {
    std::vector<std::function<void()>> started;
    probe().set_start_thread(
        [&started](std::function<void()> body) { started.push_back(std::move(body)); });
    auto records = probe().state().records;
    for (auto& record : records) {
      if (std::string(record.text_or(local_style_library::key::PATH)).ends_with("Badly cut.sty"))
        record.set(local_style_library::key::SIZE,
                   local_style_library::Value(std::int64_t(2 * 1024 * 1024)));
    }
    probe().set_records(std::move(records));
    probe().refresh_table();
    select("Badly cut.sty");
    QCOMPARE(started.size(), std::size_t(1));
    QVERIFY(!strip()->isVisible());
    // Another row before the audit is done: its strip, not the late one.
    select("Well cut.sty");
    QCOMPARE(started.size(), std::size_t(1));
    QVERIFY(strip()->isVisible());
    started[0]();
    QTest::qWait(300);
    QCOMPARE(slot_texts()[0], QString("1.0"));
    select("Badly cut.sty");
    QCOMPARE(started.size(), std::size_t(2));
    started[1]();
    QTRY_VERIFY(strip()->isVisible());
    QCOMPARE(slot_texts()[3], QString("4.0"));
  }
};

QTEST_MAIN(SectionStripTest)
#include "section_strip_test.moc"
