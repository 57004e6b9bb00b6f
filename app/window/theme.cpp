// The dark-and-gold theme and the window's widget kinds.
#include "app/window/theme.h"

#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>
#include <utility>

#include "app/logic/app_constants.h"
#include "app/window/core_names.h"

namespace app_window {

namespace {

// The theme's style sheet; @NAME@ stands for a colour or the font family.
constexpr const char* STYLE_SHEET = R"(
* { @FONT@ }
QMainWindow, QWidget#central, QWidget#header, QWidget#summary_row, QWidget#filter_row,
QWidget#footer { background: @BG@; }
QFrame#controls_panel { background: @PANEL@; border: 1px solid @GOLD_DARK@; }
QWidget#button_rows { background: @PANEL@; }
QFrame#activity_frame { background: @ACTIVITY_BG@; border: 1px solid @GOLD_DARK@; }
QFrame#activity_frame[busy="true"] { border-color: @BUSY@; }
QFrame.summary_card { background: @PANEL@; border: 1px solid @GOLD_DARK@; }
QFrame#results_region { background: @PANEL@; }
QFrame#detail_panel { background: @PANEL@; border: 1px solid @GOLD_DARK@; }
QScrollArea#detail_area, QWidget#detail_content { background: @PANEL@; border: none; }
QScrollArea#top_area, QWidget#top_content { background: @BG@; border: none; }

QLabel { background: transparent; border: none; }
QLabel#title_label { color: @WHITE@; font-size: 27pt; font-weight: bold; }
QLabel#subtitle_label { color: @MUTED@; font-size: 13pt; }
QWidget#header[compact="true"] QLabel#title_label { font-size: 15pt; }
QWidget#header[compact="true"] QLabel#subtitle_label { font-size: 10pt; }
QLabel#version_label { color: @GOLD@; font-size: 9pt; }
QLabel#clean_mode_caption { color: @WHITE@; font-size: 9pt; font-weight: bold; }
QLabel#folder_caption { color: @GOLD@; font-size: 10pt; font-weight: bold; }
QLabel#folder_label { color: @WHITE@; font-size: 10pt; }
QLabel#activity_indicator { color: @MUTED@; font-size: 11pt; font-weight: bold; }
QLabel#activity_indicator[busy="true"] { color: @BUSY@; }
QLabel#status_label { color: @GOLD@; font-size: 10pt; font-weight: bold; }
QLabel#status_label[busy="true"] { color: @BUSY@; }
QLabel.summary_value { color: @GOLD@; font-size: 18pt; font-weight: bold; }
QLabel.summary_caption { color: @MUTED@; font-size: 9pt; }
QWidget#summary_row[compact="true"] QLabel.summary_value { font-size: 13pt; }
QLabel#filter_caption, QLabel#search_caption { color: @WHITE@; font-size: 10pt;
  font-weight: bold; }
QLabel#detail_title { color: @GOLD@; font-size: 10pt; font-weight: bold; }
QLabel#detail_label { color: @WHITE@; font-size: 9pt; }
QLabel#read_only_label, QLabel#help_label { color: @MUTED@; font-size: 9pt; }
QLabel#table_notice { color: @GOLD@; font-size: 11pt; }
QLabel#shown_label, QLabel#choices_label { color: @MUTED@; font-size: 10pt; }
QCheckBox#group_check { color: @WHITE@; font-size: 10pt; spacing: 6px; }
QCheckBox#group_check:disabled { color: @DISABLED@; }
QCheckBox#group_check::indicator { width: 12px; height: 12px; border: 1px solid @GOLD_DARK@;
  background: @ROW@; }
QCheckBox#group_check::indicator:checked { background: @GOLD@; }
QCheckBox#group_check::indicator:disabled { border-color: @DISABLED_BORDER@; }
QLabel#progress_label { color: @MUTED@; font-size: 9pt; }
QLabel#reason_label { color: @WHITE@; font-size: 9pt; }
QLabel#strip_title, QLabel#strip_group { color: @GOLD@; font-size: 9pt; }
QLabel#strip_slot { color: @WHITE@; font-size: 9pt; }
QLabel#strip_slot[kind="missing"] { color: @MUTED@; }
QLabel#strip_slot[kind="empty"] { color: @BAD@; }
QLabel#drop_notice { background: @DROP_VEIL@; color: @GOLD@; border: 2px dashed @GOLD@;
  font-size: 16pt; font-weight: bold; }

