// The results table sorted by a heading click, the count of shown rows beside
// the filter, the hover colour of a heading, and the reasons of the selected
// style under its detail lines and in its assessment's tooltip.
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/app_constants.h"
#include "app/logic/scan_job.h"
#include "app/window/dialogs.h"
#include "app/window/style_scanner_app.h"
#include "app/window/window_probe.h"
#include "support/records.h"
#include "window/window_test_helpers.h"

using app_window::StyleScannerApp;
using local_style_library::List;
using local_style_library::Record;
namespace key = app_logic::key;
namespace status = local_style_library::status;

namespace {

using window_tests::choose;
using window_tests::column;
using window_tests::index_of_filter;
using window_tests::index_of_language;

constexpr int NAME = column("name"), BPM = column("tempo"), INTROS = column("intros");

// `intros` must lie in 0 to 3. With 3 the fixture's own structure stays; a lower number picks that
// many leading intros, so 2 gives {1, 1, 0} and only Intro 3 is absent. The quality is stored as
// passed, not worked out from the structure, so the caller keeps the two in agreement.
Record style(const std::string& filename, std::string_view quality, double tempo, int intros = 3) {
  Record record = fixtures::style_record("/usb/Styles/" + filename, quality);
  record.set(key::TEMPO, tempo);
  record.set(key::NOTE_COUNT, 900);
  if (intros < 3) {
    std::initializer_list<int> flags[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    record.set(key::STRUCTURE,
               fixtures::structure_record(flags[intros], {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1}));
  }
  return record;
}

}  // namespace

class ResultsOrderTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<StyleScannerApp> app_;

  app_window::WindowProbe probe() { return app_window::WindowProbe(*app_); }
  QTableView* tree() { return probe().widget<QTableView>("tree"); }

  // The file names of the rows, top to bottom.
  QStringList names() {
    // Read through the view's model, so a row hidden by the filter or the search is absent here
    // and the order is the one on screen.
    QStringList out;
    for (int row = 0; row < tree()->model()->rowCount(); ++row)
      out << tree()->model()->index(row, NAME).data().toString();
    return out;
  }

  // A click on the heading of `column`, as the user's mouse gives it.
  void click_heading(int column) {
    // The viewport, not the header itself, receives the mouse events of a heading. The point lies
    // 10 pixels inside the section, since a press right at a section's edge can be taken as a
    // resize.
    QHeaderView* headings = tree()->horizontalHeader();
    QTest::mouseClick(
        headings->viewport(), Qt::LeftButton, {},
        QPoint(headings->sectionViewportPosition(column) + 10, headings->height() / 2));
  }

