// Duplicates a player can decide: with the duplicates or variants filter, each
// group's rows together, the file the clean library keeps first and marked;
// Space and the row menu keep another copy or leave a style out; the count of
// the player's choices; and the clean library that follows them.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>

#include "app/logic/clean_library.h"
#include "app/logic/table_columns.h"
#include "app/window/results_model.h"
#include "app/window/style_scanner_app.h"
#include "app/window/window_probe.h"
#include "fixtures/style_builder.h"
#include "local_style_library/json_text.h"
#include "support/files.h"
#include "support/temp_folder.h"
#include "window/window_test_helpers.h"

using app_window::ResultsModel;
using window_tests::column;
using window_tests::qstring;
namespace fs = std::filesystem;

class DuplicateGroupsTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<fixtures::TempFolder> folder_;
  std::unique_ptr<app_window::StyleScannerApp> app_;
  app_window::RecordingDialogs* dialogs_ = nullptr;

  app_window::WindowProbe probe() { return app_window::WindowProbe(*app_); }
  QTableView* tree() { return probe().widget<QTableView>("tree"); }
  QCheckBox* groups() { return probe().widget<QCheckBox>("group_check"); }
  QString name(int row) { return tree()->model()->index(row, column("name")).data().toString(); }
  QStringList names() {
    QStringList out;
    for (int row = 0; row < tree()->model()->rowCount(); ++row) out << name(row);
    return out;
  }
  bool marked(int row) {
    return !tree()->model()->index(row, column("name")).data(Qt::DecorationRole).isNull();
  }
  bool starts_group(int row) {
    return tree()->model()->index(row, 0).data(ResultsModel::GROUP_START_ROLE).toBool();
  }
  int row_named(const QString& file) { return int(names().indexOf(file)); }
  void choose_filter(std::string_view key) {
    window_tests::choose(probe().widget<QComboBox>("filter_combo"),
                         window_tests::index_of_filter(key));
  }
  // The row menu of the row of `file`, as a right click opens it.
  QMenu* row_menu_of(const QString& file) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    tree()->selectRow(row_named(file));
    const QRect cell = tree()->visualRect(tree()->model()->index(row_named(file), 0));
    emit tree()->customContextMenuRequested(cell.center());
    return tree()->findChild<QMenu*>("row_menu");
  }
  // Space on the row of `file`.
  void press_space_on(const QString& file) {
    tree()->selectRow(row_named(file));
    QTest::keyClick(tree(), Qt::Key_Space);
  }

 private slots:
  // Walk order: the copies "Kopie van Pop.sty" and "Rock copy.sty" come
  // before the plain names that are their groups' primaries (the shorter
  // paths).
  void init() {
    folder_ = std::make_unique<fixtures::TempFolder>("window_groups");
    fixtures::StyleOptions rock;
    rock.note_seed = 5;
    fixtures::StyleOptions limited;
    limited.mains = 2;
    limited.note_seed = 9;
    fixtures::write_file(folder_->path() / "Kopie van Pop.sty", fixtures::complete_style());
    fixtures::write_file(folder_->path() / "Rock copy.sty", fixtures::make_style(rock));
    fixtures::write_file(folder_->path() / "Pop.sty", fixtures::complete_style());
    fixtures::write_file(folder_->path() / "Rock.sty", fixtures::make_style(rock));
    fixtures::write_file(folder_->path() / "Solo.sty", fixtures::make_style(limited));
    fixtures::write_file(folder_->path() / "Broken.sty", fixtures::text_bytes("no style"));
    app_ = window_tests::new_window(dialogs_);
    window_tests::scan_and_show(probe(), folder_->path());
    if (QTest::currentTestFailed()) return;
    QCOMPARE(probe().state().records.size(), std::size_t(6));
  }
  void cleanup() {
    app_.reset();
    folder_.reset();
  }

  void groupsShowTogetherWithTheKeptFileFirstAndMarked() {
    QVERIFY(!groups()->isChecked());  // off at start
    QVERIFY(!groups()->isEnabled());  // with the filter "all"
    choose_filter("duplicates");
    QVERIFY(groups()->isEnabled());
    // Without groups, the specified order: walk order.
    QCOMPARE(names(), (QStringList{"Kopie van Pop.sty", "Pop.sty", "Rock copy.sty", "Rock.sty"}));
    QVERIFY(!marked(0) && !marked(1));
    groups()->setChecked(true);
    QCOMPARE(names(), (QStringList{"Pop.sty", "Kopie van Pop.sty", "Rock.sty", "Rock copy.sty"}));
    QVERIFY(marked(0) && !marked(1) && marked(2) && !marked(3));
    QVERIFY(!starts_group(0) && !starts_group(1) && starts_group(2) && !starts_group(3));
    QVERIFY(tree()
                ->model()
                ->index(0, column("name"))
                .data(Qt::ToolTipRole)
                .toString()
                .endsWith("De opgeschoonde bibliotheek houdt dit bestand."));
    // Another filter: no groups, the choice greyed out but kept.
    choose_filter("all");
    QVERIFY(!groups()->isEnabled());
    QCOMPARE(names().front(), QString("Kopie van Pop.sty"));
    choose_filter("duplicates");
    QCOMPARE(names().front(), QString("Pop.sty"));
    // A click on a heading sorts in place of the groups.
    probe().sort_by_column(column("name"));
    QVERIFY(!groups()->isChecked());
    QCOMPARE(names(), (QStringList{"Kopie van Pop.sty", "Pop.sty", "Rock copy.sty", "Rock.sty"}));
  }

  void spaceKeepsAnotherCopyAndTheLibraryFollows() {
    choose_filter("duplicates");
    groups()->setChecked(true);
    auto* chosen = probe().widget<QLabel>("choices_label");
    QVERIFY(chosen->isHidden());
    press_space_on("Kopie van Pop.sty");
    // The copy takes its group's place: first, marked, still selected.
    QCOMPARE(names(), (QStringList{"Kopie van Pop.sty", "Pop.sty", "Rock.sty", "Rock copy.sty"}));
    QCOMPARE(name(tree()->currentIndex().row()), QString("Kopie van Pop.sty"));
    QVERIFY(marked(0) && !marked(1));
    QVERIFY(tree()
                ->model()
                ->index(0, column("name"))
                .data(Qt::ToolTipRole)
                .toString()
                .endsWith("Je houdt deze style in de opgeschoonde bibliotheek."));
    QVERIFY(!chosen->isHidden());
    QCOMPARE(chosen->text(), QString("Keuzes: 1"));
    // Leave Rock out, by the row menu.
    QMenu* menu = row_menu_of("Rock.sty");
    QVERIFY(menu != nullptr);
    auto* action = menu->findChild<QAction*>("choice_action");
    QVERIFY(action != nullptr);
    QCOMPARE(action->text(), QString("Uit de opgeschoonde bibliotheek weglaten"));
    action->trigger();
    menu->close();
    QCOMPARE(chosen->text(), QString("Keuzes: 2"));

    // The clean library holds what was chosen.
    const fs::path parent =
        folder_->path().parent_path() / (folder_->path().filename().string() + " libraries");
    fs::create_directories(parent);
    dialogs_->folder_answers.push_back(parent.string());
    probe().create_clean_library();
    QTRY_VERIFY_WITH_TIMEOUT(!probe().state().scanning, 20000);
    fs::path library;
    for (const auto& entry : fs::directory_iterator(parent)) library = entry.path();
    const local_style_library::Record manifest = local_style_library::parse_json(
        fixtures::read_file(library / "Pelmora_Clean_Library_Manifest.json"));
    QVERIFY(fs::exists(library / "Kopie van Pop.sty"));
    QVERIFY(!fs::exists(library / "Pop.sty"));
    QVERIFY(!fs::exists(library / "Rock.sty"));
    QVERIFY(!fs::exists(library / "Rock copy.sty"));
    QVERIFY(fs::exists(library / "Solo.sty"));
    QCOMPARE(manifest.find("kept_by_user")->as_list().size(), std::size_t(1));
    fs::remove_all(parent);

    // Space again: the advice once more; a new scan forgets every choice.
    press_space_on("Kopie van Pop.sty");
    QCOMPARE(chosen->text(), QString("Keuzes: 1"));
    probe().start_scan();
    QTRY_VERIFY_WITH_TIMEOUT(!probe().state().scanning, 20000);
    QVERIFY(probe().state().choices.empty());
    QVERIFY(chosen->isHidden());
  }

  // A limited style in mode "complete" can be kept, then follow the advice
  // again; a damaged file gets no choice.
  void theRowMenuOffersTheChoiceThatFits() {
    auto* modes = probe().widget<QComboBox>("clean_mode_combo");
    window_tests::choose(modes, 0);  // complete only
    QMenu* menu = row_menu_of("Solo.sty");
    QVERIFY(menu != nullptr);
    QCOMPARE(menu->findChild<QAction*>("choice_action")->text(),
             QString("In de opgeschoonde bibliotheek houden"));
    menu->findChild<QAction*>("choice_action")->trigger();
    menu->close();
    QVERIFY(marked(row_named("Solo.sty")));
    QMenu* again = row_menu_of("Solo.sty");
    QVERIFY(again != nullptr);
    QCOMPARE(again->findChild<QAction*>("choice_action")->text(),
             QString("Het advies weer volgen"));
    again->close();
    // A damaged file has none, and Space changes nothing of it.
    QMenu* damaged = row_menu_of("Broken.sty");
    QVERIFY(damaged != nullptr);
    QVERIFY(damaged->findChild<QAction*>("choice_action") == nullptr);
    QVERIFY(damaged->findChild<QAction*>("copy_path_action") != nullptr);
    damaged->close();
    const std::size_t made = probe().state().choices.size();
    press_space_on("Broken.sty");
    QCOMPARE(probe().state().choices.size(), made);
  }
};

QTEST_MAIN(DuplicateGroupsTest)
#include "duplicate_groups_test.moc"