QPushButton { background: @PANEL@; color: @GOLD@; font-size: 10pt; font-weight: bold;
  border: 1px solid @GOLD_DARK@; padding: 7px 8px; }
QPushButton:hover, QPushButton:pressed { background: @GOLD@; color: @BUTTON_ACTIVE_TEXT@; }
QPushButton:disabled { background: @PANEL@; color: @DISABLED@; border-color: @DISABLED_BORDER@; }

QComboBox { background: @ROW@; color: @WHITE@; border: 1px solid @GOLD_DARK@;
  padding: 3px 6px; font-size: 10pt; }
QComboBox:disabled { color: @DISABLED@; }
QComboBox QAbstractItemView { background: @ROW@; color: @WHITE@;
  selection-background-color: @SELECTED_ROW@; selection-color: @WHITE@; }

QLineEdit#search_entry { background: @ROW@; color: @WHITE@; border: 1px solid @GOLD_DARK@;
  font-size: 11pt; padding: 5px 4px; }

QTableView#tree { background: @ROW@; color: @WHITE@;
  border: 1px solid @GOLD_DARK@; gridline-color: @ROW@; font-size: 10pt;
  selection-background-color: @SELECTED_ROW@; selection-color: @WHITE@; }
QTableView#tree::item { padding: 0 4px; }
QTableView#tree QHeaderView::section { background: @PANEL@; color: @GOLD@; font-size: 10pt;
  font-weight: bold; border: none; border-right: 1px solid @ROW@; padding: 4px 2px; }
QTableView#tree QHeaderView::section:hover { background: @HEADING_HOVER@; }
QTableView#tree QTableCornerButton::section { background: @PANEL@; border: none; }

QScrollBar:vertical { background: @PANEL@; width: 14px; margin: 0; border: none; }
QScrollBar:horizontal { background: @PANEL@; height: 14px; margin: 0; border: none; }
QScrollBar::handle:vertical { background: @SCROLL_HANDLE@; min-height: 24px; margin: 2px; }
QScrollBar::handle:horizontal { background: @SCROLL_HANDLE@; min-width: 24px; margin: 2px; }
QScrollBar::handle:hover { background: @GOLD@; }
QScrollArea#detail_area QScrollBar::handle:vertical { min-height: 6px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QAbstractScrollArea::corner { background: @PANEL@; }

QProgressBar#progress { background: @PANEL@; border: none; }
QProgressBar#progress::chunk { background: @GOLD@; }

QPushButton.line_button { font-size: 9pt; padding: 1px 8px; }

*[keyboard="true"] QPushButton:focus { border: 2px solid @FOCUS@; padding: 6px 7px; }
*[keyboard="true"] QPushButton.line_button:focus { padding: 0px 7px; }
*[keyboard="true"] QComboBox:focus { border: 2px solid @FOCUS@; padding: 2px 5px; }
*[keyboard="true"] QLineEdit#search_entry:focus { border: 2px solid @FOCUS@; padding: 4px 3px; }
*[keyboard="true"] QTableView#tree:focus { border: 2px solid @FOCUS@; }
*[keyboard="true"] QFrame#detail_panel[focused="true"] { border: 2px solid @FOCUS@; }
*[keyboard="true"] QCheckBox#group_check:focus::indicator { border: 2px solid @FOCUS@;
  width: 10px; height: 10px; }
)";

// The shown entry is drawn one pixel in from each side of the combo's field.
constexpr int ENTRY_INSET = 2;

}  // namespace

QString theme_style_sheet(const QString& font_family) {
  QString sheet = QString::fromUtf8(STYLE_SHEET);
  const std::pair<const char*, const char*> colours[] = {
      {"@BG@", BG},
      {"@PANEL@", PANEL},
      {"@ROW@", ROW},
      {"@GOLD_DARK@", GOLD_DARK},
      {"@GOLD@", GOLD},
      {"@WHITE@", WHITE},
      {"@MUTED@", MUTED},
      {"@BAD@", RED},
      {"@SELECTED_ROW@", SELECTED_ROW},
      {"@SCROLL_HANDLE@", SCROLL_HANDLE},
      {"@HEADING_HOVER@", HEADING_HOVER},
      {"@BUTTON_ACTIVE_TEXT@", BUTTON_ACTIVE_TEXT},
      {"@ACTIVITY_BG@", ACTIVITY_BG},
      {"@BUSY@", BUSY},
      {"@DROP_VEIL@", DROP_VEIL},
      // The focus ring: the button highlight ring's colour, twice as wide as
      // the border it replaces.
      {"@FOCUS@", GOLD_DARK},
      {"@DISABLED_BORDER@", DISABLED_BORDER},
      {"@DISABLED@", DISABLED},
  };
  for (const auto& [token, colour] : colours) sheet.replace(token, colour);
  sheet.replace("@FONT@", font_family.isEmpty()
                              ? QString()
                              : QStringLiteral("font-family: \"%1\";").arg(font_family));
  return sheet;
}

