// The keyboard, the mouse and the screen reader: shortcuts, the focus ring,
// accessible names, a folder dropped on the window, and the actions on a
// table row (Enter or a double click shows its file in the file manager; the
// row menu copies its path).
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/app_constants.h"
#include "app/platform/file_manager.h"
#include "app/window/dialogs.h"
#include "app/window/style_scanner_app.h"
#include "window/results_window.h"

namespace fs = std::filesystem;
using app_logic::platform::Launch;

using namespace window_tests;

class WindowInputTest : public QObject, private ResultsWindow {
  Q_OBJECT

 private:
  std::vector<std::function<void()>> workers_;  // started, never run
  // One entry for each request to show a file, holding its launches in the order they are to be
  // tried.
  std::vector<std::vector<Launch>> shown_files_;

  void show_active() {
    probe().main_window()->setWindowState(Qt::WindowNoState);
    probe().main_window()->resize(1500, 900);
    probe().main_window()->show();
    QVERIFY(QTest::qWaitForWindowActive(probe().main_window()));
  }
  QTableView* tree() { return probe().widget<QTableView>("tree"); }

  // A drag of `paths` over the window, then its drop; whether each was taken.
  std::pair<bool, bool> drag_and_drop(const QStringList& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    const QPoint at(700, 500);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(probe().main_window(), &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(probe().main_window(), &drop);
    return {enter.isAccepted(), drop.isAccepted()};
  }

 private slots:
  void init() {
    open_window();
    // These hooks belong to the window just opened, so they are set again for every test, after
    // open_window().
    probe().set_start_thread([this](std::function<void()> body) { workers_.push_back(body); });
    probe().set_show_file([this](std::vector<Launch> launches, auto) {
      shown_files_.push_back(std::move(launches));
    });
  }
  void cleanup() {
    // Lets go of the held bodies, and whatever they captured, while the window still exists.
    workers_.clear();
    shown_files_.clear();
    close_window();
  }

  void shortcutsChooseScanSearchAndStop() {
    show_active();
    dialogs_->folder_answers.push_back(source_.string());
    QTest::keyClick(probe().main_window(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(dialogs_->calls.size(), std::size_t(1));
    QCOMPARE(qstring(dialogs_->calls[0].kind), QString("folder"));
    QCOMPARE(qstring(probe().state().scan_root), qstring(source_.string()));

    QTest::keyClick(probe().main_window(), Qt::Key_F5);
    QVERIFY(probe().state().scanning);
    QCOMPARE(workers_.size(), std::size_t(1));
    // Neither a folder dialog nor a second scan while one runs.
    QTest::keyClick(probe().main_window(), Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(probe().main_window(), Qt::Key_F5);
    QCOMPARE(dialogs_->calls.size(), std::size_t(1));
    QCOMPARE(workers_.size(), std::size_t(1));

    auto* search = probe().widget<QLineEdit>("search_entry");
    search->setText("samba");
    QTest::keyClick(probe().main_window(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(search->hasFocus());
    QCOMPARE(search->text(), QString("samba"));  // never cleared by the program

    QTest::keyClick(probe().main_window(), Qt::Key_Escape);
    QVERIFY(probe().stop_flag()->requested());
  }

  // The focused control shows a ring twice as wide as its border, in the
  // button highlight colour, once the keyboard is used, and not before.
  void theFocusedControlShowsARingOnceTheKeyboardIsUsed() {
    show_active();
    auto* choose = probe().widget<QPushButton>("choose_button");
    auto* scan = probe().widget<QPushButton>("scan_button");
    auto* search = probe().widget<QLineEdit>("search_entry");
    const QColor gold_dark(app_logic::GOLD_DARK);
    const QColor panel(app_logic::PANEL);
    QVERIFY(choose->hasFocus());  // the first step of the work
    // The pointer alone shows no ring: not on the first frame, not after a click.
    QImage start = choose->grab().toImage();
    QCOMPARE(start.pixelColor(0, start.height() / 2), gold_dark);
    QCOMPARE(start.pixelColor(1, start.height() / 2), panel);
    QTest::mouseClick(search, Qt::LeftButton);
    QVERIFY(search->hasFocus());
    const QImage clicked = search->grab().toImage();
    QCOMPARE(clicked.pixelColor(1, clicked.height() / 2), QColor(app_logic::ROW));

    choose->setFocus(Qt::OtherFocusReason);
    const QSize unfocused = scan->size();
    QTest::keyClick(choose, Qt::Key_Tab);
    QVERIFY(scan->hasFocus());
    const QImage focused = scan->grab().toImage();
    const QImage plain = choose->grab().toImage();
    QCOMPARE(focused.pixelColor(0, focused.height() / 2), gold_dark);
    QCOMPARE(focused.pixelColor(1, focused.height() / 2), gold_dark);
    QCOMPARE(plain.pixelColor(0, plain.height() / 2), gold_dark);
    QCOMPARE(plain.pixelColor(1, plain.height() / 2), panel);
    // The ring takes no room of its own.
    QApplication::processEvents();
    QCOMPARE(scan->size(), unfocused);
    // A field given the focus by a click shows it from now on too.
    QTest::mouseClick(search, Qt::LeftButton);
    const QImage ringed = search->grab().toImage();
    QCOMPARE(ringed.pixelColor(1, ringed.height() / 2), gold_dark);
  }

  // Tab runs left to right, top to bottom, through controls that show
  // their focus, and Shift+Tab runs back.
  void tabRunsLeftToRightTopToBottom() {
    give_results();
    probe().refresh_table();
    show_active();
    probe().widget<QWidget>("language_combo")->setFocus(Qt::OtherFocusReason);
    QStringList order;
    for (int step = 0; step < 20; ++step) {
      QWidget* focused = QApplication::focusWidget();
      order << (focused == nullptr ? QString("none") : focused->objectName());
      QTest::keyClick(focused, Qt::Key_Tab);
      if (QApplication::focusWidget()->objectName() == "language_combo") break;
    }
    const QStringList forward{"language_combo", "choose_button", "scan_button",  "clean_mode_combo",
                              "clean_button",   "json_button",   "csv_button",   "website_button",
                              "open_button",    "filter_combo",  "search_entry", "tree"};
    QCOMPARE(order, forward);
    QStringList back;
    probe().widget<QWidget>("tree")->setFocus(Qt::OtherFocusReason);
    for (int step = 0; step < 20; ++step) {
      back.prepend(QApplication::focusWidget()->objectName());
      if (back.front() == "language_combo") break;
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    }
    QCOMPARE(back, forward);
    // While a job runs, STOP at the end of the status line follows row 2.
    probe().set_scanning(true);
    probe().widget<QWidget>("open_button")->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("stop_button"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("filter_combo"));
    probe().set_scanning(false);
  }

  void combosSearchAndTableHaveAccessibleNames() {
    const std::pair<const char*, QString> dutch[] = {
        {"language_combo", "Taal"},
        {"clean_mode_combo", "Soort opgeschoonde bibliotheek"},
        {"filter_combo", "Filter"},
        {"search_entry", "Zoek in resultaten"},
        {"tree", "Resultaten"}};
    for (const auto& [name, text] : dutch)
      QCOMPARE(probe().widget<QWidget>(name)->accessibleName(), text);
    choose(probe().widget<QComboBox>("language_combo"), index_of_language("en"));
    QCOMPARE(probe().widget<QWidget>("clean_mode_combo")->accessibleName(),
             QString("Clean library mode"));
    QCOMPARE(probe().widget<QWidget>("tree")->accessibleName(), QString("Results"));
  }

  void aDroppedFolderIsChosenAndScanned() {
    const auto [entered, dropped] = drag_and_drop({qstring(source_.string())});
    QVERIFY(entered);
    QVERIFY(dropped);
    QCOMPARE(qstring(probe().state().scan_root), qstring(source_.string()));
    QCOMPARE(probe().widget<QLabel>("folder_label")->text(), qstring(source_.string()));
    QVERIFY(probe().state().scanning);
    QCOMPARE(workers_.size(), std::size_t(1));
    // Not while a job runs.
    const fs::path other = base_ / "Other";
    fs::create_directories(other);
    QCOMPARE(drag_and_drop({qstring(other.string())}), std::make_pair(false, false));
    QCOMPARE(qstring(probe().state().scan_root), qstring(source_.string()));
  }

  // A folder dragged over the window shows that it may be dropped there; the
  // notice goes when the drag leaves or the folder is dropped.
  void aDraggedFolderShowsThatItMayBeDropped() {
    show_active();
    auto* notice = probe().widget<QLabel>("drop_notice");
    QVERIFY(notice->isHidden());
    QMimeData folder;
    folder.setUrls({QUrl::fromLocalFile(qstring(source_.string()))});
    QDragEnterEvent enter(QPoint(700, 500), Qt::CopyAction, &folder, Qt::LeftButton, {});
    QApplication::sendEvent(probe().main_window(), &enter);
    QVERIFY(!notice->isHidden());
    QCOMPARE(notice->text(), QString("Laat de map of USB-stick hier los om hem te scannen."));
    QCOMPARE(notice->geometry(), notice->parentWidget()->rect().adjusted(20, 12, -20, -10));
    QDragLeaveEvent leave;
    QApplication::sendEvent(probe().main_window(), &leave);
    QVERIFY(notice->isHidden());
    // A file is not taken, and shows nothing.
    QMimeData file;
    write(source_ / "a.sty", "bytes");
    file.setUrls({QUrl::fromLocalFile(qstring((source_ / "a.sty").string()))});
    QDragEnterEvent file_enter(QPoint(700, 500), Qt::CopyAction, &file, Qt::LeftButton, {});
    QApplication::sendEvent(probe().main_window(), &file_enter);
    QVERIFY(notice->isHidden());
    QCOMPARE(drag_and_drop({qstring(source_.string())}), std::make_pair(true, true));
    QVERIFY(notice->isHidden());
  }

  void filesSeveralItemsAndWebAddressesAreNotTaken() {
    write(source_ / "Pop.sty", "bytes");
    const fs::path other = base_ / "Other";
    fs::create_directories(other);
    QCOMPARE(drag_and_drop({qstring((source_ / "Pop.sty").string())}),
             std::make_pair(false, false));
    QCOMPARE(drag_and_drop({qstring(source_.string()), qstring(other.string())}),
             std::make_pair(false, false));
    QMimeData web;
    web.setUrls({QUrl("https://example.com/styles/")});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &web, Qt::LeftButton, {});
    QApplication::sendEvent(probe().main_window(), &enter);
    QVERIFY(!enter.isAccepted());
    QVERIFY(!probe().state().scanning);
    QVERIFY(probe().state().scan_root.empty());
    // The search field takes no drop of a folder as text.
    QVERIFY(!probe().widget<QLineEdit>("search_entry")->acceptDrops());
  }

  void enterOrADoubleClickShowsTheFileSelected() {
    show_active();
    give_results();
    probe().refresh_table();
    tree()->setFocus();
    tree()->selectRow(1);
    QTest::keyClick(tree(), Qt::Key_Return);
    const std::string limited = (source_ / "Latin" / "Limited.sty").string();
    QCOMPARE(shown_files_.size(), std::size_t(1));
    using app_logic::platform::current_platform;
    using app_logic::platform::show_file_launches;
    QVERIFY(shown_files_[0] == show_file_launches(current_platform(), limited));

    const QRect first = tree()->visualRect(tree()->model()->index(0, window_tests::column("name")));
    // A double click is a click and a second press that the system marks.
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, {}, first.center());
    QCOMPARE(shown_files_.size(), std::size_t(2));
    QVERIFY(shown_files_[1] ==
            show_file_launches(current_platform(), (source_ / "Complete.sty").string()));
    if (current_platform() == app_logic::platform::Platform::other) {
      QCOMPARE(qstring(shown_files_[1].front().program), QString("dbus-send"));
      QCOMPARE(
          qstring(shown_files_[0].back().program + " " + shown_files_[0].back().arguments.at(0)),
          qstring("xdg-open " + (source_ / "Latin").string()));
    }
  }

  void aFileGoneSinceTheScanShowsItsFolderInstead() {
    give_results();
    probe().refresh_table();
    fs::remove(source_ / "Latin" / "Limited.sty");
    std::vector<std::string> started;
    probe().set_start_detached([&](const std::string& program, const std::string& folder) {
      started.push_back(program + " " + folder);
      return std::string();
    });
    tree()->selectRow(1);
    QTest::keyClick(tree(), Qt::Key_Enter);
    QVERIFY(shown_files_.empty());
    QCOMPARE(started.size(), std::size_t(1));
    const std::string_view file_manager =
        app_logic::platform::file_manager_program(app_logic::platform::current_platform());
    QCOMPARE(qstring(started[0]), qstring(std::string(file_manager) + " " + source_.string()));
  }

  void theRowMenuCopiesThePath() {
    show_active();
    give_results();
    probe().refresh_table();
    const QRect second =
        tree()->visualRect(tree()->model()->index(1, window_tests::column("status")));
    emit tree()->customContextMenuRequested(second.center());
    QMenu* menu = tree()->findChild<QMenu*>("row_menu");
    QVERIFY(menu != nullptr);
    QCOMPARE(tree()->selectionModel()->selectedRows().value(0).row(), 1);
    QAction* copy = menu->findChild<QAction*>("copy_path_action");
    QVERIFY(copy != nullptr);
    QCOMPARE(copy->text(), QString("Pad kopi\u00ebren"));
    copy->trigger();
    QCOMPARE(QApplication::clipboard()->text(),
             qstring((source_ / "Latin" / "Limited.sty").string()));
    menu->close();
  }

  // The program's own ShowFile: a launch that fails hands over to the next.
  void launchesFallBackToTheNextOne() {
    const fs::path marker = base_ / "shown";
    // Two commands of the platform's shell: one that fails, one that leaves a mark.
    const bool windows =
        app_logic::platform::current_platform() == app_logic::platform::Platform::windows;
    const Launch fails =
        windows ? Launch{"cmd", {"/c", "exit", "3"}} : Launch{"sh", {"-c", "exit 3"}};
    const Launch marks = windows ? Launch{"cmd", {"/c", "type", "nul", ">", marker.string()}}
                                 : Launch{"sh", {"-c", "touch '" + marker.string() + "'"}};
    std::string failure;
    app_window::run_launches({{"/nonexistent/file-manager", {}}, fails, marks},
                             [&](const std::string& text) { failure = text; });
    QTRY_VERIFY(fs::exists(marker));
    QVERIFY(failure.empty());
    app_window::run_launches({{"/nonexistent/file-manager", {}}},
                             [&](const std::string& text) { failure = text; });
    QVERIFY(!failure.empty());
  }
};

// The private slots run in the order declared, in one process with one QApplication, so what a
// test leaves on the clipboard is still there for the next.
QTEST_MAIN(WindowInputTest)
#include "window_input_test.moc"
