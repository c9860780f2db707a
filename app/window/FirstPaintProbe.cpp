/*
 * Watches the first status panel only when the variable holds a non-empty value. On the first
 * paint it removes its filter and, from a zero-delay timer, prints the time and ends the event
 * loop with 0. It never consumes an event.
 */
#include "app/window/FirstPaintProbe.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/window/MainWindow.h"

FirstPaintProbe::FirstPaintProbe(TStornoWindow& window) {
  const char* flag = std::getenv("STORNO_FIRST_PAINT_EXIT");
  armed_ = flag && *flag;
  if (armed_) window.StatusPanels[0]->installEventFilter(this);
}

bool FirstPaintProbe::eventFilter(QObject* watched, QEvent* event) {
  if (armed_ && event->type() == QEvent::Paint) {
    armed_ = false;
    watched->removeEventFilter(this);
    // After this paint has reached the screen.
    QTimer::singleShot(0, [] {
      std::fprintf(stderr, "first-paint %lld\n",
                   static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
      QCoreApplication::exit(0);
    });
  }
  return false;
}
