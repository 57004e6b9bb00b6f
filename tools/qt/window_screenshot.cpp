// Renders the scanner window offscreen to PNG files, one per language and
// state, for reviewing its look:
//   window-screenshot OUTPUT_DIR [LANGUAGES] [STATES]
// LANGUAGES is a comma-separated list of codes (default: every language of the
// catalogue), STATES of
// "start", "busy" (a scan under way, with its STOP button and the file under
// way), "rows" (table rows of every tag, one selected, with its reasons),
// "sorted" (those rows sorted by BPM, descending, with the pointer over a
// heading), "minimum" (the start state at the window's minimum size) and
// "scan=FOLDER" (the window after a real scan of FOLDER, its first style that
// is not complete selected, written as window_LANG_scan.png), "stopped=FOLDER"
// (after that scan, a second one stopped at once: window_LANG_stopped.png),
// "groups=FOLDER" (after that scan, the duplicates filter with its groups and
// one choice of the player: window_LANG_groups.png), "sections=FOLDER" (after
// that scan, the details scrolled to the selected style's section strip:
// window_LANG_sections.png); default:
// start and busy. The window's inside is 1500 x 900 at a scale of 1; an entry
// "size=WIDTHxHEIGHT" sets the size, "scale=S" the scale of the states after
// it, whose files then end in _WIDTHxHEIGHT and @S:
//   window-screenshot OUT nl,en size=1093x543,scale=1.25,start
// writes window_nl_start_1093x543@1.25.png and window_en_start_1093x543@1.25.png,
// pictures of 1366 x 679 pixels of a window on a laptop screen at 125 %.
// "size=screen" shows the window of the states after it maximised on the
// screen it opens on, as the program opens it, and takes the picture of the
// whole screen, as a user sees it (files ending in _screen). Files are named
// window_LANG_STATE.png otherwise. Offscreen, each window lies maximised on a
// screen of its own whose work area it fills (so its least size is what that
// work area allows); on another platform (QT_QPA_PLATFORM: windows under
// wine, or xcb under Xvfb with QT_SCALE_FACTOR for the scale) the window is
// only given its size.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QStringList>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/catalogue.h"
#include "app/logic/reasons.h"
#include "app/logic/table_columns.h"
#include "app/window/qt_text.h"
#include "app/window/results_model.h"
#include "app/window/style_scanner_app.h"
#include "app/window/window_probe.h"
#include "fixtures/laptop_screens.h"
#include "local_style_library/errors.h"
#include "local_style_library/vocabulary.h"

