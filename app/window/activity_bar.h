// The progress bar of the activity strip: determinate, or pulsing, in which a
// gold block runs back and forth through the trough one step per tick while
// the bar keeps its maximum and value.
#pragma once

#include <QProgressBar>
#include <QTimer>

#include "app/window/core_names.h"

namespace app_window {

class ActivityBar : public QProgressBar {
  Q_OBJECT

 public:
  explicit ActivityBar(QWidget* parent = nullptr);

  // Stops any animation and starts pulsing, one step every `interval_ms`.
  void start_pulse(int interval_ms);
  // Stops the animation; the bar is determinate again.
  void stop_pulse();
  bool pulsing() const { return pulsing_; }
  // Position of the running block, 0 to 100.
  int pulse_position() const { return position_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void step();

  QTimer timer_;
  bool pulsing_ = false;
  int position_ = 0;
  int direction_ = 1;
};

}  // namespace app_window
