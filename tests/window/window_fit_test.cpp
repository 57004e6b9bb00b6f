// The window on the screens of common laptops: in every language and at every
// size from the minimum up, with the demo collection's results in the table,
// no caption, button text, combo entry, column heading, or status, advice or
// yes/no cell shows less than its whole text, and the table keeps a usable
// number of whole rows. Data of any length (the chosen folder, the detail
// lines) may be shortened or scrolled; yet from 1366x705 up, the detail lines
// and the reason of a selected limited or damaged style show whole, with
// nothing to scroll. Each text is measured with the font it is drawn in,
// against the room that the style gives it.
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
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
#include "support/temp_folder.h"
#include "window/window_test_helpers.h"

using app_window::WindowProbe;
using local_style_library::Record;
namespace catalogue = app_logic::catalogue;

namespace {

// Widgets that show data of any length, shortened with an ellipsis (the whole
// text in the tooltip) or in a scrolling area (check_details).
const std::set<QString> DATA_WIDGETS = {"folder_label", "detail_label", "reason_label"};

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
  for (int row = 0; row < model->rowCount(); ++row) {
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
    const QSize text(label->fontMetrics().horizontalAdvance(label->text()),
                     label->fontMetrics().height());
    const QRect drawn = QStyle::alignedRect(label->layoutDirection(), label->alignment(), text,
                                            label->contentsRect());
    if (drawn.translated(label->mapTo(root, QPoint(0, 0))).intersects(combo))
      findings.add(label, label->text(), "covered by the language selector");
  }
}

