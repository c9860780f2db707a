#include "app/window/WindowStateQt.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QWidget>
#include <algorithm>

#include "app/window/MainWindow.h"
#include "app/window/QtText.h"
#include "app/window/RecieptNoEdit.h"

namespace {

TWindowRect ToRect(const QRect& r) {
  return {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

QRect ToQRect(const TWindowRect& r) {
  return QRect(r.Left, r.Top, r.Width(), r.Height());
}

const QScreen* ScreenUnder(const QRect& frame) {
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen->availableGeometry().intersects(frame)) return screen;
  }
  return nullptr;
}

// A stored size is restored only where it still fits: larger than the screen's free area (a
// garbled settings file, a screen since made smaller or scaled up) it would push controls off the
// screen, and smaller than the window's usable minimum it would hide them. Such a size is left
// out and the window opens at its own size, centred; the rest of the stored state still applies.
bool Fits(const QRect& frame, const QRect& area, const QSize& minimum) {
  return frame.width() <= area.width() && frame.height() <= area.height() &&
         frame.width() >= minimum.width() && frame.height() >= minimum.height();
}

void Centre(TStornoWindow& window) {
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  window.move(area.center() - window.rect().center());
}

void ApplyPlacement(TStornoWindow& window, const std::optional<TWindowPlacement>& placement) {
  const QRect frame = placement ? ToQRect(placement->NormPos) : QRect();
  const QScreen* screen = placement ? ScreenUnder(frame) : nullptr;
  if (!screen || !Fits(frame, screen->availableGeometry(), window.minimumSize())) {
    Centre(window);
    return;
  }
  window.setGeometry(frame);
  if (placement->ShowCmd == kShowMaximized) window.setWindowState(Qt::WindowMaximized);
}

}  // namespace

TWindowState CaptureWindowState(const TStornoWindow& window) {
  TWindowState state;
  TWindowPlacement placement;
  const bool maximized = window.isMaximized();
  placement.ShowCmd = maximized ? kShowMaximized : kShowNormal;
  placement.NormPos = ToRect(maximized ? window.normalGeometry() : window.geometry());
  placement.PixelsPerInch = window.logicalDpiY();
  placement.Visible = window.isVisible();
  state.Placement = placement;
  state.Splitter1_Left = window.Splitter1->sizes().value(0);
  state.MemoReciept_Width = window.MemoReciept->width();
  state.eRecieptNo_Text = ToCp(window.eRecieptNo->text());
  return state;
}

void ApplyWindowState(TStornoWindow& window, const TWindowState& state) {
  ApplyPlacement(window, state.Placement);
  const std::optional<int> paneWidth =
      state.MemoReciept_Width ? state.MemoReciept_Width : state.Splitter1_Left;
  if (paneWidth && *paneWidth > 0) {
    // The pane is never wider than the desktop, however wide it was stored.
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    const int pane =
        std::min(*paneWidth, screen ? screen->availableVirtualGeometry().width() : QWIDGETSIZE_MAX);
    QList<int> sizes = window.Splitter1->sizes();
    const int total = std::max(sizes.value(0) + sizes.value(1), pane + 1);
    window.Splitter1->setSizes({pane, total - pane});
  }
  if (state.eRecieptNo_Text) window.eRecieptNo->setText(FromCp(*state.eRecieptNo_Text));
}
