// The window on the screens of common laptops: in every language, maximised
// on a screen of each size and scale (1366 x 768 at 150 %, 125 % and 100 %,
// 1920 x 1080 at 150 %, and larger), with the demo collection's results in
// the table, the window fills the work area and no caption, button text,
// combo entry, column heading, or status, advice or yes/no cell shows less
// than its whole text; every control is reachable (where the window is too
// low, the area above the table scrolls to it), and the table keeps a usable
// number of whole rows. From 700 pixels of height up the header and the
// cards are as specified. Data of any length (the chosen folder, the detail
// lines) may be shortened or scrolled; the detail lines have their natural
// height wherever the table keeps eight rows beside them with room for one
// line more, and scroll only below that. Each text is measured with the font
// it is drawn in, against the room that the style gives it.
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/logic/catalogue.h"
#include "app/logic/scan_job.h"
#include "app/logic/table_columns.h"
#include "app/window/dialogs.h"
#include "app/window/style_scanner_app.h"
#include "app/window/window_probe.h"
#include "fixtures/demo_collection.h"
#include "fixtures/laptop_screens.h"
#include "support/temp_folder.h"
#include "window/window_test_helpers.h"

using app_window::WindowProbe;
using local_style_library::Record;
namespace catalogue = app_logic::catalogue;

namespace {

// Widgets that show data of any length, shortened with an ellipsis (the whole
// text in the tooltip) or in a scrolling area (check_whole_details): the
// detail lines and the section strip under them.
const std::set<QString> DATA_WIDGETS = {"folder_label", "detail_label", "reason_label",
                                        "strip_title",  "strip_group",  "strip_slot"};

QString where(const QWidget* widget) {
  return widget->objectName().isEmpty() ? QString(widget->metaObject()->className())
                                        : widget->objectName();
}

// The part of `widget` that its window shows: its rectangle clipped by every
// parent's.
QRect shown_part(const QWidget* widget, const QWidget* window) {
  QRect shown(widget->mapTo(window, QPoint(0, 0)), widget->size());
  for (const QWidget* parent = widget->parentWidget(); parent != nullptr;
       parent = parent->parentWidget()) {
    shown &= QRect(parent->mapTo(window, QPoint(0, 0)), parent->size());
  }
  return shown;
}

class Findings {
 public:
  void add(const QWidget* widget, const QString& text, const QString& problem) {
    lines_ << QString("%1 \"%2\": %3").arg(where(widget), text, problem);
  }
  bool empty() const { return lines_.isEmpty(); }
  void lines_of(const Findings& other) { lines_ << other.lines_; }
  QString text() const { return lines_.join("\n"); }

 private:
  QStringList lines_;
};

void check_room(Findings& findings, const QWidget* widget, const QString& text, QSize room,
                QSize needed) {
  if (needed.width() > room.width() || needed.height() > room.height()) {
    findings.add(widget, text,
                 QString("needs %1x%2, has %3x%4")
                     .arg(needed.width())
                     .arg(needed.height())
                     .arg(room.width())
                     .arg(room.height()));
  }
}

void check_label(Findings& findings, const QLabel* label) {
  const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                    -label->margin(), -label->margin());
  const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
  const QRect needed =
      label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 100000), flags, label->text());
  check_room(findings, label, label->text(), room.size(), needed.size());
}

void check_button(Findings& findings, const QPushButton* button) {
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  const QRect room =
      button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
  const QSize needed(button->fontMetrics().horizontalAdvance(button->text()),
                     button->fontMetrics().height());
  check_room(findings, button, button->text(), room.size(), needed);
}

void check_combo(Findings& findings, const QComboBox* combo) {
  QStyleOptionComboBox option;
  option.initFrom(combo);
  option.editable = combo->isEditable();
  const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                     QStyle::SC_ComboBoxEditField, combo);
  // The entry is drawn one pixel in from each side of the field.
  const QSize room(field.width() - 2, field.height());
  for (int i = 0; i < combo->count(); ++i) {
    const QString entry = combo->itemText(i);
    check_room(findings, combo, entry, room,
               QSize(combo->fontMetrics().horizontalAdvance(entry), combo->fontMetrics().height()));
  }
}

