// The pulsing progress bar.
#include "app/window/activity_bar.h"

#include <QColor>
#include <QPainter>

#include "app/logic/app_constants.h"
#include "app/window/core_names.h"

namespace app_window {

ActivityBar::ActivityBar(QWidget* parent) : QProgressBar(parent) {
  connect(&timer_, &QTimer::timeout, this, &ActivityBar::step);
}

void ActivityBar::start_pulse(int interval_ms) {
  timer_.stop();
  pulsing_ = true;
  position_ = 0;
  direction_ = 1;
  timer_.start(interval_ms);
  update();
}

void ActivityBar::stop_pulse() {
  timer_.stop();
  pulsing_ = false;
  update();
}

void ActivityBar::step() {
  position_ += direction_;
  if (position_ >= 100 || position_ <= 0) direction_ = -direction_;
  update();
}

void ActivityBar::paintEvent(QPaintEvent* event) {
  if (!pulsing_) {
    QProgressBar::paintEvent(event);
    return;
  }
  // The block is a fifth of the trough wide; its left edge runs from the
  // trough's left end to where its right edge meets the trough's right end.
  QPainter painter(this);
  const QRect area = rect();
  painter.fillRect(area, QColor(PANEL));
  const int block = std::max(1, area.width() / 5);
  const int left = area.left() + (area.width() - block) * position_ / 100;
  painter.fillRect(QRect(left, area.top(), block, area.height()), QColor(GOLD));
}

}  // namespace app_window