QPalette theme_palette() {
  QPalette palette;
  palette.setColor(QPalette::Window, QColor(BG));
  palette.setColor(QPalette::WindowText, QColor(WHITE));
  palette.setColor(QPalette::Base, QColor(ROW));
  palette.setColor(QPalette::AlternateBase, QColor(ROW));
  palette.setColor(QPalette::Text, QColor(WHITE));
  palette.setColor(QPalette::Button, QColor(PANEL));
  palette.setColor(QPalette::ButtonText, QColor(GOLD));
  palette.setColor(QPalette::Highlight, QColor(SELECTED_ROW));
  palette.setColor(QPalette::HighlightedText, QColor(WHITE));
  palette.setColor(QPalette::ToolTipBase, QColor(PANEL));
  palette.setColor(QPalette::ToolTipText, QColor(WHITE));
  palette.setColor(QPalette::Light, QColor(GOLD_DARK));
  palette.setColor(QPalette::Mid, QColor(PANEL));
  palette.setColor(QPalette::Dark, QColor(BG));
  return palette;
}

// The caption's own width is the lower limit: with 200 preferred, a caption needing 150 gives 200
// and one needing 240 gives 240. minimumSizeHint leaves the preferred width out, which is what
// lets a layout shrink the button.
QSize StandardButton::sizeHint() const {
  QSize hint = QPushButton::sizeHint();
  hint.setWidth(std::max(hint.width(), preferred_width_));
  return hint;
}

// Measures the entries anew on each call, so entries added or renamed later count the next time a
// layout asks. The cost grows with the number of entries.
QSize CharCombo::minimumSizeHint() const {
  int longest = 0;
  for (int i = 0; i < count(); ++i) {
    longest = std::max(longest, fontMetrics().horizontalAdvance(itemText(i)));
  }
  // Zero means no entries, or only entries without text; there is nothing to measure, so the base
  // class decides.
  if (longest == 0) return QComboBox::minimumSizeHint();
  // The longest entry with the field's frame, padding and arrow around it.
  QStyleOptionComboBox option;
  initStyleOption(&option);
  // The style adds the frame, padding and arrow to the bare content size. An entry 100 pixels wide
  // is passed as 102, because without ENTRY_INSET the longest entry would lack the room that
  // drawing takes from the field.
  QSize hint = style()->sizeFromContents(
      QStyle::CT_ComboBox, &option, QSize(longest + ENTRY_INSET, fontMetrics().height()), this);
  // Only the width is computed here; the base height keeps a filled combo as high as an empty one.
  hint.setHeight(QComboBox::minimumSizeHint().height());
  return hint;
}

// Keeps the preferred width from falling below the minimum: a base width of 180 with a minimum of
// 210 gives 210, with a minimum of 120 it stays 180.
QSize CharCombo::sizeHint() const {
  QSize hint = QComboBox::sizeHint();
  hint.setWidth(std::max(hint.width(), minimumSizeHint().width()));
  return hint;
}

// Asks for no more width than the ellipsis and the margins, where QLabel would ask for the whole
// unwrapped text. With an ellipsis of 10 pixels, no contents margins and a margin() of 2, the
// width is 10 + 2 * 2 = 14.
QSize ElidedLabel::minimumSizeHint() const {
  const QMargins margins = contentsMargins();
  return QSize(fontMetrics().horizontalAdvance(QStringLiteral("\u2026")) + margins.left() +
                   margins.right() + 2 * margin(),
               QLabel::minimumSizeHint().height());
}

