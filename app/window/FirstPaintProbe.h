#pragma once

#include <QObject>

class TStornoWindow;

// For the start-up benchmark only: when STORNO_FIRST_PAINT_EXIT is set, the first paint of the
// main window (its port list already filled) prints "first-paint <ms since the epoch>" to standard
// error and ends the message loop. Without the variable it does nothing.
class FirstPaintProbe : public QObject {
 public:
  explicit FirstPaintProbe(TStornoWindow& window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool armed_ = false;
};