  void show_window() {
    probe().main_window()->setWindowState(Qt::WindowNoState);
    probe().main_window()->resize(1500, 900);
    probe().main_window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(probe().main_window()));
  }

 private slots:
  void init() {
    app_ = std::make_unique<StyleScannerApp>(std::make_unique<app_window::RecordingDialogs>());
  }
  void cleanup() { app_.reset(); }

  void headingClicksSortUpDownAndBackWithTheSelectionFollowing() {
    show_window();
    probe().set_records({style("Pop.sty", status::COMPLETE, 100.0),
                         app_logic::error_record("/usb/Styles/Broken.sty", "ongeldige MIDI-header"),
                         style("Waltz.sty", status::LIMITED, 9.5, 1),
                         style("Bossa.sty", status::COMPLETE, 85.0),
                         style("Rock.sty", status::LIMITED, 100.0, 2)});
    probe().refresh_table();
    tree()->selectRow(2);  // Waltz
    const QString details = probe().widget<QLabel>("detail_label")->text();
    QHeaderView* headings = tree()->horizontalHeader();

    click_heading(BPM);
    // As numbers, with the equal tempos in walk order and the absent last.
    QCOMPARE(names(), (QStringList{"Waltz.sty", "Bossa.sty", "Pop.sty", "Rock.sty", "Broken.sty"}));
    QVERIFY(headings->isSortIndicatorShown());
    QCOMPARE(headings->sortIndicatorSection(), BPM);
    QCOMPARE(headings->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(probe().iid(tree()->selectionModel()->selectedRows().value(0).row()),
             std::string("r2"));
    QCOMPARE(probe().widget<QLabel>("detail_label")->text(), details);

    click_heading(BPM);
    QCOMPARE(names(), (QStringList{"Pop.sty", "Rock.sty", "Bossa.sty", "Waltz.sty", "Broken.sty"}));
    QCOMPARE(headings->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(tree()->selectionModel()->selectedRows().value(0).row(), 3);

    click_heading(BPM);
    QCOMPARE(names(), (QStringList{"Pop.sty", "Broken.sty", "Waltz.sty", "Bossa.sty", "Rock.sty"}));
    QVERIFY(!headings->isSortIndicatorShown());
    QCOMPARE(tree()->selectionModel()->selectedRows().value(0).row(), 2);

    // Another column starts ascending again.
    click_heading(INTROS);
    click_heading(INTROS);
    QCOMPARE(names().first(), QString("Pop.sty"));
    QCOMPARE(names().last(), QString("Broken.sty"));  // no structure: 0 intros
  }

  void namesSortByTheLanguagesCollation() {
    probe().set_records(
        {style("b10.sty", status::COMPLETE, 1), style("\u00c4rger.sty", status::COMPLETE, 1),
         style("B2.sty", status::COMPLETE, 1), style("c.sty", status::COMPLETE, 1),
         style("arger.sty", status::COMPLETE, 1), style("A1.sty", status::COMPLETE, 1)});
    choose(probe().widget<QComboBox>("language_combo"), index_of_language("de"));
    probe().sort_by_column(NAME);
    // Case aside, digits as numbers, the umlaut beside its letter.
    QCOMPARE(names(),
             (QStringList{"A1.sty", "arger.sty", "\u00c4rger.sty", "B2.sty", "b10.sty", "c.sty"}));
  }

  void sortingWorksWithTheFilterAndTheSearchAndCountsTheShownRows() {
    probe().set_records(
        {style("Samba 3.sty", status::LIMITED, 120.0, 1),
         style("Rock.sty", status::LIMITED, 90.0, 1), style("Samba 1.sty", status::COMPLETE, 100.0),
         style("samba 2.sty", status::LIMITED, 60.0, 1), style("Pop.sty", status::COMPLETE, 70.0)});
    probe().refresh_table();
    auto* shown = probe().widget<QLabel>("shown_label");
    QCOMPARE(shown->text(), QString("5 van 5 getoond"));
    probe().sort_by_column(BPM);
    choose(probe().widget<QComboBox>("filter_combo"), index_of_filter("limited"));
    probe().widget<QLineEdit>("search_entry")->setText("  SAMBA ");
    QCOMPARE(names(), (QStringList{"samba 2.sty", "Samba 3.sty"}));
    QCOMPARE(shown->text(), QString("2 van 5 getoond"));
    // New results keep the order that was chosen.
    probe().widget<QLineEdit>("search_entry")->clear();
    probe().set_records({style("Fast.sty", status::LIMITED, 200.0, 1),
                         style("Slow.sty", status::LIMITED, 50.0, 1)});
    probe().refresh_table();
    QCOMPARE(names(), (QStringList{"Slow.sty", "Fast.sty"}));
    choose(probe().widget<QComboBox>("language_combo"), index_of_language("en"));
    QCOMPARE(shown->text(), QString("2 of 2 shown"));
    probe().set_records({});
    probe().refresh_table();
    QVERIFY(shown->isHidden());
  }

  // The sorted column makes room for the indicator beside its heading, in
  // the language whose headings are widest: drawn, the gold heading text ends
  // before the grey indicator begins.
  void aSortedHeadingKeepsItsTextClearOfTheIndicator_data() {
    QTest::addColumn<int>("column");
    QTest::newRow("a centred heading: Variationen") << column("mains");
    QTest::newRow("a heading on the left: Empfehlung") << column("advice");
    QTest::newRow("a short centred heading: BPM") << BPM;
  }
  void aSortedHeadingKeepsItsTextClearOfTheIndicator() {
    QFETCH(int, column);
    show_window();
    choose(probe().widget<QComboBox>("language_combo"), index_of_language("de"));
    QHeaderView* headings = tree()->horizontalHeader();
    const int unsorted = tree()->columnWidth(column);
    probe().sort_by_column(column);
    QApplication::processEvents();
    const QImage image = headings->viewport()->grab().toImage();
    const int left = headings->sectionViewportPosition(column);
    int text_end = -1;
    int indicator_start = INT_MAX;
    for (int x = left; x < left + tree()->columnWidth(column); ++x) {
      for (int y = 0; y < image.height(); ++y) {
        const QColor pixel = image.pixelColor(x, y);
        if (pixel.red() - pixel.blue() > 60) text_end = std::max(text_end, x);  // gold
        if (std::abs(pixel.red() - pixel.blue()) < 30 && pixel.red() > 120)
          indicator_start = std::min(indicator_start, x);  // grey
      }
    }
    QVERIFY(indicator_start != INT_MAX);
    QVERIFY2(text_end < indicator_start,
             qPrintable(QString("text ends at %1, the indicator starts at %2")
                            .arg(text_end - left)
                            .arg(indicator_start - left)));
    probe().sort_by_column(column);
    probe().sort_by_column(column);  // walk order: the width it had
    QCOMPARE(tree()->columnWidth(column), unsorted);
  }

  void theHoveredHeadingShowsTheHoverColour() {
    show_window();
    QHeaderView* headings = tree()->horizontalHeader();
    QTest::mouseMove(headings->viewport(),
                     QPoint(headings->sectionViewportPosition(NAME) + 20, headings->height() / 2));
    QApplication::processEvents();
    const QImage image = headings->viewport()->grab().toImage();
    QCOMPARE(image.pixelColor(headings->sectionViewportPosition(NAME) + 4, 3),
             QColor(app_logic::HEADING_HOVER));
    QCOMPARE(image.pixelColor(headings->sectionViewportPosition(BPM) + 4, 3),
             QColor(app_logic::PANEL));
  }

  void theSelectedStyleSaysWhyItIsNotComplete() {
    probe().set_records({style("Complete.sty", status::COMPLETE, 120.0),
                         style("Two intros.sty", status::LIMITED, 120.0, 2),
                         app_logic::error_record("/usb/Styles/Cut.sty", "onvolledig spoor 2")});
    probe().refresh_table();
    auto* reasons = probe().widget<QLabel>("reason_label");
    QVERIFY(reasons->isHidden());

    tree()->selectRow(1);
    QVERIFY(!reasons->isHidden());
    QCOMPARE(reasons->text(), QString("Waarom: ontbrekende intro's: 1 van 3"));
    QCOMPARE(tree()->model()->index(1, column("status")).data(Qt::ToolTipRole).toString(),
             QString("Beperkt\nWaarom: ontbrekende intro's: 1 van 3"));
    // The detail lines stay as they are; the Dutch message stays the data.
    QVERIFY(
        probe().widget<QLabel>("detail_label")->text().contains("Ontbrekende onderdelen: Intro 3"));

    tree()->selectRow(2);
    QCOMPARE(reasons->text(),
             QString("Waarom: het bestand houdt midden in een spoor op: het is waarschijnlijk "
                     "afgebroken tijdens het kopi\u00ebren; kopieer het opnieuw van de bron"));
    QVERIFY(probe().widget<QLabel>("detail_label")->text().contains("Fout: onvolledig spoor 2"));

    tree()->selectRow(0);
    QVERIFY(reasons->isHidden());
    QCOMPARE(tree()->model()->index(0, column("status")).data(Qt::ToolTipRole).toString(),
             QString("Volledig"));
  }
};

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(ResultsOrderTest)
#include "results_order_test.moc"