// Every widget with a fixed text that the window shows: its text whole, and
// the widget itself not cut by a parent or the window's edge.
Findings check_window(const QMainWindow* root) {
  Findings findings;
  const QRect window_rect = root->rect();
  for (QWidget* widget : root->findChildren<QWidget*>()) {
    if (!widget->isVisibleTo(root) || DATA_WIDGETS.count(widget->objectName()) > 0) continue;
    const bool has_text = qobject_cast<QLabel*>(widget) != nullptr ||
                          qobject_cast<QPushButton*>(widget) != nullptr ||
                          qobject_cast<QComboBox*>(widget) != nullptr;
    if (!has_text && qobject_cast<QTableView*>(widget) == nullptr) continue;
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
  check_header_corner(findings, root);
  return findings;
}

// The detail lines and the reason of the selected row: shown, whole, inside
// the detail area, which has nothing to scroll.
Findings check_details(const QMainWindow* root) {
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
  const QScrollBar* bar = root->findChild<QScrollArea*>("detail_area")->verticalScrollBar();
  if (bar->isVisibleTo(root) || bar->maximum() > 0)
    findings.add(bar, "", QString("scrolls by %1").arg(bar->maximum()));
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

}  // namespace

class WindowFitTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<fixtures::TempFolder> demo_;
  std::optional<app_logic::DoneMessage> results_;

  // The window at `size` in `language`, showing the demo collection's results
  // (or, with `no_styles`, a scan that found no style file), laid out.
  void show_window(WindowProbe& probe, int language, QSize size, bool no_styles) {
    probe.main_window()->setWindowState(Qt::WindowNoState);
    probe.main_window()->resize(size);
    window_tests::choose(probe.widget<QComboBox>("language_combo"), language);
    if (no_styles) {
      probe.messages()->post(app_logic::DoneMessage{
          {}, app_logic::scan_summary(demo_->path() / "Empty", 0, {}, Record::object())});
      QTRY_VERIFY(!probe.widget<QLabel>("no_styles_notice")->isHidden());
    } else {
      probe.messages()->post(*results_);
      QTRY_COMPARE(probe.widget<QTableView>("tree")->model()->rowCount(),
                   int(results_->records.size()));
    }
    probe.main_window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(probe.main_window()));
    settle();
    QCOMPARE(probe.main_window()->size(), size);
  }

  // Rows that wrap change the heights of the regions below them: one more
  // round of layout requests.
  static void settle() {
    QApplication::processEvents();
    QApplication::processEvents();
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
  }
  void cleanupTestCase() { demo_.reset(); }

  void everyFixedTextShowsWhole_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("no_styles");  // a scan that found no style file
    QTest::addColumn<int>("rows");        // whole table rows that show at least
    const std::pair<QSize, int> sizes[] = {{{1000, 600}, 2},
                                           {{1280, 672}, 4},
                                           {{1366, 705}, 6},
                                           {{1500, 900}, 12},
                                           {{1920, 1040}, 16}};
    for (int language = 0; language < int(catalogue::LANGUAGE_NAMES.size()); ++language) {
      const std::string code(catalogue::LANGUAGE_NAMES[std::size_t(language)].code);
      for (const auto& [size, rows] : sizes) {
        const std::string name =
            code + " " + std::to_string(size.width()) + "x" + std::to_string(size.height());
        QTest::newRow(name.c_str()) << language << size << false << rows;
      }
      // The notice over the empty table, where the table is least high.
      QTest::newRow((code + " 1000x600 no style files").c_str())
          << language << QSize(1000, 600) << true << 2;
    }
  }
  void everyFixedTextShowsWhole() {
    QFETCH(int, language);
    QFETCH(QSize, size);
    QFETCH(bool, no_styles);
    QFETCH(int, rows);
    app_window::StyleScannerApp app(std::make_unique<app_window::RecordingDialogs>());
    WindowProbe probe(app);
    auto* tree = probe.widget<QTableView>("tree");
    show_window(probe, language, size, no_styles);
    // A limited style selected: its reason takes its room in the detail area.
    if (!no_styles) tree->selectRow(row_named(tree, "Samba Ligera.prs"));
    settle();
    const Findings findings = check_window(probe.main_window());
    QVERIFY2(findings.empty(), qPrintable(findings.text()));
    const int shown_rows =
        tree->viewport()->height() / tree->verticalHeader()->defaultSectionSize();
    QVERIFY2(shown_rows >= rows, qPrintable(QString("%1 whole table rows").arg(shown_rows)));
  }

  // A player on a laptop sees at once why a style is not complete: the path,
  // one detail line and a one-line reason show without scrolling wherever the
  // table keeps four whole rows beside them, from 1280x672 up.
  void detailsOfSelectedRowShowWhole_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("file");
    const QSize sizes[] = {{1280, 672}, {1366, 705}, {1500, 900}, {1920, 1040}};
    const std::pair<const char*, const char*> files[] = {
        {"limited", "Samba Ligera.prs"},
        {"damaged, without CASM", "Jazz Club.sty"},
        {"damaged, cut off", "Broken Rock.sty"},
    };
    for (int language = 0; language < int(catalogue::LANGUAGE_NAMES.size()); ++language) {
      const std::string code(catalogue::LANGUAGE_NAMES[std::size_t(language)].code);
      for (const QSize& size : sizes) {
        for (const auto& [kind, file] : files) {
          const std::string name = code + " " + std::to_string(size.width()) + "x" +
                                   std::to_string(size.height()) + " " + kind;
          QTest::newRow(name.c_str()) << language << size << QString(file);
        }
      }
    }
  }
  void detailsOfSelectedRowShowWhole() {
    QFETCH(int, language);
    QFETCH(QSize, size);
    QFETCH(QString, file);
    app_window::StyleScannerApp app(std::make_unique<app_window::RecordingDialogs>());
    WindowProbe probe(app);
    auto* tree = probe.widget<QTableView>("tree");
    show_window(probe, language, size, false);
    const int row = row_named(tree, file);
    QVERIFY(row >= 0);
    tree->selectRow(row);
    settle();
    const Findings findings = check_details(probe.main_window());
    QVERIFY2(findings.empty(), qPrintable(findings.text()));
  }
};

QTEST_MAIN(WindowFitTest)
#include "window_fit_test.moc"