void check_table(Findings& findings, const QTableView* tree) {
  const QHeaderView* header = tree->horizontalHeader();
  const QAbstractItemModel* model = tree->model();
  QFont heading_font = header->font();
  heading_font.setBold(true);
  const QFontMetrics heading_metrics(heading_font);
  for (int column = 0; column < model->columnCount(); ++column) {
    QStyleOptionHeader option;
    option.initFrom(header);
    option.section = column;
    option.rect = QRect(0, 0, header->sectionSize(column), header->height());
    option.text = model->headerData(column, Qt::Horizontal).toString();
    const QRect room = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
    check_room(findings, header, option.text, room.size(),
               QSize(heading_metrics.horizontalAdvance(option.text), heading_metrics.height()));
  }
  const QAbstractItemDelegate* delegate = tree->itemDelegate();
  // The fixed texts of a few hundred rows are all there are: the rows of the
  // demo collection repeat.
  constexpr int ROWS_CHECKED = 300;
  for (int row = 0; row < std::min(model->rowCount(), ROWS_CHECKED); ++row) {
    for (int column = 0; column < app_logic::COLUMN_COUNT; ++column) {
      // The columns whose cells hold fixed texts: status, CASM yes/no and advice.
      if (app_logic::TABLE_COLUMNS[column].fixed_text_keys.empty()) continue;
      const QModelIndex index = model->index(row, column);
      QStyleOptionViewItem option;
      option.initFrom(tree->viewport());
      option.widget = tree;
      option.font = tree->font();
      option.fontMetrics = tree->fontMetrics();
      option.rect = tree->visualRect(index);
      option.displayAlignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
      option.textElideMode = tree->textElideMode();
      const QSize needed = delegate->sizeHint(option, index);
      check_room(findings, tree, index.data().toString(),
                 QSize(tree->columnWidth(column), tree->verticalHeader()->defaultSectionSize()),
                 needed);
    }
  }
}

// The language selector lies over the header's corner: it must leave the
// header's texts free.
void check_header_corner(Findings& findings, const QMainWindow* root) {
  const auto* corner = root->findChild<QComboBox*>("language_combo");
  const QRect combo(corner->mapTo(root, QPoint(0, 0)), corner->size());
  for (const char* name : {"title_label", "subtitle_label", "version_label"}) {
    const auto* label = root->findChild<QLabel*>(name);
    const QRect drawn = label->fontMetrics().boundingRect(
        label->contentsRect(), int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0),
        label->text());
    if (drawn.translated(label->mapTo(root, QPoint(0, 0))).intersects(combo))
      findings.add(label, label->text(), "covered by the language selector");
  }
}

// Every widget with a fixed text that the window shows: its text whole, and
// the widget itself not cut by a parent or the window's edge once the area
// above the table is scrolled to it.
Findings check_window(const QMainWindow* root) {
  Findings findings;
  const QRect window_rect = root->rect();
  auto* top = root->findChild<QScrollArea*>("top_area");
  for (QWidget* widget : root->findChildren<QWidget*>()) {
    if (!widget->isVisibleTo(root) || DATA_WIDGETS.count(widget->objectName()) > 0) continue;
    const bool has_text = qobject_cast<QLabel*>(widget) != nullptr ||
                          qobject_cast<QPushButton*>(widget) != nullptr ||
                          qobject_cast<QComboBox*>(widget) != nullptr;
    if (!has_text && qobject_cast<QTableView*>(widget) == nullptr) continue;
    if (top->widget()->isAncestorOf(widget)) top->ensureWidgetVisible(widget, 0, 0);
    const QRect full(widget->mapTo(root, QPoint(0, 0)), widget->size());
    if (shown_part(widget, root) != full || !window_rect.contains(full)) {
      findings.add(widget, "", "cut by its parent or the window's edge");
      continue;
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) check_label(findings, label);
    if (auto* button = qobject_cast<QPushButton*>(widget)) check_button(findings, button);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) check_combo(findings, combo);
    if (auto* tree = qobject_cast<QTableView*>(widget)) check_table(findings, tree);
  }
  top->verticalScrollBar()->setValue(0);
  check_header_corner(findings, root);
  return findings;
}

