#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "app/windowlogic/WaitBar.h"

class QLabel;
class TGaugeStrip;

// The running bar's thread: it draws each frame into an image of its own and hands it to the
// strip, which paints it on the main thread (only the main thread may touch a widget). The owner
// stops it and waits for it before the strip goes away, so it never reaches a dead widget.
class TAnimationThread {
 public:
  TAnimationThread(TGaugeStrip& target, QRect drawRect, QColor background, QColor bar,
                   int intervalMs);
  ~TAnimationThread();  // stops and waits (at most one frame)
  TAnimationThread(const TAnimationThread&) = delete;
  TAnimationThread& operator=(const TAnimationThread&) = delete;

  void Start();
  void Terminate();  // asks the loop to stop; returns at once

 private:
  void Execute();
  QImage DrawFrame(const TWaitBar& bar) const;

  TGaugeStrip& target_;
  QRect rect_;
  QColor background_;
  QColor bar_;
  int intervalMs_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

// PanGauge: the 10-pixel strip at the bottom of the wait window. It paints its background and the
// last frame handed over by the animation thread.
class TGaugeStrip : public QWidget {
 public:
  explicit TGaugeStrip(QWidget* parent);
  // From the animation thread: the next frame, drawn at `at`.
  void PostFrame(QImage frame, QPoint at);
  // From the animation thread at its end: paint the plain background again.
  void PostClear();
  // Frames handed over and frames actually painted, for measuring the animation.
  int FramesPosted() const { return posted_.load(); }
  int FramesPainted() const { return painted_.load(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::mutex mutex_;
  QImage frame_;
  QPoint at_;
  bool fresh_ = false;
  std::atomic<int> posted_{0};
  std::atomic<int> painted_{0};
};

// The wait window: borderless, 391 x 77, the message above the running-bar strip. The operator
// cannot close it; only HideWait does.
class TWaitForm : public QWidget {
 public:
  explicit TWaitForm(QWidget* parent);
  ~TWaitForm() override;

  void SetMessage(const QString& text);
  QString Message() const;
  void StartAnimation();
  void StopAnimation();
  // Closes the window for good (the only close it accepts).
  void CloseForGood();
  TGaugeStrip* PanGauge() const { return panGauge_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QLabel* lMsg_;
  TGaugeStrip* panGauge_;
  std::unique_ptr<TAnimationThread> animation_;
  bool closing_ = false;
};

// The one wait window of the program, created on demand and destroyed by HideWait. Main thread
// only.
class TWaitWindow {
 public:
  explicit TWaitWindow(QWidget* owner) : owner_(owner) {}
  ~TWaitWindow() { HideWait(); }
  TWaitWindow(const TWaitWindow&) = delete;
  TWaitWindow& operator=(const TWaitWindow&) = delete;

  // An empty text shows the default "Моля, изчакайте...".
  void ShowWait(const QString& text);
  void HideWait();
  TWaitForm* Form() const { return form_.get(); }

 private:
  QWidget* owner_;
  std::unique_ptr<TWaitForm> form_;
};