// Replaces QLabel's painting altogether, so word wrap, indent, rich text and pixmaps have no
// effect on what is drawn. The shortened text exists only during the call.
void ElidedLabel::paintEvent(QPaintEvent*) {
  // The same margins that minimumSizeHint adds are taken off here; the two must change together.
  const QRect room =
      contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
  const QString whole = text();
  const QString shown = fontMetrics().elidedText(whole, mode_, room.width());
  // Set here, where the shown text is known; painting follows every change
  // of the text or the width.
  const QString tip = shown == whole ? QString() : whole;
  // Setting a tooltip sends the widget a change event, so it is set only when it differs and not
  // at every repaint.
  if (toolTip() != tip) setToolTip(tip);
  QPainter painter(this);
  // visualAlignment mirrors left and right in a right-to-left layout, so a left-aligned label then
  // starts at the right edge.
  style()->drawItemText(&painter, room,
                        int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
                        isEnabled(), shown, foregroundRole());
}

QSize WrappingLabel::sizeHint() const {
  const QMargins margins = contentsMargins();
  // The wrapped layout of a line can be a few pixels wider than its advance.
  constexpr int SLACK = 4;
  const int width = fontMetrics().horizontalAdvance(text()) + margins.left() + margins.right() +
                    2 * margin() + SLACK;
  return QSize(width, heightForWidth(width));
}

ElidedLabel* make_elided_label(QWidget* parent, const char* name, Qt::TextElideMode mode,
                               const QString& text) {
  auto* label = new ElidedLabel(parent, mode);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Ignored makes the layout disregard the text's width; the label gets its width from the row,
  // usually through a stretch factor as folder_label does. The height still follows the font.
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  return label;
}

QLabel* make_wrapping_label(QWidget* parent, const char* name) {
  auto* label = new WrappingLabel(parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// The object name is what the style sheet's #name rules match, so renaming a label here or at a
// caller also means changing the sheet. The parent owns the label.
QLabel* make_label(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  return label;
}

QFrame* make_frame(QWidget* parent, const char* name) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(name);
  return frame;
}

// Returns the base type, but the object is a CharCombo, whose virtual size hints still apply.
// Callers add the entries afterwards.
QComboBox* make_combo(QWidget* parent, const char* name, int chars) {
  auto* combo = new CharCombo(parent);
  combo->setObjectName(name);
  combo->setEditable(false);
  combo->setMinimumContentsLength(chars);
  // With this policy the base width comes from `chars` and not from the entries;
  // CharCombo::sizeHint then widens it for a longer entry.
  combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  combo->setCursor(Qt::PointingHandCursor);
  return combo;
}

namespace {

// Until a key moves the focus or the current item in `window`, then marks the
// window and applies its style sheet anew, once.
class KeyboardCue : public QObject {
 public:
  explicit KeyboardCue(QWidget* window) : QObject(window), window_(window) {
    QCoreApplication::instance()->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!navigates(event)) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != window_) return false;
    QCoreApplication::instance()->removeEventFilter(this);
    window_->setProperty("keyboard", true);
    window_->setStyleSheet(window_->styleSheet());
    deleteLater();
    return false;
  }

 private:
  static bool navigates(const QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
      const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
      return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
             reason == Qt::ShortcutFocusReason;
    }
    if (event->type() != QEvent::KeyPress) return false;
    switch (static_cast<const QKeyEvent*>(event)->key()) {
      case Qt::Key_Tab:
      case Qt::Key_Backtab:
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_Left:
      case Qt::Key_Right:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
      case Qt::Key_Home:
      case Qt::Key_End:
        return true;
      default:
        return false;
    }
  }

  QWidget* window_;
};

}  // namespace

void show_focus_rings_after_keyboard_use(QWidget* window) { new KeyboardCue(window); }

QIcon glyph_icon(QChar glyph, const QColor& colour) {
  QIcon icon;
  // Drawn at the scales a laptop uses, so none is blurred by stretching.
  for (const qreal scale : {1.0, 1.25, 1.5, 2.0}) {
    constexpr int SIDE = 16;
    QPixmap pixmap(QSize(SIDE, SIDE) * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = painter.font();
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QRect(0, 0, SIDE, SIDE), Qt::AlignCenter, QString(glyph));
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

// Qt does not match property selectors again when a property changes, so set the property first,
// then call this. Pass the widget that the rule styles, which need not hold the property:
// set_compact sets "compact" on the header and repolishes the labels inside it.
void repolish(QWidget* widget) {
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
  widget->update();
}

}  // namespace app_window