// The header and the cards: as specified from 700 pixels of height up (the
// version under the subtitle, titles and values at their sizes), compact in a
// lower window.
Findings check_header_and_cards(const QMainWindow* root) {
  Findings findings;
  const bool low = root->height() < 700;
  const auto* title = root->findChild<QLabel*>("title_label");
  const auto* subtitle = root->findChild<QLabel*>("subtitle_label");
  const auto* version = root->findChild<QLabel*>("version_label");
  const auto* value = root->findChild<QLabel*>("summary_value_found");
  const bool stacked = version->mapTo(root, QPoint(0, 0)).y() >=
                       subtitle->mapTo(root, QPoint(0, 0)).y() + subtitle->height();
  if (!low && (!stacked || title->font().pointSize() != 27 || value->font().pointSize() != 18))
    findings.add(title, title->text(), "not the specified header and cards");
  if (low && stacked) findings.add(title, title->text(), "not compact in a low window");
  return findings;
}

// The detail lines and the reason of the selected row: shown, whole, inside
// the detail area, which has nothing to scroll.
Findings check_whole_details(const QMainWindow* root) {
  Findings findings;
  for (const char* name : {"detail_label", "reason_label"}) {
    const auto* label = root->findChild<QLabel*>(name);
    if (!label->isVisibleTo(root) || label->text().isEmpty()) {
      findings.add(label, label->text(), "not shown");
      continue;
    }
    if (shown_part(label, root) != QRect(label->mapTo(root, QPoint(0, 0)), label->size()))
      findings.add(label, label->text(), "cut by the detail area");
    check_label(findings, label);
  }
  // The section strip, where the selected style has one.
  const auto* strip = root->findChild<QWidget*>("section_strip");
  if (strip->isVisibleTo(root)) {
    if (shown_part(strip, root) != QRect(strip->mapTo(root, QPoint(0, 0)), strip->size()))
      findings.add(strip, "", "cut by the detail area");
    for (const QLabel* label : strip->findChildren<QLabel*>()) check_label(findings, label);
  }
  const QScrollBar* bar = root->findChild<QScrollArea*>("detail_area")->verticalScrollBar();
  if (bar->isVisibleTo(root) || bar->maximum() > 0)
    findings.add(bar, "", QString("scrolls by %1").arg(bar->maximum()));
  return findings;
}

// The detail area at its natural height where the table keeps eight whole
// rows beside it, the line of the section strip counted also while the strip
// is hidden; lower and scrolling
// only where it does not; and never higher than one line where the table
// then keeps fewer than eight rows.
Findings check_detail_height(const QMainWindow* root) {
  Findings findings;
  const auto* area = root->findChild<QScrollArea*>("detail_area");
  const auto* tree = root->findChild<QTableView*>("tree");
  const auto* label = root->findChild<QLabel*>("detail_label");
  const int row = tree->verticalHeader()->defaultSectionSize();
  const int line = label->fontMetrics().height();
  const int natural = area->widget()->heightForWidth(area->width());
  const int strip_line =
      root->findChild<QWidget*>("section_strip")->isVisibleTo(root) ? 0 : line + 2;
  const int rows_then = (tree->viewport()->height() + area->height() - natural - strip_line) / row;
  const bool scrolls = area->verticalScrollBar()->maximum() > 0;
  if (scrolls && rows_then >= 8)
    findings.add(area, "", QString("scrolls with room for %1 rows beside it").arg(rows_then));
  const int rows_now = tree->viewport()->height() / row;
  if (!scrolls && rows_now < 8 && area->height() > line + 2)
    findings.add(area, "", QString("whole with only %1 rows beside it").arg(rows_now));
  if (area->height() < line) findings.add(area, "", "less than one line high");
  if (!scrolls) findings.lines_of(check_whole_details(root));
  return findings;
}

// The table row whose name cell is `name`; -1 when none is.
int row_named(const QTableView* tree, const QString& name) {
  const QAbstractItemModel* model = tree->model();
  for (int row = 0; row < model->rowCount(); ++row) {
    if (model->index(row, window_tests::column("name")).data().toString() == name) return row;
  }
  return -1;
}

