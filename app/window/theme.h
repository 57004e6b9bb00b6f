// The dark-and-gold theme and the widget kinds of the main window: its style
// sheet and palette, the standard push button, the read-only combo box and
// plain-text labels. Window thread only.
#pragma once

#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QString>

#include "app/window/core_names.h"

class QFrame;
class QWidget;

namespace app_window {

// The theme's style sheet, in `font_family` ("" for the toolkit's font).
QString theme_style_sheet(const QString& font_family);
// The theme's palette.
QPalette theme_palette();

// A push button whose preferred width is a number of pixels; a longer caption
// widens it, and in a window too narrow for every button at its width it
// shrinks no further than its caption.
class StandardButton : public QPushButton {
 public:
  StandardButton(const QString& text, int preferred_width, QWidget* parent)
      : QPushButton(text, parent), preferred_width_(preferred_width) {}
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return QPushButton::sizeHint(); }

 private:
  int preferred_width_;
};

// A read-only combo box `chars` average characters wide, or as wide as its
// longest entry when that is wider; in a window too narrow for every control
// at its width it shrinks to its longest entry.
class CharCombo : public QComboBox {
 public:
  using QComboBox::QComboBox;
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;
};

// A one-line label for data of any length (a path, a status line that holds
// one): too long a text is shortened with an ellipsis where `mode` says, and
// the whole text is then its tooltip. text() stays the whole text.
class ElidedLabel : public QLabel {
 public:
  ElidedLabel(QWidget* parent, Qt::TextElideMode mode) : QLabel(parent), mode_(mode) {}
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Qt::TextElideMode mode_;
};

// A label that wants its text on one line and wraps it onto more only when
// its row is too narrow for that (a word-wrapping QLabel wraps earlier).
class WrappingLabel : public QLabel {
 public:
  explicit WrappingLabel(QWidget* parent) : QLabel(parent) { setWordWrap(true); }
  QSize sizeHint() const override;
};

// A label named `name` that shows its text as plain text, never as markup (a
// folder named "<b>Pop</b>" appears as written).
QLabel* make_label(QWidget* parent, const char* name, const QString& text = {});
// A WrappingLabel named `name`, plain text.
QLabel* make_wrapping_label(QWidget* parent, const char* name);
// An ElidedLabel named `name`, plain text, left-aligned and vertically
// centred; it takes the width that its row leaves it, whatever its text, so
// that a long text is shortened rather than widening the window.
ElidedLabel* make_elided_label(QWidget* parent, const char* name, Qt::TextElideMode mode,
                               const QString& text = {});
// A frame named `name`; the style sheet gives it its look.
QFrame* make_frame(QWidget* parent, const char* name);
// A read-only combo box named `name`, `chars` average characters wide.
QComboBox* make_combo(QWidget* parent, const char* name, int chars);

// No control of `window` shows its focus ring until the keyboard moves the
// focus or the current item (Tab, an arrow key, a shortcut to a field); from
// then on the focused control shows it, as Windows shows focus cues only to
// those who use the keyboard. The window's style sheet draws the rings under
// its property "keyboard".
void show_focus_rings_after_keyboard_use(QWidget* window);

// An icon of `glyph` (a character of the font) in `colour`, as high as a
// line of table text, sharp at any scale.
QIcon glyph_icon(QChar glyph, const QColor& colour);

// Applies the style sheet again after a dynamic property that it reads changed.
void repolish(QWidget* widget);

}  // namespace app_window
