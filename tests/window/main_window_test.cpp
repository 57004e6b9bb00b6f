// The main window: its start state, busy and idle states, progress modes,
// folder actions through the dialog seam, and switching languages.
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/logic/app_constants.h"
#include "app/logic/catalogue.h"
#include "app/logic/row_view.h"
#include "app/logic/table_columns.h"
#include "app/platform/file_manager.h"
#include "app/window/activity_bar.h"
#include "app/window/dialogs.h"
#include "app/window/results_model.h"
#include "app/window/style_scanner_app.h"
#include "app/window/window_probe.h"
#include "local_style_library/paths.h"
#include "window/window_test_helpers.h"

using app_window::RecordingDialogs;
using app_window::StyleScannerApp;
namespace catalogue = app_logic::catalogue;

namespace {

namespace key = app_logic::key;
namespace status = local_style_library::status;

using window_tests::choose;
using window_tests::column;
using window_tests::index_of_language;
using window_tests::qstring;

// A record with the type "error" and a path on which no file is expected. Tests that only need
// results to exist use it as filler; tableHasItsColumns also relies on it being shown in red
// without any quality status.
local_style_library::Record some_record() {
  local_style_library::Record record = local_style_library::Record::object();
  record.set(key::RECORD_TYPE, "error");
  record.set(key::PATH, "/nowhere/x.sty");
  return record;
}

// The contrast ratio of two colours, from their relative luminance.
double contrast(const QColor& a, const QColor& b) {
  // Each channel is first turned from its sRGB value into linear light, with a straight line for
  // very dark values and a power curve above 0.04045, and then weighted by how bright the eye sees
  // it. The three weights add up to 1, so white gives 1 and black gives 0.
  auto luminance = [](const QColor& colour) {
    auto channel = [](double value) {
      return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
  };
  // Sorting the two first makes the order of the arguments irrelevant and keeps the ratio at 1 or
  // more. Black and white give (1 + 0.05) / (0 + 0.05) = 21, the highest possible value; two equal
  // colours give 1.
  const double lighter = std::max(luminance(a), luminance(b));
  const double darker = std::min(luminance(a), luminance(b));
  return (lighter + 0.05) / (darker + 0.05);
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  // Owns the window for the length of one test. It is null outside init and cleanup, and probe()
  // dereferences it without a check.
  std::unique_ptr<StyleScannerApp> app_;
  // Borrowed: the object itself is handed to the window in init. Tests fill its answers before a
  // click and read its calls afterwards.
  RecordingDialogs* dialogs_ = nullptr;
  // Filled by capture_url. The test object lives through the whole run and init does not reset
  // this list, so a test that uses it clears it first.
  QList<QUrl> opened_;

  app_window::WindowProbe probe() { return app_window::WindowProbe(*app_); }
  template <typename T>
  T* widget(const char* name) {
    return probe().widget<T>(name);
  }

 public slots:
  // Must be a slot, because QDesktopServices calls the handler by its name. It stands under public
  // slots since Qt Test would take a private slot for a test.
  void capture_url(const QUrl& url) { opened_.append(url); }

 private slots:
  void init() { app_ = window_tests::new_window(dialogs_); }
  void cleanup() { app_.reset(); }

  void startState() {
    QCOMPARE(probe().main_window()->windowTitle(),
             QString("Pelmora Style Scanner v0.1.5 \u2014 20260831"));
    QVERIFY(probe().main_window()->windowState() & Qt::WindowMaximized);
    QCOMPARE(widget<QLabel>("status_label")->text(),
             QString("Kies een map of USB-stick om te beginnen."));
    QCOMPARE(widget<QLabel>("folder_label")->text(), QString("\u2014"));
    QCOMPARE(widget<QLabel>("detail_label")->text(), QString("\u2014"));
    QVERIFY(widget<QLabel>("table_notice")->isHidden());
    for (std::string_view key : app_logic::SUMMARY_CARD_KEYS) {
      const std::string name = "summary_value_" + std::string(key);
      QCOMPARE(widget<QLabel>(name.c_str())->text(), QString("0"));
    }
    QCOMPARE(widget<QComboBox>("language_combo")->currentText(), QString("Nederlands"));
    auto* languages = widget<QComboBox>("language_combo");
    QCOMPARE(std::size_t(languages->count()), catalogue::LANGUAGE_NAMES.size());
    for (int i = 0; i < languages->count(); ++i)
      QCOMPARE(languages->itemText(i),
               qstring(std::string(catalogue::LANGUAGE_NAMES[std::size_t(i)].name)));
    QCOMPARE(widget<QComboBox>("clean_mode_combo")->currentText(), QString("Volledig + beperkt"));
    QCOMPARE(widget<QComboBox>("filter_combo")->currentText(), QString("Alles"));
    QVERIFY(!widget<QPushButton>("clean_button")->isEnabled());
    QVERIFY(widget<QPushButton>("csv_button")->isEnabled());
    QVERIFY(widget<QPushButton>("json_button")->isEnabled());
    QVERIFY(widget<QPushButton>("scan_button")->isEnabled());
    QCOMPARE(widget<QPushButton>("website_button")->text(), QString(app_logic::WEBSITE_CAPTION));
    QCOMPARE(widget<QLabel>("version_label")->text(), QString(app_logic::APP_VERSION));
    QCOMPARE(widget<QLabel>("activity_indicator")->text(), QString("\u25cf"));
    QCOMPARE(widget<QLabel>("help_label")->text(),
             QString("Volledig = 3 intro's, 4 variaties en 3 endings. Beperkt kan nog speelbaar "
                     "zijn.  \u2022  Gratis lokaal hulpprogramma \u2014 geen account, licentie of "
                     "internet nodig"));
    auto* progress = widget<app_window::ActivityBar>("progress");
    QCOMPARE(progress->maximum(), 100);
    QCOMPARE(progress->value(), 0);
    QVERIFY(!progress->pulsing());
    QCOMPARE(probe().state().language, std::string("nl"));
    QCOMPARE(probe().state().clean_mode, std::string("complete_limited"));
    QVERIFY(probe().state().scan_root.empty());
    QVERIFY(probe().state().records.empty());
    QVERIFY(!probe().state().scanning);
    QVERIFY(dialogs_->calls.empty());
  }

  // The least size of the window's inside and its size when not maximised,
  // for the inside of a screen's work area.
  void windowSizesFitTheWorkArea_data() {
    QTest::addColumn<QSize>("inside");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("start");
    QTest::newRow("1920 x 1080 at 100 %")
        << QSize(1920, 1017) << QSize(1120, 700) << QSize(1500, 900);
    QTest::newRow("1366 x 768 at 100 %")
        << QSize(1366, 705) << QSize(1120, 700) << QSize(1366, 705);
    QTest::newRow("1920 x 1080 at 150 %")
        << QSize(1280, 649) << QSize(1120, 649) << QSize(1280, 649);
    QTest::newRow("1366 x 768 at 125 %")
        << QSize(1093, 543) << QSize(1093, 543) << QSize(1093, 543);
    QTest::newRow("1366 x 768 at 150 %") << QSize(910, 441) << QSize(910, 441) << QSize(910, 441);
    QTest::newRow("smaller still") << QSize(800, 400) << QSize(900, 440) << QSize(900, 440);
    QTest::newRow("exactly the least") << QSize(1120, 700) << QSize(1120, 700) << QSize(1120, 700);
  }
  void windowSizesFitTheWorkArea() {
    QFETCH(QSize, inside);
    QFETCH(QSize, minimum);
    QFETCH(QSize, start);
    const app_window::WindowSizes sizes = app_window::window_sizes(inside);
    QCOMPARE(sizes.minimum, minimum);
    QCOMPARE(sizes.start, start);
  }

  void tableHasItsColumns() {
    auto* tree = widget<QTableView>("tree");
    QCOMPARE(tree->model()->columnCount(), app_logic::COLUMN_COUNT);
    QCOMPARE(tree->selectionMode(), QAbstractItemView::SingleSelection);
    QVERIFY(!tree->isSortingEnabled());
    // At least their widths; wider where a language's heading or fixed cell
    // texts need more (the window fit test checks that they show whole). The
    // file name and the path have short headings and no fixed texts.
    for (int column = 0; column < app_logic::COLUMN_COUNT; ++column)
      QVERIFY(tree->columnWidth(column) >= app_logic::TABLE_COLUMNS[column].width);
    QCOMPARE(tree->columnWidth(column("name")), 250);
    QCOMPARE(tree->columnWidth(column("path")), 480);
    QCOMPARE(tree->model()->headerData(column("status"), Qt::Horizontal).toString(),
             QString("Beoordeling"));
    QCOMPARE(tree->model()->headerData(column("tempo"), Qt::Horizontal).toString(), QString("BPM"));
    QCOMPARE(tree->model()->headerData(column("path"), Qt::Horizontal).toString(), QString("Pad"));
    // Row tags colour the text.
    auto rated = [](std::string_view quality, bool exact_copy) {
      local_style_library::Record record = local_style_library::Record::object();
      record.set(key::QUALITY_STATUS, quality);
      if (exact_copy) record.set(key::DUPLICATE_KIND, "exact");
      return record;
    };
    probe().set_records({some_record(), rated(status::COMPLETE, false),
                         rated(status::COMPLETE, true), rated(status::LIMITED, false)});
    probe().refresh_table();
    const char* colours[] = {app_logic::RED, app_logic::GREEN, app_logic::DUPLICATE,
                             app_logic::WHITE};
    for (int row = 0; row < 4; ++row) {
      const QModelIndex index = tree->model()->index(row, column("name"));
      QCOMPARE(index.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(colours[row]));
    }
    QCOMPARE(Qt::Alignment(
                 tree->model()->index(0, column("format")).data(Qt::TextAlignmentRole).toInt()),
             Qt::Alignment(Qt::AlignCenter));
  }

  void rowsAndScrollbarsStayLegible() {
    const char* statuses[] = {"beschadigd/onbruikbaar", "volledig", "beperkt"};
    local_style_library::List records;
    for (int i = 0; i < 60; ++i) {
      local_style_library::Record record = local_style_library::Record::object();
      record.set("filename", "s.sty");
      record.set("quality_status", statuses[i % 3]);
      records.push_back(record);
    }
    probe().set_records(std::move(records));
    probe().refresh_table();
    probe().main_window()->setWindowState(Qt::WindowNoState);
    probe().main_window()->resize(1500, 900);
    probe().main_window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(probe().main_window()));
    auto* tree = widget<QTableView>("tree");
    tree->selectRow(0);
    QApplication::processEvents();
    const QImage rows = tree->viewport()->grab().toImage();
    auto row_cell = [&](int row) {
      return tree->visualRect(tree->model()->index(row, column("name")));
    };

    // The selected row's text is white on the selection background, whatever
    // its tag (a damaged row here, red when not selected).
    auto has_text_of = [&](int row, const QColor& colour) {
      const QRect cell = tree->visualRect(tree->model()->index(row, column("status")));
      for (int x = cell.left(); x <= cell.right(); ++x) {
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
          const QColor pixel = rows.pixelColor(x, y);
          if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                  std::abs(pixel.blue() - colour.blue()) <
              60)
            return true;
        }
      }
      return false;
    };
    QVERIFY(has_text_of(0, QColor(app_logic::WHITE)));
    QVERIFY(!has_text_of(0, QColor(app_logic::RED)));
    QVERIFY(has_text_of(3, QColor(app_logic::RED)));
    auto background = [&](int row) {
      const QRect cell = row_cell(row);
      return rows.pixelColor(cell.right() - 3, cell.center().y());
    };
    QCOMPARE(background(0), QColor(app_logic::SELECTED_ROW));
    // Every other row on the row colour.
    for (int row = 1; row < 5; ++row) QCOMPARE(background(row), QColor(app_logic::ROW));

