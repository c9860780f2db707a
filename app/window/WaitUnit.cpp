/*
 * Shows a frameless, always-on-top wait window with a message above a strip that holds a running
 * bar. TWaitWindow creates the TWaitForm on demand and starts its TAnimationThread. That thread
 * advances a TWaitBar, draws each frame into its own QImage and hands it to TGaugeStrip, which
 * keeps it under a mutex and queues a repaint onto the main thread. Stopping runs the other way:
 * destroying the thread object sets the stop flag, wakes the thread and joins it, so the form
 * stops the animation before its strip goes away.
 */
#include "app/window/WaitUnit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMetaObject>
#include <QPainter>
#include <QScreen>

#include "app/window/QtText.h"
#include "base/StrResUnit.h"

namespace {

const QColor kWaitBackground(240, 202, 166);
const QColor kBarColour(0, 128, 64);
constexpr int kWidth = 391;
constexpr int kHeight = 77;
constexpr int kStripHeight = 10;
constexpr int kBevel = 1;
constexpr int kFrameMs = 25;

// The queued call runs update() in the strip's own event loop, so the animation thread never
// touches the widget itself.
void AskRepaint(TGaugeStrip* strip) {
  QMetaObject::invokeMethod(
      strip, [strip] { strip->update(); }, Qt::QueuedConnection);
}

}  // namespace

// ---- TAnimationThread ----

TAnimationThread::TAnimationThread(TGaugeStrip& target, QRect drawRect, QColor background,
                                   QColor bar, int intervalMs)
    : target_(target),
      rect_(drawRect),
      background_(background),
      bar_(bar),
      intervalMs_(intervalMs) {}

// The loop ends within one wait after Terminate, and only the join guarantees that it no longer
// calls target_.
TAnimationThread::~TAnimationThread() {
  Terminate();
  if (thread_.joinable()) thread_.join();
}

void TAnimationThread::Start() {
  // Once a thread object exists, even a finished one, a second Start does nothing.
  if (!thread_.joinable()) thread_ = std::thread([this] { Execute(); });
}

void TAnimationThread::Terminate() {
  {
    // Setting stop_ under the mutex means the loop's predicate check cannot miss the notify.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
}

QImage TAnimationThread::DrawFrame(const TWaitBar& bar) const {
  QImage frame(rect_.size(), QImage::Format_RGB32);
  frame.fill(background_);
  // Columns Left to Right-1 are filled, so the bar is Right-Left pixels wide, and an empty bar
  // leaves the plain background.
  if (bar.Right > bar.Left) {
    QPainter painter(&frame);
    painter.fillRect(QRect(QPoint(bar.Left, 0), QPoint(bar.Right - 1, rect_.height() - 1)), bar_);
  }
  return frame;
}

void TAnimationThread::Execute() {
  TWaitBar bar;
  std::unique_lock lock(mutex_);
  while (!stop_) {
    // The mutex is released while drawing, so Terminate never has to wait for a frame to be drawn.
    lock.unlock();
    AdvanceWaitBar(bar, rect_.width());
    target_.PostFrame(DrawFrame(bar), rect_.topLeft());
    lock.lock();
    // Sleeps one interval (25 ms from the form) unless Terminate wakes it early.
    wake_.wait_for(lock, std::chrono::milliseconds(intervalMs_), [this] { return stop_; });
  }
  lock.unlock();
  target_.PostClear();
}

// ---- TGaugeStrip ----

TGaugeStrip::TGaugeStrip(QWidget* parent) : QWidget(parent) {
  setObjectName("PanGauge");
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, kWaitBackground);
  setPalette(palette);
}

void TGaugeStrip::PostFrame(QImage frame, QPoint at) {
  {
    std::lock_guard lock(mutex_);
    frame_ = std::move(frame);
    at_ = at;
    fresh_ = true;
  }
  ++posted_;
  AskRepaint(this);
}

void TGaugeStrip::PostClear() {
  {
    std::lock_guard lock(mutex_);
    frame_ = QImage();
    fresh_ = false;
  }
  AskRepaint(this);
}

void TGaugeStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Holding the mutex while painting keeps PostFrame from swapping the image in the middle of a
  // draw.
  std::lock_guard lock(mutex_);
  if (frame_.isNull()) return;
  painter.drawImage(at_, frame_);
  // fresh_ lets each posted frame count once in painted_, so painting the same frame again on an
  // expose adds nothing.
  if (fresh_) {
    fresh_ = false;
    ++painted_;
  }
}

// ---- TWaitForm ----

TWaitForm::TWaitForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName("WaitForm");
  setFixedSize(kWidth, kHeight);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, kWaitBackground);
  setPalette(palette);

  lMsg_ = new QLabel(this);
  lMsg_->setObjectName("lMsg");
  lMsg_->setGeometry(0, 0, kWidth, kHeight - kStripHeight);
  lMsg_->setAlignment(Qt::AlignCenter);
  QFont font("MS Sans Serif");
  font.setPixelSize(16);
  font.setBold(true);
  lMsg_->setFont(font);
  QPalette labelPalette = lMsg_->palette();
  labelPalette.setColor(QPalette::WindowText, QColor(0, 0, 128));
  lMsg_->setPalette(labelPalette);
  lMsg_->setText(FromCp(msgPleaseWait) + "...");

  panGauge_ = new TGaugeStrip(this);
  panGauge_->setGeometry(0, kHeight - kStripHeight, kWidth, kStripHeight);
}

TWaitForm::~TWaitForm() {
  StopAnimation();
}

void TWaitForm::SetMessage(const QString& text) {
  lMsg_->setText(text);
}

QString TWaitForm::Message() const {
  return lMsg_->text();
}

void TWaitForm::StartAnimation() {
  StopAnimation();
  // Drawing stays inside a one-pixel bevel: the 391 x 10 strip gives a 389 x 8 drawing rect.
  const QRect drawRect = panGauge_->rect().adjusted(kBevel, kBevel, -kBevel, -kBevel);
  animation_ = std::make_unique<TAnimationThread>(*panGauge_, drawRect, kWaitBackground, kBarColour,
                                                  kFrameMs);
  animation_->Start();
}

void TWaitForm::StopAnimation() {
  // Waits for the thread (at most one frame) so that it never draws into a dead strip.
  animation_.reset();
}

void TWaitForm::CloseForGood() {
  // closing_ must be set first, because close() calls closeEvent, which ignores every other close.
  closing_ = true;
  close();
}

void TWaitForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (const QScreen* screen = this->screen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - rect().center());
  }
}

void TWaitForm::closeEvent(QCloseEvent* event) {
  if (!closing_) {
    event->ignore();
    return;
  }
  StopAnimation();
  event->accept();
}

// ---- TWaitWindow ----

void TWaitWindow::ShowWait(const QString& text) {
  if (!form_) form_ = std::make_unique<TWaitForm>(owner_);
  form_->PanGauge()->setVisible(true);
  form_->StartAnimation();
  form_->SetMessage(text.isEmpty() ? FromCp(msgPleaseWait) + "..." : text);
  form_->show();
  form_->raise();
  // repaint() paints at once instead of queuing, so the new message is drawn before ShowWait
  // returns.
  form_->repaint();
}

void TWaitWindow::HideWait() {
  if (!form_) return;
  // CloseForGood lets closeEvent accept the close and stop the animation before the form is
  // destroyed.
  form_->CloseForGood();
  form_.reset();
}