namespace {

namespace key = app_logic::key;
namespace status = local_style_library::status;

using app_window::StyleScannerApp;
using app_window::WindowProbe;

// Chooses the language as a user does in the language selector.
void choose_language(WindowProbe& app, const QString& code) {
  auto* combo = app.widget<QComboBox>("language_combo");
  for (int i = 0; i < int(app_logic::catalogue::LANGUAGE_NAMES.size()); ++i) {
    if (code == app_window::qstring(app_logic::catalogue::LANGUAGE_NAMES[std::size_t(i)].code)) {
      combo->setCurrentIndex(i);
      emit combo->activated(i);
      return;
    }
  }
}

// The busy state as a scan shows it while its worker walks the folder.
void enter_busy(WindowProbe& app) {
  app.state().scan_root = "/media/usb/Styles";
  app.widget<QLabel>("folder_label")->setText(app_window::qstring(app.state().scan_root));
  app.widget<QLabel>("status_label")
      ->setText(app_window::qstring(app.tr("scanning", {{"done", 40}, {"total", 125}})));
  app.set_scanning(true);
  app.show_determinate_progress(125, 40);
  // 40 of 125 files in 20 seconds: about 45 seconds left.
  app.handle_message(app_logic::CountMessage{125});
  app.start_time_left_at(app_logic::TimeLeft::Clock::now() - std::chrono::seconds(20));
  app.handle_message(app_logic::CurrentFileMessage{"Samba Pop Rock Collection 2.sty"});
  app.handle_message(app_logic::ProgressMessage{40, 125});
}

// Rows of every tag, one of them selected, as the table shows them after a
// scan: records as a scan gives them, shown by the results view.
void show_rows(WindowProbe& app) {
  using local_style_library::List;
  using local_style_library::Object;
  using local_style_library::Value;
  auto flags = [](std::initializer_list<int> values) {
    List list;
    for (int v : values) list.emplace_back(v);
    return Value(std::move(list));
  };
  auto style = [&](std::string name, std::string format, double tempo, Value intro, Value main,
                   Value fill, Value ending, bool casm, std::string_view quality) {
    Object record;
    record.append(key::NAME, name.substr(0, name.rfind('.')));
    record.append(key::FILENAME, name);
    record.append(key::PATH, "/media/usb/Styles/Pop/" + name);
    record.append(key::TEMPO, tempo);
    record.append(key::TIME_SIGNATURE, "4/4");
    record.append(key::STRUCTURE, Value(Object{{key::INTRO, std::move(intro)},
                                               {key::MAIN, std::move(main)},
                                               {key::FILL, std::move(fill)},
                                               {key::ENDING, std::move(ending)},
                                               {key::BREAK, Value(0)}}));
    record.append(key::FORMAT, format);
    record.append(key::HAS_CASM, casm);
    record.append(key::NOTE_COUNT, 1200);
    record.append(key::QUALITY_STATUS, quality);
    return Value(std::move(record));
  };
  Value copy = style("Samba Pop (1).sty", "SFF2", 120.0, flags({1, 1, 1}), flags({1, 1, 1, 1}),
                     flags({1, 1, 1, 1}), flags({1, 1, 1}), true, status::COMPLETE);
  copy.set(key::DUPLICATE_KIND, local_style_library::duplicate_kind::EXACT);
  Value broken =
      Value(Object{{key::RECORD_TYPE, Value(local_style_library::record_type::ERROR_RECORD)},
                   {key::FILENAME, Value("Broken.sty")},
                   {key::NAME, Value("Broken")},
                   {key::PATH, Value("/media/usb/Styles/Pop/Broken.sty")},
                   {key::ERROR_MESSAGE, Value(local_style_library::msg::INVALID_HEADER)},
                   {key::QUALITY_STATUS, Value(status::DAMAGED)}});
  app.set_records({
      style("Samba Pop.sty", "SFF2", 120.0, flags({1, 1, 1}), flags({1, 1, 1, 1}),
            flags({1, 1, 1, 1}), flags({1, 1, 1}), true, status::COMPLETE),
      style("Ballad 8Beat.prs", "SFF1", 76.0, flags({1, 0, 0}), flags({1, 0, 0, 1}),
            flags({1, 1, 0, 0}), flags({1, 0, 0}), true, status::LIMITED),
      std::move(copy),
      std::move(broken),
  });
  app.refresh_table();
  const std::pair<std::string_view, int> values[] = {
      {key::FOUND, 4}, {key::READABLE, 3},         {key::COMPLETE, 2},       {key::LIMITED, 1},
      {key::BAD, 1},   {key::DUPLICATE_COPIES, 1}, {key::VARIANT_GROUPS, 0}, {key::USABLE, 2}};
  for (const auto& [key, value] : values) app.state().summary.set(key, value);
  app.update_summary();
  app.widget<QTableView>("tree")->selectRow(1);
  app.widget<QLabel>("status_label")->setText(app_window::qstring(app.tr("done", {{"total", 4}})));
}

// Scans `folder` as the SCAN button does and waits for the results, at most a
// minute, and selects the first row whose style is not complete (the first
// row when all are). False when the scan is still running then.
bool scan(WindowProbe& app, const QString& folder) {
  app.state().scan_root = folder.toStdString();
  app.widget<QLabel>("folder_label")->setText(folder);
  app.start_scan();
  QElapsedTimer clock;
  clock.start();
  while (app.state().scanning && clock.elapsed() < 60000) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  if (app.state().scanning) return false;
  // The first row with a reason shows one; the first row where none has.
  auto* tree = app.widget<QTableView>("tree");
  int selected = 0;
  for (int row = 0; row < tree->model()->rowCount(); ++row) {
    const app_logic::Record* record = app.record_for_iid(app.iid(row));
    if (record != nullptr && !app_logic::reasons(*record).empty()) {
      selected = row;
      break;
    }
  }
  tree->selectRow(selected);
  return true;
}

// After a scan of `folder`, a second scan of it stopped at once, as Esc
// stops it; false when either does not end within a minute.
bool scan_and_stop(WindowProbe& app, const QString& folder) {
  if (!scan(app, folder)) return false;
  app.start_scan();
  if (app.stop_flag() != nullptr) app.stop_flag()->request();
  QElapsedTimer clock;
  clock.start();
  while (app.state().scanning && clock.elapsed() < 60000) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return !app.state().scanning;
}

// After a scan of `folder`, the duplicates filter with each group's rows
// together, and in the second group the player keeping its other copy (Space);
// false when the scan does not end within a minute.
bool scan_and_group(WindowProbe& app, const QString& folder) {
  if (!scan(app, folder)) return false;
  auto* filter = app.widget<QComboBox>("filter_combo");
  const auto& keys = app_logic::catalogue::FILTER_KEYS;
  const int duplicates = int(std::find(keys.begin(), keys.end(), "duplicates") - keys.begin());
  filter->setCurrentIndex(duplicates);
  emit filter->activated(duplicates);
  app.widget<QCheckBox>("group_check")->setChecked(true);
  auto* tree = app.widget<QTableView>("tree");
  // The second row of the second group, or of the first where there is one
  // group: another copy than the one kept. The first group has no line above.
  int second_group = 0;
  for (int row = 1; row < tree->model()->rowCount() && second_group == 0; ++row) {
    const QModelIndex index = tree->model()->index(row, 0);
    if (index.data(app_window::ResultsModel::GROUP_START_ROLE).toBool()) second_group = row;
  }
  if (second_group + 1 < tree->model()->rowCount()) {
    tree->selectRow(second_group + 1);
    QTest::keyClick(tree, Qt::Key_Space);
  }
  return true;
}

constexpr QSize DEFAULT_SIZE(1500, 900);

// "1366x705" as a size; an invalid size for anything else.
QSize parse_size(const QString& text) {
  const QStringList parts = text.split('x');
  if (parts.size() != 2) return {};
  bool width_ok = false;
  bool height_ok = false;
  const QSize size(parts[0].toInt(&width_ok), parts[1].toInt(&height_ok));
  return width_ok && height_ok && size.width() > 0 && size.height() > 0 ? size : QSize();
}

// One picture: a language, a state, the window's inside and its scale, or the
// whole screen with the window maximised on it.
struct Shot {
  QString language;
  QString state;
  fixtures::LaptopScreen screen;
  bool whole_screen = false;
};

QString screen_of(const Shot& shot) {
  return QString::fromStdString(fixtures::screen_name(shot.screen));
}

// The pictures that `arguments` (the program's, with OUTPUT_DIR second) ask
// for, and the screens of their sizes and scales; false, the problem said,
// for a size or a scale that is none.
bool plan_shots(const QStringList& arguments, std::vector<Shot>& shots,
                std::vector<fixtures::LaptopScreen>& screens) {
  QStringList languages;
  if (arguments.size() > 2) {
    languages = arguments[2].split(',', Qt::SkipEmptyParts);
  } else {
    for (const auto& entry : app_logic::catalogue::LANGUAGE_NAMES) {
      languages << app_window::qstring(entry.code);
    }
  }
  const QStringList states = arguments.size() > 3 ? arguments[3].split(',', Qt::SkipEmptyParts)
                                                  : QStringList{"start", "busy"};
  for (const QString& language : languages) {
    fixtures::LaptopScreen screen{DEFAULT_SIZE.width(), DEFAULT_SIZE.height(), 1.0};
    bool whole_screen = false;
    for (const QString& state : states) {
      if (state == "size=screen") {
        whole_screen = true;
      } else if (state.startsWith("size=")) {
        const QSize size = parse_size(state.mid(5));
        if (!size.isValid()) {
          std::fprintf(stderr, "not a size: %s\n", qPrintable(state));
          return false;
        }
        screen.width = size.width();
        screen.height = size.height();
        whole_screen = false;
      } else if (state.startsWith("scale=")) {
        bool ok = false;
        screen.scale = state.mid(6).toDouble(&ok);
        if (!ok || screen.scale < 0.5 || screen.scale > 4) {
          std::fprintf(stderr, "not a scale: %s\n", qPrintable(state));
          return false;
        }
      } else {
        shots.push_back({language, state, screen, whole_screen});
        const std::string name = fixtures::screen_name(screen);
        if (!whole_screen && std::none_of(screens.begin(), screens.end(), [&](const auto& known) {
              return fixtures::screen_name(known) == name;
            }))
          screens.push_back(screen);
      }
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr,
                 "usage: window-screenshot OUTPUT_DIR [LANGUAGES] "
                 "[[size=WIDTHxHEIGHT|screen,][scale=S,]STATE,...]\n");
    return 2;
  }
  // Offscreen, each picture's window lies on a screen of its own, which the
  // platform reads from a file before the application starts: the pictures
  // are planned from argv (UTF-8 text there) for it. Any other platform
  // shows the window on its own screens.
  const bool offscreen =
      !qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qgetenv("QT_QPA_PLATFORM") == "offscreen";
  // Before QApplication, which gives the process id: a clock makes the name unique.
  const std::filesystem::path config_path = fixtures::screens_config_path(
      "window-screenshot-" +
      std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".json");
  QFile config(QString::fromStdWString(config_path.wstring()));
  if (offscreen) {
    QStringList raw;
    for (int i = 0; i < argc; ++i) raw << QString::fromLocal8Bit(argv[i]);
    std::vector<Shot> planned;
    std::vector<fixtures::LaptopScreen> screens;
    if (!plan_shots(raw, planned, screens)) return 2;
    QByteArray platform = "offscreen";
    if (!screens.empty()) {
      if (!config.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "could not write the screens' file\n");
        return 1;
      }
      config.write(QByteArray::fromStdString(fixtures::offscreen_screens_json(screens)));
      config.close();
      platform = QByteArray::fromStdString(fixtures::offscreen_platform(config_path));
    }
    qputenv("QT_QPA_PLATFORM", platform);
  }
  QApplication application(argc, argv);
  // Qt's arguments, not argv: on Windows argv holds only what the ANSI code
  // page can spell, and a folder named in any other script would be lost.
  const QStringList arguments = QApplication::arguments();
  const QString out_dir = arguments[1];
  std::vector<Shot> shots;
  std::vector<fixtures::LaptopScreen> screens;
  if (!plan_shots(arguments, shots, screens)) {
    config.remove();
    return 2;
  }
  QDir().mkpath(out_dir);
  int failures = 0;
  for (const Shot& shot : shots) {
    const QString& state = shot.state;
    const QSize size(shot.screen.width, shot.screen.height);
    StyleScannerApp window(std::make_unique<app_window::RecordingDialogs>());
    WindowProbe app(window);
    // Offscreen the window lies on its screen, maximised as it starts; for
    // the whole screen it stays maximised where it opens; else it is given
    // its size. "minimum" is the start state at the window's least size.
    const bool whole_screen = shot.whole_screen && state != "minimum";
    const bool on_own_screen = offscreen && !shot.whole_screen;
    const bool maximised = whole_screen || (on_own_screen && state != "minimum");
    if (!whole_screen) app.main_window()->setWindowState(Qt::WindowNoState);
    if (on_own_screen) {
      for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() != screen_of(shot)) continue;
        app.main_window()->setScreen(screen);
        app.main_window()->move(screen->geometry().topLeft());
      }
      if (maximised) app.main_window()->setWindowState(Qt::WindowMaximized);
    }
    choose_language(app, shot.language);
    if (state == "busy") {
      enter_busy(app);
    } else if (state == "rows") {
      show_rows(app);
    } else if (state == "sorted") {
      show_rows(app);
      constexpr int TEMPO = int(app_logic::column_of("tempo"));
      app.sort_by_column(TEMPO);
      app.sort_by_column(TEMPO);
    } else if (state.startsWith("scan=")) {
      if (!scan(app, state.mid(5))) {
        std::fprintf(stderr, "the scan of %s did not end\n", qPrintable(state.mid(5)));
        ++failures;
        continue;
      }
    } else if (state.startsWith("sections=")) {
      if (!scan(app, state.mid(9))) {
        std::fprintf(stderr, "the scan of %s did not end\n", qPrintable(state.mid(9)));
        ++failures;
        continue;
      }
    } else if (state.startsWith("groups=")) {
      if (!scan_and_group(app, state.mid(7))) {
        std::fprintf(stderr, "the scan of %s did not end\n", qPrintable(state.mid(7)));
        ++failures;
        continue;
      }
    } else if (state.startsWith("stopped=")) {
      if (!scan_and_stop(app, state.mid(8))) {
        std::fprintf(stderr, "the scans of %s did not end\n", qPrintable(state.mid(8)));
        ++failures;
        continue;
      }
    } else if (state != "start" && state != "minimum") {
      std::fprintf(stderr, "unknown state: %s\n", qPrintable(state));
      ++failures;
      continue;
    }
    app.main_window()->show();
    // The least size follows the window's screen once the window is shown.
    if (!maximised)
      app.main_window()->resize(state == "minimum" ? app.main_window()->minimumSize() : size);
    // Rows that wrap and the regions that share the window's height change
    // the heights of those around them: a few rounds of layout.
    for (int round = 0; round < 10; ++round) QApplication::processEvents();
    if (state == "sorted") {
      // The pointer over the heading of the name column.
      if (!QTest::qWaitForWindowExposed(app.main_window()))
        std::fprintf(stderr, "window not shown\n");
      auto* headings = app.widget<QTableView>("tree")->horizontalHeader();
      const int name = int(app_logic::column_of("name"));
      QTest::mouseMove(headings->viewport(), QPoint(headings->sectionViewportPosition(name) + 20,
                                                    headings->height() / 2));
      QApplication::processEvents();
    }
    if (state.startsWith("sections=")) {
      // The details scrolled to the section strip, where they scroll.
      app.widget<QScrollArea>("detail_area")
          ->ensureWidgetVisible(app.widget<QWidget>("section_strip"), 0, 0);
      QApplication::processEvents();
    }
    // A state with a folder is named without it.
    QString name = QString("window_%1_%2").arg(shot.language, state.section('=', 0, 0));
    if (whole_screen) {
      name += "_screen";
    } else {
      if (size != DEFAULT_SIZE && state != "minimum")
        name += QString("_%1x%2").arg(size.width()).arg(size.height());
      if (shot.screen.scale != 1.0) name += "@" + QString::number(shot.screen.scale);
    }
    const QString file = QDir(out_dir).filePath(name + ".png");
    if (whole_screen) {
      // The window manager places and draws the window some time after it
      // is shown: it is waited for before the screen is taken.
      if (!QTest::qWaitForWindowExposed(app.main_window()))
        std::fprintf(stderr, "window not shown\n");
      // The pointer out of the way, on the title bar, where it lights up nothing.
      QCursor::setPos(app.main_window()->screen()->geometry().topLeft());
      QTest::qWait(500);
    }
    const bool saved =
        (whole_screen ? app.main_window()->screen()->grabWindow(0) : app.main_window()->grab())
            .save(file);
    // The pointer leaves the heading, which the next window would show hovered.
    if (state == "sorted") QTest::mouseMove(app.main_window(), QPoint(1, 1));
    if (!saved) {
      std::fprintf(stderr, "could not write %s\n", qPrintable(file));
      ++failures;
    } else {
      std::printf("%s\n", qPrintable(file));
    }
  }
  config.remove();
  return failures == 0 ? 0 : 1;
}