    // The scrollbar's handle (at the top, the table scrolled to its start)
    // stands out from the trough by at least 3:1.
    QScrollBar* bar = tree->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    const QImage image = bar->grab().toImage();
    const QColor handle = image.pixelColor(image.width() / 2, 12);
    const QColor trough = image.pixelColor(image.width() / 2, image.height() - 12);
    QVERIFY2(contrast(handle, trough) >= 3.0,
             qPrintable(handle.name() + " on " + trough.name() + ": " +
                        QString::number(contrast(handle, trough))));
  }

  // Row 1, the activity strip and the filter row as specified, idle and busy:
  // what a job adds stands where it moves nothing of them.
  void specifiedGapsOfRowOneTheStripAndTheFilterRow() {
    probe().main_window()->setWindowState(Qt::WindowNoState);
    probe().main_window()->resize(1500, 900);
    probe().main_window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(probe().main_window()));
    auto place = [this](const char* name) {
      const QWidget* shown = widget<QWidget>(name);
      return QRect(shown->mapTo(probe().main_window(), QPoint(0, 0)), shown->size());
    };
    for (const bool busy : {false, true}) {
      probe().set_scanning(busy);
      QApplication::processEvents();
      const QRect choose = place("choose_button"), scan = place("scan_button");
      const QRect caption = place("clean_mode_caption"), mode = place("clean_mode_combo");
      const QRect clean = place("clean_button"), json = place("json_button");
      const QRect csv = place("csv_button"), panel = place("controls_panel");
      QCOMPARE(choose.left() - panel.left(), 1 + 12);  // border, inner margin
      QCOMPARE(scan.left() - choose.right() - 1, 8);
      QCOMPARE(caption.left() - scan.right() - 1, 8 + 4);
      QCOMPARE(mode.left() - caption.right() - 1, 5);
      QCOMPARE(clean.left() - mode.right() - 1, 8);
      QCOMPARE(csv.left() - json.right() - 1, 8);
      QCOMPARE(panel.right() - csv.right(), 12 + 1);
      for (const QRect& control : {scan, caption, mode, clean, json, csv})
        QCOMPARE(control.center().y(), choose.center().y());
      // The progress bar spans the strip, 10 in from its sides.
      const QRect strip = place("activity_frame"), bar = place("progress");
      QCOMPARE(bar.left() - strip.left(), 1 + 10);
      QCOMPARE(strip.right() - bar.right(), 1 + 10);
      // The filter selector's gap of 20, then the search caption.
      QCOMPARE(place("search_caption").left() - place("filter_combo").right() - 1, 20);
      QCOMPARE(place("search_entry").left() - place("search_caption").right() - 1, 7);
    }
  }

  // Where row 1 is too narrow for its report buttons, they stand at the right
  // end of row 2, before the website and the file manager, rather than on a
  // line of their own.
  void reportButtonsJoinRowTwoWhereRowOneIsTooNarrow() {
    probe().main_window()->setWindowState(Qt::WindowNoState);
    probe().main_window()->resize(1093, 900);
    probe().main_window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(probe().main_window()));
    QApplication::processEvents();
    auto place = [this](const char* name) {
      const QWidget* shown = widget<QWidget>(name);
      return QRect(shown->mapTo(probe().main_window(), QPoint(0, 0)), shown->size());
    };
    const QRect json = place("json_button"), csv = place("csv_button");
    const QRect website = place("website_button"), open = place("open_button");
    QVERIFY(json.top() > place("clean_button").bottom());
    for (const QRect& button : {json, csv, open}) QCOMPARE(button.top(), website.top());
    QVERIFY(place("folder_label").right() < json.left());
    QVERIFY(json.right() < csv.left() && csv.right() < website.left());
    QCOMPARE(place("folder_caption").center().y(), website.center().y());
  }

  void longFolderIsShortenedWithItsWholeTextInTheTooltip() {
    const std::string long_folder = "/media/usb/" + std::string(400, 'x') + "/Styles";
    dialogs_->folder_answers = {long_folder, "/media/usb/Styles"};
    probe().main_window()->setWindowState(Qt::WindowNoState);
    probe().main_window()->resize(1000, 600);
    probe().main_window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(probe().main_window()));
    auto* folder = widget<QLabel>("folder_label");
    QTest::mouseClick(widget<QPushButton>("choose_button"), Qt::LeftButton);
    folder->repaint();
    QCOMPARE(folder->text(), qstring(long_folder));
    QCOMPARE(folder->toolTip(), qstring(long_folder));
    QVERIFY(folder->width() < folder->fontMetrics().horizontalAdvance(folder->text()));
    QTest::mouseClick(widget<QPushButton>("choose_button"), Qt::LeftButton);
    folder->repaint();
    QCOMPARE(folder->text(), QString("/media/usb/Styles"));
    QCOMPARE(folder->toolTip(), QString());
  }

  void busyAndIdle_data() {
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("with_records");
    QTest::newRow("busy") << true << false;
    QTest::newRow("busy with results") << true << true;
    QTest::newRow("idle without results") << false << false;
    QTest::newRow("idle with results") << false << true;
  }
  void busyAndIdle() {
    QFETCH(bool, active);
    QFETCH(bool, with_records);
    if (with_records) probe().set_records({some_record()});
    probe().set_scanning(active);
    QCOMPARE(probe().state().scanning, active);
    QCOMPARE(widget<QPushButton>("choose_button")->isEnabled(), !active);
    QCOMPARE(widget<QPushButton>("scan_button")->isEnabled(), !active);
    QCOMPARE(widget<QComboBox>("clean_mode_combo")->isEnabled(), !active);
    const bool reports = !active && with_records;
    QCOMPARE(widget<QPushButton>("clean_button")->isEnabled(), reports);
    QCOMPARE(widget<QPushButton>("csv_button")->isEnabled(), reports);
    QCOMPARE(widget<QPushButton>("json_button")->isEnabled(), reports);
    for (const char* name : {"open_button", "website_button"}) {
      QVERIFY(widget<QPushButton>(name)->isEnabled());
    }
    QVERIFY(widget<QComboBox>("language_combo")->isEnabled());
    QVERIFY(widget<QComboBox>("filter_combo")->isEnabled());
    QVERIFY(widget<QLineEdit>("search_entry")->isEnabled());
    QVERIFY(widget<QTableView>("tree")->isEnabled());
    const QColor status_colour = active ? QColor(app_logic::BUSY) : QColor(app_logic::GOLD);
    const QColor indicator_colour = active ? QColor(app_logic::BUSY) : QColor(app_logic::MUTED);
    auto* status = widget<QLabel>("status_label");
    auto* indicator = widget<QLabel>("activity_indicator");
    status->ensurePolished();
    indicator->ensurePolished();
    QCOMPARE(status->palette().color(QPalette::WindowText), status_colour);
    QCOMPARE(indicator->palette().color(QPalette::WindowText), indicator_colour);
    QCOMPARE(widget<QFrame>("activity_frame")->property("busy").toBool(), active);
  }

  void progressModes_data() {
    QTest::addColumn<qlonglong>("maximum");
    QTest::addColumn<qlonglong>("value");
    QTest::addColumn<int>("shown_maximum");
    QTest::addColumn<int>("shown_value");
    QTest::newRow("maximum 0 gives maximum 1") << 0LL << 0LL << 1 << 0;
    QTest::newRow("negative maximum gives maximum 1") << -5LL << 0LL << 1 << 0;
    QTest::newRow("part done") << 125LL << 40LL << 125 << 40;
    QTest::newRow("full") << 30LL << 30LL << 30 << 30;
  }
  void progressModes() {
    QFETCH(qlonglong, maximum);
    QFETCH(qlonglong, value);
    QFETCH(int, shown_maximum);
    QFETCH(int, shown_value);
    auto* progress = widget<app_window::ActivityBar>("progress");
    probe().start_activity_pulse();
    QVERIFY(progress->pulsing());
    QCOMPARE(progress->maximum(), 100);
    QCOMPARE(progress->value(), 0);
    probe().show_determinate_progress(maximum, value);
    QVERIFY(!progress->pulsing());
    QCOMPARE(progress->maximum(), shown_maximum);
    QCOMPARE(progress->value(), shown_value);
  }

  void pulseRuns() {
    auto* progress = widget<app_window::ActivityBar>("progress");
    probe().start_activity_pulse();
    QTRY_VERIFY(progress->pulse_position() > 0);
    probe().start_activity_pulse();  // restarting stops the old animation first
    QCOMPARE(progress->pulse_position(), 0);
    probe().show_determinate_progress(10);
    const int stopped_at = progress->pulse_position();
    QTest::qWait(50);
    QCOMPARE(progress->pulse_position(), stopped_at);
  }

  // A fresh window has neither a scan root nor a selected row, so there is nothing to open. The
  // click must lead to one information box.
  void openWithoutFolderShowsSelectFirst() {
    QTest::mouseClick(widget<QPushButton>("open_button"), Qt::LeftButton);
    QCOMPARE(dialogs_->calls.size(), std::size_t(1));
    QCOMPARE(dialogs_->calls[0].kind, std::string("information"));
    QCOMPARE(dialogs_->calls[0].title, std::string("Pelmora Style Scanner"));
    QCOMPARE(dialogs_->calls[0].text, std::string("Kies eerst een map."));
  }

  void openShowsTheSelectedRowsFolder_data() {
    QTest::addColumn<QString>("row_path");  // "" for no selected row
    QTest::addColumn<QString>("shown");
    const QString dir = QDir::tempPath() + "/pelmora_open_test";
    // A folder found from a record's path is written with the platform's
    // separator; the scan root is shown as the folder dialog gave it.
    const QString shown_dir = QDir::toNativeSeparators(dir);
    QTest::newRow("no row selected shows the scan root") << QString() << "/scan/root";
    QTest::newRow("existing file shows its folder") << dir + "/style.sty" << shown_dir;
    QTest::newRow("existing folder shows itself") << dir << shown_dir;
    QTest::newRow("deleted file shows the scan root") << dir + "/gone.sty"
                                                      << "/scan/root";
  }
  void openShowsTheSelectedRowsFolder() {
    QFETCH(QString, row_path);
    QFETCH(QString, shown);
    const std::filesystem::path dir =
        local_style_library::path_from_text(QDir::tempPath().toStdString() + "/pelmora_open_test");
    std::filesystem::create_directories(dir);
    QFile style(qstring(local_style_library::path_text(dir / "style.sty")));
    QVERIFY(style.open(QIODevice::WriteOnly));
    style.close();
    std::vector<std::pair<std::string, std::string>> started;
    probe().set_start_detached([&](const std::string& program, const std::string& folder) {
      started.emplace_back(program, folder);
      return std::string();
    });
    probe().state().scan_root = "/scan/root";
    if (!row_path.isEmpty()) {
      local_style_library::Record record = local_style_library::Record::object();
      record.set(key::PATH, row_path.toStdString());
      probe().set_records({some_record(), some_record(), some_record(), record});
      probe().refresh_table();
      widget<QTableView>("tree")->selectRow(3);
    }
    QTest::mouseClick(widget<QPushButton>("open_button"), Qt::LeftButton);
    QCOMPARE(started.size(), std::size_t(1));
    QCOMPARE(started[0].first, std::string(app_logic::platform::file_manager_program(
                                   app_logic::platform::current_platform())));
    QCOMPARE(qstring(started[0].second), shown);
    QVERIFY(dialogs_->calls.empty());
    std::filesystem::remove_all(dir);
  }

  void openReportsAFileManagerThatCannotStart() {
    probe().state().scan_root = "/scan/root";
    // A text that is not empty reports a failed start. It must reach the user unchanged in an
    // error box.
    probe().set_start_detached([](const std::string&, const std::string&) {
      return std::string("No such file or directory");
    });
    QTest::mouseClick(widget<QPushButton>("open_button"), Qt::LeftButton);
    QCOMPARE(dialogs_->calls.size(), std::size_t(1));
    QCOMPARE(dialogs_->calls[0].kind, std::string("error"));
    QCOMPARE(dialogs_->calls[0].title, std::string("Pelmora Style Scanner"));
    QCOMPARE(dialogs_->calls[0].text, std::string("No such file or directory"));
  }

  void runReturnsWhenTheWindowCloses() {
    // A worker that never ends must not keep the window's loop alive.
    std::thread([queue = probe().messages()] {
      for (;;) {
        queue->post(app_logic::ProgressMessage{1, 2});
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }).detach();
    QTimer::singleShot(200, probe().main_window(), [this] { probe().main_window()->close(); });
    QCOMPARE(app_->run(), 0);
    QVERIFY(!probe().main_window()->isVisible());
  }

  void scanWithoutUsableFolderShowsSelectFirst_data() {
    QTest::addColumn<QString>("folder");
    QTest::newRow("no folder chosen") << QString();
    QTest::newRow("folder gone") << QString("/no/such/folder/anywhere");
  }
  void scanWithoutUsableFolderShowsSelectFirst() {
    QFETCH(QString, folder);
    // Written straight into the state, since a user could choose a folder that later disappears,
    // for example when a USB stick is removed. The null QString of the first row becomes an empty
    // string, which means no folder was chosen.
    probe().state().scan_root = folder.toStdString();
    QTest::mouseClick(widget<QPushButton>("scan_button"), Qt::LeftButton);
    QCOMPARE(dialogs_->calls.size(), std::size_t(1));
    QCOMPARE(dialogs_->calls[0].kind, std::string("information"));
    QCOMPARE(dialogs_->calls[0].text, std::string("Kies eerst een map."));
    // The check must come before the scan starts: no busy state may be left behind and the status
    // line keeps its opening text.
    QVERIFY(!probe().state().scanning);
    QCOMPARE(widget<QLabel>("status_label")->text(),
             QString("Kies een map of USB-stick om te beginnen."));
  }

  void reportsBeforeAnyScanShowScanFirst() {
    // The clicks work because a new window has these buttons enabled; Qt ignores a mouse click on
    // a disabled button. Each click gives its own box, and no save dialog is opened, as that would
    // add calls of another kind.
    QTest::mouseClick(widget<QPushButton>("csv_button"), Qt::LeftButton);
    QTest::mouseClick(widget<QPushButton>("json_button"), Qt::LeftButton);
    QCOMPARE(dialogs_->calls.size(), std::size_t(2));
    for (const RecordingDialogs::Call& call : dialogs_->calls) {
      QCOMPARE(call.kind, std::string("information"));
      QCOMPARE(call.text, std::string("Voer eerst een scan uit."));
    }
  }

  void chooseFolderKeepsOrReplacesTheRoot() {
    probe().set_records({some_record()});
    dialogs_->folder_answers = {"/first/folder", "", "/second/folder"};
    auto* choose_button = widget<QPushButton>("choose_button");
    QTest::mouseClick(choose_button, Qt::LeftButton);
    QCOMPARE(probe().state().scan_root, std::string("/first/folder"));
    QCOMPARE(widget<QLabel>("folder_label")->text(), QString("/first/folder"));
    QTest::mouseClick(choose_button, Qt::LeftButton);  // cancelled
    QCOMPARE(probe().state().scan_root, std::string("/first/folder"));
    QCOMPARE(widget<QLabel>("folder_label")->text(), QString("/first/folder"));
    QTest::mouseClick(choose_button, Qt::LeftButton);
    QCOMPARE(probe().state().scan_root, std::string("/second/folder"));
    QCOMPARE(probe().state().records.size(), std::size_t(1));  // results stay
    QCOMPARE(dialogs_->calls.size(), std::size_t(3));
    QCOMPARE(dialogs_->calls[0].kind, std::string("folder"));
    QCOMPARE(dialogs_->calls[0].title, std::string("MAP OF USB KIEZEN"));
    QCOMPARE(qstring(dialogs_->calls[0].text), QDir::homePath());
    QCOMPARE(dialogs_->calls[1].text, std::string("/first/folder"));
  }

  void websiteButtonOpensTheOfficialWebsite() {
    opened_.clear();
    QDesktopServices::setUrlHandler("https", this, "capture_url");
    QTest::mouseClick(widget<QPushButton>("website_button"), Qt::LeftButton);
    QDesktopServices::unsetUrlHandler("https");
    QCOMPARE(opened_, QList<QUrl>{QUrl(app_logic::OFFICIAL_WEBSITE)});
    QVERIFY(dialogs_->calls.empty());
  }

  void labelsShowMarkupAsPlainText() {
    // A folder or file name such as "<b>Pop</b>" must appear as written.
    for (QLabel* label : probe().main_window()->findChildren<QLabel*>()) {
      QCOMPARE(label->textFormat(), Qt::PlainText);
    }
  }

  void trFollowsTheLanguage() {
    QCOMPARE(probe().tr("scanning", {{"done", 10}, {"total", 25}}),
             std::string("Bezig met controleren: 10/25"));
    // Without values the placeholders stay in the text, and on the next line an unknown key comes
    // back as itself. Neither is an error, so a missing entry shows up as its key on screen.
    QCOMPARE(probe().tr("scanning"), std::string("Bezig met controleren: {done}/{total}"));
    QCOMPARE(probe().tr("no_such_key"), std::string("no_such_key"));
    // A value that contains braces is inserted as it is. A path such as "/a/{b}" may not be taken
    // for another placeholder.
    QCOMPARE(probe().tr("saved", {{"path", "/a/{b}"}}), std::string("Rapport opgeslagen: /a/{b}"));
    choose(widget<QComboBox>("language_combo"), index_of_language("en"));
    QCOMPARE(probe().tr("scanning", {{"done", 10}, {"total", 25}}), std::string("Checking: 10/25"));
  }

  void switchingRecaptionsEveryWidget_data() {
    QTest::addColumn<QString>("code");
    for (const catalogue::LanguageName& language : catalogue::LANGUAGE_NAMES) {
      QTest::newRow(std::string(language.code).c_str())
          << QString::fromUtf8(language.code.data(), language.code.size());
    }
  }
  void switchingRecaptionsEveryWidget() {
    QFETCH(QString, code);
    const std::string language = code.toStdString();
    // Start from another language so that every caption has to change.
    choose(widget<QComboBox>("language_combo"), index_of_language(language == "en" ? "de" : "en"));
    choose(widget<QComboBox>("language_combo"), index_of_language(language));
    QCOMPARE(probe().state().language, language);
    auto t = [&](std::string_view key) { return qstring(catalogue::tr(language, key)); };
    QCOMPARE(widget<QLabel>("subtitle_label")->text(), t("subtitle"));
    QCOMPARE(widget<QPushButton>("choose_button")->text(), t("choose"));
    QCOMPARE(widget<QPushButton>("scan_button")->text(), t("scan"));
    QCOMPARE(widget<QLabel>("clean_mode_caption")->text(), t("save_choice") + ":");
    QCOMPARE(widget<QPushButton>("clean_button")->text(), t("clean_library"));
    QCOMPARE(widget<QPushButton>("csv_button")->text(), t("export_csv"));
    QCOMPARE(widget<QPushButton>("json_button")->text(), t("export_json"));
    QCOMPARE(widget<QPushButton>("open_button")->text(), t("open_folder"));
    QCOMPARE(widget<QLabel>("folder_caption")->text(), t("folder") + ":");
    QCOMPARE(widget<QLabel>("filter_caption")->text(), t("filter") + ":");
    QCOMPARE(widget<QLabel>("search_caption")->text(), t("search") + ":");
    QCOMPARE(widget<QLabel>("detail_title")->text(), t("details"));
    QCOMPARE(widget<QLabel>("read_only_label")->text(), t("read_only"));
    QCOMPARE(widget<QLabel>("help_label")->text(),
             t("complete_help") + QString("  \u2022  ") + t("free"));
    QCOMPARE(widget<QLabel>("status_label")->text(), t("ready"));
    auto* modes = widget<QComboBox>("clean_mode_combo");
    QCOMPARE(modes->count(), 3);
    QCOMPARE(modes->itemText(0), t("save_complete"));
    QCOMPARE(modes->itemText(2), t("save_limited"));
    QCOMPARE(modes->currentText(), t("save_complete_limited"));
    auto* filters = widget<QComboBox>("filter_combo");
    QCOMPARE(filters->count(), 7);
    for (int i = 0; i < 7; ++i) {
      QCOMPARE(filters->itemText(i), t(catalogue::FILTER_KEYS[std::size_t(i)]));
    }
    for (std::string_view key : app_logic::SUMMARY_CARD_KEYS) {
      const std::string name = "summary_caption_" + std::string(key);
      QCOMPARE(widget<QLabel>(name.c_str())->text(), t(key));
    }
    const QAbstractItemModel* model = widget<QTableView>("tree")->model();
    for (int column = 0; column < app_logic::COLUMN_COUNT; ++column) {
      QCOMPARE(model->headerData(column, Qt::Horizontal).toString(),
               t(app_logic::TABLE_COLUMNS[column].key));
    }
    // Never translated.
    QCOMPARE(widget<QLabel>("title_label")->text(), QString(app_logic::APP_NAME));
    QCOMPARE(widget<QLabel>("version_label")->text(), QString(app_logic::APP_VERSION));
    QCOMPARE(widget<QPushButton>("website_button")->text(), QString(app_logic::WEBSITE_CAPTION));
  }

  void switchingKeepsFilterAndCleanMode() {
    choose(widget<QComboBox>("filter_combo"), window_tests::index_of_filter("duplicates"));
    QCOMPARE(widget<QComboBox>("filter_combo")->currentText(), QString("Exacte dubbels"));
    choose(widget<QComboBox>("clean_mode_combo"), 0);  // complete only
    QCOMPARE(probe().state().clean_mode, std::string("complete"));
    choose(widget<QComboBox>("language_combo"), index_of_language("en"));
    QCOMPARE(widget<QComboBox>("filter_combo")->currentText(), QString("Exact duplicates"));
    QCOMPARE(probe().state().current_filter_key, std::string("duplicates"));
    QCOMPARE(widget<QComboBox>("clean_mode_combo")->currentText(), QString("Complete only"));
    QCOMPARE(probe().state().clean_mode, std::string("complete"));
    choose(widget<QComboBox>("language_combo"), index_of_language("fr"));
    QCOMPARE(widget<QComboBox>("filter_combo")->currentText(), QString("Doublons exacts"));
    QCOMPARE(widget<QComboBox>("clean_mode_combo")->currentText(), QString("Complets uniquement"));
  }

  void switchingWhileIdleRestoresTheIdleStatus() {
    auto* status = widget<QLabel>("status_label");
    widget<QLabel>("status_label")->setText(qstring("Rapport opgeslagen: /x.csv"));
    choose(widget<QComboBox>("language_combo"), index_of_language("en"));
    QCOMPARE(status->text(), QString("Choose a folder or USB drive to begin."));
    probe().set_records({some_record()});
    probe().state().summary.set(key::FOUND, 12);
    choose(widget<QComboBox>("language_combo"), index_of_language("nl"));
    QCOMPARE(status->text(), QString("Klaar: 12 bestanden gecontroleerd. Niets werd gewijzigd."));
    probe().state().summary = local_style_library::Record::object();
    choose(widget<QComboBox>("language_combo"), index_of_language("en"));
    QCOMPARE(status->text(), QString("Done: 0 files checked. Nothing was changed."));
  }

  void switchingWhileBusyLeavesTheStatusAlone() {
    probe().set_scanning(true);
    widget<QLabel>("status_label")->setText(qstring("Bezig met controleren: 10/25"));
    choose(widget<QComboBox>("language_combo"), index_of_language("de"));
    QCOMPARE(widget<QLabel>("status_label")->text(), QString("Bezig met controleren: 10/25"));
    QCOMPARE(widget<QPushButton>("scan_button")->text(), QString("PR\u00dcFEN"));
    QCOMPARE(widget<QPushButton>("choose_button")->text(), QString("ORDNER ODER USB WÄHLEN"));
    QVERIFY(!widget<QPushButton>("scan_button")->isEnabled());
  }

  void unknownDisplayNameSelectsEnglish() {
    auto* languages = widget<QComboBox>("language_combo");
    // Adds an entry that LANGUAGE_NAMES does not contain. It comes last, so count() - 1 selects
    // it, and the window has to fall back to English instead of keeping Dutch.
    languages->addItem("Klingon");
    choose(languages, languages->count() - 1);
    QCOMPARE(probe().state().language, std::string("en"));
    QCOMPARE(widget<QPushButton>("scan_button")->text(), QString("SCAN"));
  }

  void pollKeepsDrainingTheQueue() {
    // The first poll runs 100 ms after start, and each poll schedules the
    // next: messages posted after several polls are still handled, in order.
    auto* progress = widget<app_window::ActivityBar>("progress");
    probe().messages()->post(app_logic::CountMessage{3});
    QTRY_COMPARE(progress->maximum(), 3);
    QTest::qWait(250);
    probe().messages()->post(app_logic::CountMessage{4});
    probe().messages()->post(app_logic::CountMessage{5});
    QTRY_COMPARE(progress->maximum(), 5);
    QVERIFY(!probe().messages()->take().has_value());
  }

  void assetLookupPrefersTheAppFolder() {
    const std::filesystem::path dir = app_window::app_dir();
    const std::string name = "asset_lookup_probe.txt";
    QCOMPARE(app_window::asset_path(name), dir / name);  // none exists: the second place
    std::filesystem::create_directories(dir / "app");
    QFile file(qstring(local_style_library::path_text(dir / "app" / name)));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QCOMPARE(app_window::asset_path(name), dir / "app" / name);
    std::filesystem::remove(dir / "app" / name);
  }
};

// Supplies main with a QApplication, which widgets need before they can be built. The moc file is
// included below because a Q_OBJECT class defined in a .cpp file has its generated code compiled
// here.
QTEST_MAIN(MainWindowTest)
#include "local_style_library/vocabulary.h"
#include "main_window_test.moc"
