// SCAN through the real worker and poll, every worker message of the queue,
// and the results view: rows, tags, cells, filters, search, details and a
// language switch after a scan.
#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/app_constants.h"
#include "app/logic/catalogue.h"
#include "app/logic/row_view.h"
#include "app/logic/table_columns.h"
#include "app/window/activity_bar.h"
#include "app/window/dialogs.h"
#include "app/window/results_model.h"
#include "app/window/style_scanner_app.h"
#include "app/window/window_probe.h"
#include "fixtures/style_builder.h"
#include "local_style_library/paths.h"
#include "support/temp_folder.h"
#include "window/window_test_helpers.h"

using app_window::RecordingDialogs;
using app_window::StyleScannerApp;
using local_style_library::Object;
using local_style_library::Record;
using local_style_library::Value;
namespace catalogue = app_logic::catalogue;
namespace fs = std::filesystem;

namespace {

using window_tests::column;
using window_tests::index_of_language;
using window_tests::qstring;

// The fixture tree, in walk order of its style records (r0 ... r4), then the
// file that fails (r5).
struct Tree {
  fixtures::TempFolder folder{"window_scan"};
  Tree() {
    // The seed decides the music: styles with the same seed count as the same piece, and a
    // different seed keeps Pop out of the Samba group.
    fixtures::StyleOptions samba;
    samba.note_seed = 1;
    fixtures::StyleOptions faster = samba;
    faster.tempo_us = 400000;  // the same music: a variant of Samba Pop
    fixtures::StyleOptions pop;
    pop.note_seed = 2;
    // Files directly in the folder come before those in subfolders, which makes Samba Pop r2 and
    // backup/Pop r3.
    fixtures::write_file(folder / "Faster.sty", fixtures::make_style(faster));
    fixtures::write_file(folder / "Pop.sty", fixtures::make_style(pop));
    fixtures::write_file(folder / "Samba Pop.sty", fixtures::make_style(samba));
    // Made from the same options as the other Pop.sty, so the bytes are equal and this one becomes
    // the exact copy.
    fixtures::write_file(folder / "backup" / "Pop.sty", fixtures::make_style(pop));
    fixtures::write_file(folder / "samba" / "x.sty", fixtures::limited_style());
    // Fails to parse and so comes last as r5, although its name would sort before files in the
    // subfolders.
    fixtures::write_file(folder / "broken.sty", fixtures::text_bytes("this is not a style file"));
  }
  // fs::canonical() throws when the file does not exist, so this is for files of the tree only.
  // The expectations for r5 use the plain folder path instead.
  std::string path(const char* relative) const { return fs::canonical(folder / relative).string(); }
};

}  // namespace

class ScanViewTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<StyleScannerApp> app_;
  // Owned by app_; good only until cleanup() destroys the window.
  RecordingDialogs* dialogs_ = nullptr;
  std::unique_ptr<Tree> tree_;

  app_window::WindowProbe probe() { return app_window::WindowProbe(*app_); }
  template <typename T>
  T* widget(const char* name) {
    return probe().widget<T>(name);
  }
  QString card_value(const std::string& key) {
    return widget<QLabel>(("summary_value_" + key).c_str())->text();
  }
  QAbstractItemModel* model() { return widget<QTableView>("tree")->model(); }
  QString cell(int row, int column) { return model()->index(row, column).data().toString(); }
  QColor colour(int row) {
    return model()->index(row, column("status")).data(Qt::ForegroundRole).value<QBrush>().color();
  }
  std::vector<std::string> iids() {
    std::vector<std::string> out;
    for (int row = 0; row < model()->rowCount(); ++row) out.push_back(probe().iid(row));
    return out;
  }
  void choose(const char* combo_name, int index) {
    window_tests::choose(widget<QComboBox>(combo_name), index);
  }
  void choose_filter(std::string_view key) {
    choose("filter_combo", window_tests::index_of_filter(key));
  }
  // Chooses the tree's folder through the dialog, presses SCAN and waits for the results.
  void scan_tree() {
    dialogs_->folder_answers.push_back(tree_->folder.path().string());
    QTest::mouseClick(widget<QPushButton>("choose_button"), Qt::LeftButton);
    QTest::mouseClick(widget<QPushButton>("scan_button"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!probe().state().scanning, 20000);
  }
  QString detail_of_row(int row) {
    widget<QTableView>("tree")->selectRow(row);
    return widget<QLabel>("detail_label")->text();
  }

 private slots:
  void init() {
    app_ = window_tests::new_window(dialogs_);
    tree_ = std::make_unique<Tree>();
  }
  void cleanup() {
    app_.reset();
    tree_.reset();
  }

  void scanRunsThroughTheWorkerAndThePoll() {
    dialogs_->folder_answers.push_back(tree_->folder.path().string());
    QTest::mouseClick(widget<QPushButton>("choose_button"), Qt::LeftButton);
    widget<QLabel>("detail_label")->setText(qstring("old details"));
    QTest::mouseClick(widget<QPushButton>("scan_button"), Qt::LeftButton);
    QVERIFY(probe().state().scanning);
    QCOMPARE(widget<QLabel>("status_label")->text(), QString("Stylebestanden zoeken\u2026"));
    QCOMPARE(widget<QLabel>("detail_label")->text(), QString("\u2014"));
    QVERIFY(widget<app_window::ActivityBar>("progress")->pulsing());
    QVERIFY(!widget<QPushButton>("scan_button")->isEnabled());

    // A second SCAN while busy changes nothing.
    widget<QLabel>("status_label")->setText(qstring("unchanged"));
    QTest::mouseClick(widget<QPushButton>("scan_button"), Qt::LeftButton);
    probe().start_scan();
    QCOMPARE(widget<QLabel>("status_label")->text(), QString("unchanged"));

    QTRY_VERIFY_WITH_TIMEOUT(!probe().state().scanning, 20000);
    QCOMPARE(widget<QLabel>("status_label")->text(),
             QString("Klaar: 6 bestanden gecontroleerd. Niets werd gewijzigd."));
    auto* progress = widget<app_window::ActivityBar>("progress");
    QVERIFY(!progress->pulsing());
    QCOMPARE(progress->maximum(), 6);
    QCOMPARE(progress->value(), 6);
    const std::pair<const char*, const char*> cards[] = {
        {"found", "6"}, {"readable", "5"},         {"complete", "4"},       {"limited", "1"},
        {"bad", "1"},   {"duplicate_copies", "1"}, {"variant_groups", "1"}, {"usable", "4"}};
    for (const auto& [key, value] : cards) {
      QCOMPARE(card_value(key), QString(value));
    }
    QCOMPARE(probe().state().records.size(), std::size_t(6));
    QCOMPARE(iids(), (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4", "r5"}));
    for (const char* name : {"clean_button", "csv_button", "json_button", "scan_button"}) {
      QVERIFY(widget<QPushButton>(name)->isEnabled());
    }
    QVERIFY(dialogs_->calls.size() == 1);  // the folder dialog only
  }

  void rowsShowCellsAndTags() {
    scan_tree();
    const QString samba = qstring(tree_->path("Samba Pop.sty"));
    // The columns whose cells the rows below list, in this order.
    const int listed[] = {column("status"),  column("name"),   column("format"), column("tempo"),
                          column("meter"),   column("intros"), column("mains"),  column("fills"),
                          column("endings"), column("casm"),   column("advice"), column("path")};
    const auto expect_cells = [&](int row, const QStringList& cells) {
      QCOMPARE(cells.size(), qsizetype(std::size(listed)));
      for (std::size_t i = 0; i < std::size(listed); ++i)
        QCOMPARE(cell(row, listed[i]), cells[qsizetype(i)]);
    };
    // r5: the file that failed.
    expect_cells(
        5, {"Beschadigd/onbruikbaar", "broken.sty", "\u2014", "\u2014", "\u2014", "0", "0", "0",
            "0", "Nee", "Niet opnemen", qstring((tree_->folder / "broken.sty").string())});
    QCOMPARE(colour(5), QColor(app_logic::RED));
    // r1 the primary of an exact group, r3 its copy.
    QCOMPARE(cell(1, column("status")), QString("Volledig"));
    QCOMPARE(cell(1, column("advice")), QString("Opnemen"));
    QCOMPARE(colour(1), QColor(app_logic::GREEN));
    QCOMPARE(cell(3, column("status")), QString("Exact dubbel"));
    QCOMPARE(cell(3, column("advice")), QString("Niet opnemen"));
    QCOMPARE(colour(3), QColor(app_logic::DUPLICATE));
    // r2 a complete style.
    expect_cells(2, {"Volledig", "Samba Pop.sty", "SFF1", "120.0", "4/4", "3", "4", "4", "3", "Ja",
                     "Opnemen", samba});
    QCOMPARE(cell(0, column("tempo")), QString("150.0"));  // 400,000 µs a beat
    // r4 a limited style.
    QCOMPARE(cell(4, column("status")), QString("Beperkt"));
    QCOMPARE(cell(4, column("advice")), QString("Naar keuze"));
    QCOMPARE(colour(4), QColor(app_logic::WHITE));
  }

  void filtersShowTheirRows_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("all") << "all" << QStringList{"r0", "r1", "r2", "r3", "r4", "r5"};
    QTest::newRow("complete, copies too") << "complete" << QStringList{"r0", "r1", "r2", "r3"};
    QTest::newRow("limited") << "limited" << QStringList{"r4"};
    QTest::newRow("bad") << "bad" << QStringList{"r5"};
    QTest::newRow("duplicates: primary and copy") << "duplicates" << QStringList{"r1", "r3"};
    QTest::newRow("variants") << "variants" << QStringList{"r0", "r2"};
    QTest::newRow("usable: no copy, nothing bad")
        << "usable" << QStringList{"r0", "r1", "r2", "r4"};
  }
  void filtersShowTheirRows() {
    QFETCH(QString, filter);
    QFETCH(QStringList, rows);
    scan_tree();
    choose_filter(filter.toStdString());
    QCOMPARE(probe().state().current_filter_key, filter.toStdString());
    QStringList shown;
    for (const std::string& iid : iids()) shown << qstring(iid);
    QCOMPARE(shown, rows);
    if (filter == "complete" || filter == "limited" || filter == "bad" || filter == "usable") {
      QCOMPARE(QString::number(model()->rowCount()), card_value(filter.toStdString()));
    }
    for (const std::string& iid : iids()) QVERIFY(probe().record_for_iid(iid) != nullptr);
    QVERIFY(probe().record_for_iid("r99") == nullptr);
  }

  // A click on a card (on its frame, its value or its caption) shows the
  // rows of its filter; the card of readable files has none.
  void aClickOnACardChoosesItsFilter() {
    scan_tree();
    const std::pair<const char*, const char*> cards[] = {
        {"summary_card_bad", "bad"},
        {"summary_value_duplicate_copies", "duplicates"},
        {"summary_caption_variant_groups", "variants"},
        {"summary_value_usable", "usable"},
        {"summary_caption_limited", "limited"},
        {"summary_card_complete", "complete"},
        {"summary_card_readable", "complete"},  // no filter: the last one stays
        {"summary_value_found", "all"}};
    for (const auto& [name, filter] : cards) {
      QTest::mouseClick(widget<QWidget>(name), Qt::LeftButton);
      QCOMPARE(probe().state().current_filter_key, std::string(filter));
      QCOMPARE(widget<QComboBox>("filter_combo")->currentText(),
               qstring(probe().tr(probe().state().current_filter_key)));
    }
    choose_filter("duplicates");
    QCOMPARE(model()->rowCount(), 2);
  }

  // Cards, three headings and the variants line explain their words.
  void cardsHeadingsAndTheVariantsLineExplainTheirWords() {
    scan_tree();
    QCOMPARE(widget<QWidget>("summary_card_duplicate_copies")->toolTip(),
             QString("1 exacte dubbels: bestanden met dezelfde bytes als een ander bestand, in 1 "
                     "groepen. De opgeschoonde bibliotheek houdt van elke groep \u00e9\u00e9n "
                     "bestand en laat de dubbels weg. Het filter toont 2 rijen: de dubbels en het "
                     "bestand dat van elke groep blijft.\nKlik om ze in de tabel te tonen."));
    QVERIFY(!widget<QWidget>("summary_card_readable")->toolTip().contains("Klik"));
    for (std::string_view key : app_logic::SUMMARY_CARD_KEYS) {
      const std::string name = "summary_card_" + std::string(key);
      QVERIFY2(!widget<QWidget>(name.c_str())->toolTip().isEmpty(), name.c_str());
    }
    constexpr int format = column("format"), tempo = column("tempo"), casm = column("casm"),
                  advice = column("advice");
    QVERIFY(
        model()->headerData(format, Qt::Horizontal, Qt::ToolTipRole).toString().contains("SFF2"));
    QVERIFY(model()
                ->headerData(casm, Qt::Horizontal, Qt::ToolTipRole)
                .toString()
                .startsWith("CASM is het deel"));
    QVERIFY(model()
                ->headerData(advice, Qt::Horizontal, Qt::ToolTipRole)
                .toString()
                .startsWith("Wat je met de style doet: Opnemen (volledig), Naar keuze (beperkt"));
    QVERIFY(model()->headerData(tempo, Qt::Horizontal, Qt::ToolTipRole).isNull());
    // The variants line of Samba Pop, then a style without variants.
    detail_of_row(2);
    QVERIFY(widget<QLabel>("detail_label")->toolTip().contains("Muzikale varianten: andere"));
    detail_of_row(4);
    QVERIFY(!widget<QLabel>("detail_label")->toolTip().contains("Muzikale varianten"));
    // In the language chosen.
    choose("language_combo", index_of_language("en"));
    QVERIFY(widget<QWidget>("summary_card_found")->toolTip().startsWith("Every style file"));
    QVERIFY(model()
                ->headerData(casm, Qt::Horizontal, Qt::ToolTipRole)
                .toString()
                .startsWith("CASM is the part"));
  }

  void filterWithoutAnEntryShowsAll() {
    scan_tree();
    // Starting from a filter with one row makes the fall back to all six visible.
    choose_filter("bad");
    // Index -1 leaves the combo box without a current entry. No activated() is sent, so the table
    // is refreshed by hand.
    widget<QComboBox>("filter_combo")->setCurrentIndex(-1);
    probe().refresh_table();
    QCOMPARE(probe().state().current_filter_key, std::string("all"));
    QCOMPARE(model()->rowCount(), 6);
  }

  void searchTrimsAndLowerCases() {
    scan_tree();
    widget<QLineEdit>("search_entry")->setText("  SAMBA ");
    // r2 matches by its file name. r4 is called x.sty and matches by its folder, so the search
    // covers more than the name.
    QCOMPARE(iids(), (std::vector<std::string>{"r2", "r4"}));
    choose_filter("limited");
    QCOMPARE(iids(), (std::vector<std::string>{"r4"}));
    widget<QLineEdit>("search_entry")->setText("");
    // Emptying the search lifts only that condition; the limited filter still holds.
    QCOMPARE(iids(), (std::vector<std::string>{"r4"}));
  }

  void detailsDescribeTheSelectedRow() {
    scan_tree();
    const std::string primary = tree_->path("Pop.sty");
    const std::string copy = tree_->path("backup/Pop.sty");
    QCOMPARE(detail_of_row(5), qstring((tree_->folder / "broken.sty").string() +
                                       "\nFout: geen geldig Yamaha/MIDI-stylebestand"));
    QCOMPARE(detail_of_row(1), qstring(primary + "\nDubbele kopie\u00ebn: 1\n" +
                                       "Muzikale varianten in deze groep: " + copy));
    QCOMPARE(detail_of_row(3), qstring(copy + "\nExact hetzelfde als: " + primary +
                                       "\nMuzikale varianten in deze groep: " + primary));
    QCOMPARE(detail_of_row(4),
             qstring(tree_->path("samba/x.sty") +
                     "\nOntbrekende onderdelen: Intro 2, Intro 3, Main C, Main D, "
                     "Ending 2, Ending 3"));
    // A refresh selects nothing; the detail text stays.
    widget<QLineEdit>("search_entry")->setText("pop");
    QVERIFY(widget<QTableView>("tree")->selectionModel()->selectedRows().isEmpty());
    QVERIFY(widget<QLabel>("detail_label")->text().contains("Ontbrekende onderdelen"));
  }

  // Names in any script, from the walk to the table, the details and the
  // folder label: on Windows through the file system's UTF-16.
  void namesInAnyScriptShowAsTheyAre() {
    using local_style_library::path_from_text;
    using local_style_library::path_text;
    const fs::path folder = tree_->folder / path_from_text("\u0395\u03bb\u03bb\u03ac\u03b4\u03b1");
    fixtures::write_file(folder / path_from_text("\u00c4rger Walzer.sty"),
                         fixtures::make_style({}));
    fixtures::write_file(folder / path_from_text("\u0421\u0430\u043c\u0431\u0430.sty"),
                         fixtures::make_style({}));
    dialogs_->folder_answers.push_back(path_text(folder));
    QTest::mouseClick(widget<QPushButton>("choose_button"), Qt::LeftButton);
    QCOMPARE(widget<QLabel>("folder_label")->text(), qstring(path_text(folder)));
    QTest::mouseClick(widget<QPushButton>("scan_button"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!probe().state().scanning, 20000);
    QCOMPARE(model()->rowCount(), 2);
    const QString greek = QString("\u0395\u03bb\u03bb\u03ac\u03b4\u03b1") + QDir::separator();
    QCOMPARE(cell(0, column("name")), QString("\u00c4rger Walzer.sty"));
    QVERIFY2(cell(0, column("path")).endsWith(greek + "\u00c4rger Walzer.sty"),
             qPrintable(cell(0, column("path"))));
    QCOMPARE(cell(1, column("name")), QString("\u0421\u0430\u043c\u0431\u0430.sty"));
    QVERIFY(detail_of_row(0).startsWith(cell(0, column("path"))));
    widget<QLineEdit>("search_entry")->setText("\u00e4RGER");
    QCOMPARE(model()->rowCount(), 1);
  }

  void languageSwitchAfterAScan() {
    scan_tree();
    choose_filter("duplicates");
    widget<QLineEdit>("search_entry")->setText("POP");
    choose("language_combo", index_of_language("en"));
    QCOMPARE(widget<QComboBox>("filter_combo")->currentText(), QString("Exact duplicates"));
    QCOMPARE(iids(), (std::vector<std::string>{"r1", "r3"}));
    QCOMPARE(cell(0, column("status")), QString("Complete"));
    QCOMPARE(cell(0, column("casm")), QString("Yes"));
    QCOMPARE(cell(1, column("status")), QString("Exact duplicate"));
    QCOMPARE(cell(1, column("advice")), QString("Do not include"));
    QCOMPARE(widget<QLabel>("status_label")->text(),
             QString("Done: 6 files checked. Nothing was changed."));
  }

  // A folder that cannot be listed when the scan begins (here: gone after
  // SCAN accepted it) is an error box, never a scan that found nothing.
  void folderThatCannotBeListedShowsAnErrorBox() {
    auto gone = std::make_unique<fixtures::TempFolder>("window_gone");
    const std::string folder = gone->path().string();
    std::function<void()> worker;
    probe().set_start_thread([&worker](std::function<void()> body) { worker = std::move(body); });
    dialogs_->folder_answers.push_back(folder);
    QTest::mouseClick(widget<QPushButton>("choose_button"), Qt::LeftButton);
    QTest::mouseClick(widget<QPushButton>("scan_button"), Qt::LeftButton);
    QVERIFY(worker);
    gone.reset();
    worker();
    QTRY_VERIFY_WITH_TIMEOUT(!probe().state().scanning, 20000);
    QCOMPARE(dialogs_->calls.size(), std::size_t(2));
    QCOMPARE(qstring(dialogs_->calls[1].kind), QString("error"));
    QVERIFY(qstring(dialogs_->calls[1].text).contains("No such file or directory"));
    QVERIFY(qstring(dialogs_->calls[1].text).contains(qstring(folder)));
    QVERIFY(widget<QLabel>("status_label")->text().startsWith("Fout: "));
    QVERIFY(probe().state().records.empty());
  }

  void emptyFolderEndsWithNothingToShow() {
    const fixtures::TempFolder empty("window_empty");
    dialogs_->folder_answers.push_back(empty.path().string());
    QTest::mouseClick(widget<QPushButton>("choose_button"), Qt::LeftButton);
    QTest::mouseClick(widget<QPushButton>("scan_button"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!probe().state().scanning, 20000);
    QCOMPARE(widget<QLabel>("status_label")->text(),
             QString("Klaar: 0 bestanden gecontroleerd. Niets werd gewijzigd."));
    QCOMPARE(widget<app_window::ActivityBar>("progress")->maximum(), 1);
    QCOMPARE(widget<app_window::ActivityBar>("progress")->value(), 0);
    for (const char* name : {"clean_button", "csv_button", "json_button"}) {
      QVERIFY(!widget<QPushButton>(name)->isEnabled());
    }
    QCOMPARE(card_value("found"), QString("0"));

    // A notice over the empty table says so for good, in the chosen language,
    // until the next scan finds files.
    auto* notice = widget<QLabel>("table_notice");
    QVERIFY(!notice->isHidden());
    QCOMPARE(notice->text(),
             QString("Geen stylebestanden in deze map of de submappen ervan. Stylebestanden "
                     "eindigen op .sty, .prs, .sst of .bcs: kies de map of USB-stick waarop ze "
                     "staan."));
    choose("language_combo", index_of_language("en"));
    QCOMPARE(notice->text(),
             QString("No style files in this folder or its subfolders. Style files end in .sty, "
                     ".prs, .sst or .bcs: choose the folder or USB drive that holds them."));
    scan_tree();
    QVERIFY(notice->isHidden());
  }

  void pollHandlesEveryMessageKind_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("box");
    QTest::newRow("count of nothing")
        << "count0"
        << "Geen ondersteunde stylebestanden gevonden." << 1 << 0 << true << "";
    QTest::newRow("count keeps the counting text")
        << "count"
        << "Stylebestanden zoeken\u2026" << 40 << 0 << true << "";
    QTest::newRow("progress") << "progress"
                              << "Bezig met controleren: 10/40" << 40 << 10 << true << "";
    // The phase set the bar pulsing (maximum 100, value 0); fatal stops it there.
    QTest::newRow("fatal after phase")
        << "fatal"
        << "Fout: de map is weg" << 100 << 0 << false << "error:de map is weg";
    QTest::newRow("copy progress")
        << "copy_progress"
        << "Opgeschoonde bibliotheek maken: 10/25" << 25 << 10 << true << "";
    QTest::newRow("copy progress of nothing")
        << "copy_progress0"
        << "Opgeschoonde bibliotheek maken: 0/0" << 1 << 0 << true << "";
    QTest::newRow("copy done")
        << "copy_done"
        << "Opgeschoonde bibliotheek klaar: 3 styles gekopieerd, 0 kopieerfouten.  F" << 25 << 25
        << false
        << "information:Opgeschoonde bibliotheek klaar: 3 styles gekopieerd, 0 kopieerfouten.\n\nF";
    QTest::newRow("copy fatal")
        << "copy_fatal"
        << "De opgeschoonde bibliotheek kon niet worden gemaakt: schijf vol" << 25 << 10 << false
        << "error:De opgeschoonde bibliotheek kon niet worden gemaakt: schijf vol";
  }
  void pollHandlesEveryMessageKind() {
    QFETCH(QString, kind);
    QFETCH(QString, status);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(bool, busy);
    QFETCH(QString, box);
    using namespace app_window;
    widget<QLabel>("status_label")->setText(qstring(probe().tr("counting")));
    probe().set_scanning(true);
    probe().start_activity_pulse();
    std::vector<WorkerMessage> messages;
    if (kind == "count0") messages = {CountMessage{0}};
    if (kind == "count") messages = {CountMessage{40}};
    if (kind == "progress") messages = {CountMessage{40}, ProgressMessage{10, 40}};
    if (kind == "fatal") {
      messages = {CountMessage{40}, ProgressMessage{10, 40}, PhaseMessage{"processing"},
                  FatalMessage{"de map is weg"}};
    }
    if (kind.startsWith("copy")) {
      messages = {CopyProgressMessage{0, 0}};
      if (kind != "copy_progress0") messages.push_back(CopyProgressMessage{10, 25});
    }
    Record result = Value(Object{{"copied", Value(3)}, {"failed", Value(0)}, {"path", Value("F")}});
    if (kind == "copy_done") messages.push_back(CopyDoneMessage{result});
    if (kind == "copy_fatal") messages.push_back(CopyFatalMessage{"schijf vol"});
    for (WorkerMessage& message : messages) probe().messages()->post(std::move(message));

    auto* progress = widget<ActivityBar>("progress");
    // Every case ends with the bar standing still.
    QTRY_VERIFY_WITH_TIMEOUT(!progress->pulsing(), 5000);
    QCOMPARE(widget<QLabel>("status_label")->text(), status);
    QCOMPARE(probe().state().scanning, busy);
    QCOMPARE(progress->maximum(), maximum);
    QCOMPARE(progress->value(), value);
    if (box.isEmpty()) {
      QVERIFY(dialogs_->calls.empty());
    } else {
      QCOMPARE(dialogs_->calls.size(), std::size_t(1));
      QCOMPARE(qstring(dialogs_->calls[0].kind + ":" + dialogs_->calls[0].text), box);
      QCOMPARE(dialogs_->calls[0].title, std::string(APP_NAME));
    }
    if (!busy) {
      QVERIFY(probe().state().records.empty());
      QVERIFY(!widget<QPushButton>("csv_button")->isEnabled());
    }
  }

  // The copy box keeps its text; the names a FAT stick cannot hold come in a
  // box of their own after it.
  void copyDoneNamesWhatAFatStickCannotHoldAfterTheCopyBox() {
    using namespace app_window;
    probe().set_scanning(true);
    Record result = Value(Object{{"copied", Value(3)}, {"failed", Value(0)}, {"path", Value("F")}});
    probe().messages()->post(CopyDoneMessage{result, {"a:b.sty", "Pop/CON.sty"}});
    QTRY_VERIFY_WITH_TIMEOUT(!probe().state().scanning, 5000);
    QCOMPARE(dialogs_->calls.size(), std::size_t(2));
    QCOMPARE(qstring(dialogs_->calls[0].text),
             qstring(probe().tr("copy_done", {{"copied", 3}, {"failed", 0}, {"path", "F"}})));
    QCOMPARE(qstring(dialogs_->calls[1].kind), QString("information"));
    QCOMPARE(dialogs_->calls[1].title, std::string(APP_NAME));
    QCOMPARE(qstring(dialogs_->calls[1].text),
             QString::fromUtf8("2 gekopieerde namen passen niet op een FAT- of exFAT-stick; bij "
                               "het kopiëren naar zo'n stick gaan ze verloren:\na:b.sty\n"
                               "Pop/CON.sty"));
  }
};

QTEST_MAIN(ScanViewTest)
#include "scan_view_test.moc"