// The screens of the test: the laptops, the specified least size and two
// larger screens; each with the least whole table rows that its window shows.
struct FitScreen {
  fixtures::LaptopScreen screen;
  QSize minimum;  // the window's least size there
  int rows;
};
const FitScreen FIT_SCREENS[] = {
    {{910, 441, 1.5}, {910, 441}, 3},     {{1093, 543, 1.25}, {1093, 543}, 5},
    {{1280, 649, 1.5}, {1120, 649}, 8},   {{1366, 705, 1.0}, {1120, 700}, 6},
    {{1120, 700, 1.0}, {1120, 700}, 6},   {{1500, 900, 1.0}, {1120, 700}, 12},
    {{1920, 1040, 1.0}, {1120, 700}, 16},
};

QString name_of(const FitScreen& screen) {
  return QString::fromStdString(fixtures::screen_name(screen.screen));
}

}  // namespace

class WindowFitTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<fixtures::TempFolder> demo_;
  std::optional<app_logic::DoneMessage> results_;
  std::optional<app_logic::DoneMessage> many_;  // the demo's results, ten thousand rows of them

  // The window maximised on the screen `screen` in `language`, showing
  // `results` (or, with `no_styles`, a scan that found no style file), laid out.
  void show_window(WindowProbe& probe, int language, const FitScreen& screen, bool no_styles,
                   const app_logic::DoneMessage& results) {
    QScreen* on = nullptr;
    for (QScreen* candidate : QGuiApplication::screens())
      if (candidate->name() == name_of(screen)) on = candidate;
    QVERIFY(on != nullptr);
    probe.main_window()->setWindowState(Qt::WindowNoState);
    probe.main_window()->setScreen(on);
    probe.main_window()->move(on->geometry().topLeft());
    probe.main_window()->setWindowState(Qt::WindowMaximized);
    window_tests::choose(probe.widget<QComboBox>("language_combo"), language);
    if (no_styles) {
      probe.messages()->post(app_logic::DoneMessage{
          {}, app_logic::scan_summary(demo_->path() / "Empty", 0, {}, Record::object())});
      QTRY_VERIFY(!probe.widget<QLabel>("table_notice")->isHidden());
    } else {
      probe.messages()->post(results);
      QTRY_COMPARE(probe.widget<QTableView>("tree")->model()->rowCount(),
                   int(results.records.size()));
    }
    probe.main_window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(probe.main_window()));
    settle();
    // Maximised, the window fills the work area, and it could be no smaller.
    QCOMPARE(probe.main_window()->size(), QSize(screen.screen.width, screen.screen.height));
    QCOMPARE(probe.main_window()->minimumSize(), screen.minimum);
  }

  // Rows that wrap and the regions that share the window's height change the
  // heights of those around them: a few rounds of layout requests.
  static void settle() {
    for (int round = 0; round < 8; ++round) QApplication::processEvents();
  }

  // A row per language and screen (the first `screens` of FIT_SCREENS).
  static void add_rows(const char* kind, int screens, bool no_styles = false) {
    for (int language = 0; language < int(catalogue::LANGUAGE_NAMES.size()); ++language) {
      const std::string code(catalogue::LANGUAGE_NAMES[std::size_t(language)].code);
      for (int screen = 0; screen < screens; ++screen) {
        const std::string name = code + " " + name_of(FIT_SCREENS[screen]).toStdString() + kind;
        QTest::newRow(name.c_str()) << language << screen << no_styles;
      }
    }
  }

 private slots:
  void initTestCase() {
    demo_ = std::make_unique<fixtures::TempFolder>("window_fit_demo");
    fixtures::write_demo_collection(demo_->path());
    app_logic::run_scan(demo_->path(), [this](app_logic::WorkerMessage message) {
      if (auto* done = std::get_if<app_logic::DoneMessage>(&message)) results_ = std::move(*done);
    });
    QVERIFY(results_.has_value());
    QVERIFY(results_->records.size() > 5);
    // As many rows as a real collection has, so that the counts beside the
    // filter are as wide as a player sees them.
    many_ = *results_;
    while (many_->records.size() < 10000)
      many_->records.insert(many_->records.end(), results_->records.begin(),
                            results_->records.end());
  }
  void cleanupTestCase() { demo_.reset(); }

  void everyFixedTextShowsWhole_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("screen");
    QTest::addColumn<bool>("no_styles");  // a scan that found no style file
    add_rows("", int(std::size(FIT_SCREENS)));
    // The notice over the empty table, where the table is least high.
    add_rows(" no style files", 1, true);
  }
  void everyFixedTextShowsWhole() {
    QFETCH(int, language);
    QFETCH(int, screen);
    QFETCH(bool, no_styles);
    const FitScreen& fit = FIT_SCREENS[screen];
    app_window::StyleScannerApp app(std::make_unique<app_window::RecordingDialogs>());
    WindowProbe probe(app);
    auto* tree = probe.widget<QTableView>("tree");
    show_window(probe, language, fit, no_styles, *many_);
    // A limited style selected: its reason takes its room in the detail area;
    // kept by the player, so that the count of choices shows too.
    if (!no_styles) {
      tree->selectRow(row_named(tree, "Samba Ligera.prs"));
      QTest::keyClick(tree, Qt::Key_Space);
      QVERIFY(!probe.widget<QLabel>("choices_label")->isHidden());
    }
    settle();
    // The area above the table scrolls only in a window too low for it.
    const QScrollBar* top = probe.widget<QScrollArea>("top_area")->verticalScrollBar();
    if (fit.rows > 3) QCOMPARE(top->maximum(), 0);
    Findings findings = check_window(probe.main_window());
    findings.lines_of(check_header_and_cards(probe.main_window()));
    QVERIFY2(findings.empty(), qPrintable(findings.text()));
    const int shown_rows =
        tree->viewport()->height() / tree->verticalHeader()->defaultSectionSize();
    QVERIFY2(shown_rows >= fit.rows, qPrintable(QString("%1 whole table rows").arg(shown_rows)));
  }

  // A player sees why a style is not complete: the detail lines of a
  // limited, a damaged and a cut-off style show whole where the table keeps
  // eight rows beside them, and scroll only below that.
  void detailsOfSelectedRowsShowWholeWhereThereIsRoom_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("screen");
    QTest::addColumn<bool>("no_styles");
    add_rows("", int(std::size(FIT_SCREENS)));
  }
  void detailsOfSelectedRowsShowWholeWhereThereIsRoom() {
    QFETCH(int, language);
    QFETCH(int, screen);
    app_window::StyleScannerApp app(std::make_unique<app_window::RecordingDialogs>());
    WindowProbe probe(app);
    auto* tree = probe.widget<QTableView>("tree");
    show_window(probe, language, FIT_SCREENS[screen], false, *results_);
    for (const char* file : {"Samba Ligera.prs", "Jazz Club.sty", "Broken Rock.sty"}) {
      const int row = row_named(tree, file);
      QVERIFY(row >= 0);
      tree->selectRow(row);
      settle();
      // A style that opens has its section strip.
      QCOMPARE(probe.widget<QWidget>("section_strip")->isVisibleTo(probe.main_window()),
               std::string_view(file) != "Broken Rock.sty");
      const Findings findings = check_detail_height(probe.main_window());
      QVERIFY2(findings.empty(), qPrintable(QString(file) + ": " + findings.text()));
    }
  }
};

// Each size of the test is a screen of its own, at its scale, in the offscreen
// platform's configuration.
int main(int argc, char** argv) {
  std::vector<fixtures::LaptopScreen> screens;
  for (const FitScreen& fit : FIT_SCREENS) screens.push_back(fit.screen);
  const std::filesystem::path config = fixtures::screens_config_path(
      "window_fit_screens_" + std::to_string(QCoreApplication::applicationPid()) + ".json");
  std::ofstream(config) << fixtures::offscreen_screens_json(screens);
  qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(fixtures::offscreen_platform(config)));
  int status = 0;
  {
    QApplication application(argc, argv);
    WindowFitTest test;
    status = QTest::qExec(&test, argc, argv);
  }
  std::filesystem::remove(config);
  return status;
}

#include "window_fit_test.moc"
