/*
 * Shows a topmost, non-activating wait popup: a message above a strip where a worker thread
 * animates a running bar. ShowWait builds the window on first use, restarts the animation and sets
 * the text. HideWait stops and joins the thread before destroying the window, so the thread never
 * outlives the strip it draws into. Each frame is drawn whole in an off-screen bitmap and copied
 * into the strip's client area inset by the bevel.
 */
#include "app/win32/WaitWindow.h"

#include <commctrl.h>

#include <chrono>

#include "app/win32/WinText.h"
#include "app/windowlogic/WaitBar.h"
#include "base/StrResUnit.h"

namespace {

const COLORREF kWaitBackground = RGB(240, 202, 166);
const COLORREF kBarColour = RGB(0, 128, 64);
const COLORREF kMessageColour = RGB(0, 0, 128);
// Sizes are given at 96 dpi; Build scales them to the window's dpi.
constexpr int kWidth = 391;
constexpr int kHeight = 77;
constexpr int kStripHeight = 10;
constexpr int kBevel = 1;
// About 40 frames a second.
constexpr int kFrameMs = 25;
constexpr int kMessageId = 100;

std::wstring DefaultText() {
  return Wide(msgPleaseWait) + L"...";
}

// The strip: a plain window of the background colour that the thread draws into.
class TStripClass {
 public:
  static const wchar_t* Name() {
    // The class is registered once per process, on the first call; a failed registration is not
    // retried.
    static const bool registered = [] {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = DefWindowProcW;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.hbrBackground = CreateSolidBrush(kWaitBackground);
      wc.lpszClassName = L"StornoWaitStrip";
      return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    return L"StornoWaitStrip";
  }
};

}  // namespace

// ---- TWinAnimationThread ----

TWinAnimationThread::TWinAnimationThread(HWND strip, RECT drawRect, COLORREF background,
                                         COLORREF bar, int intervalMs)
    : strip_(strip), rect_(drawRect), background_(background), bar_(bar), intervalMs_(intervalMs) {}

TWinAnimationThread::~TWinAnimationThread() {
  Terminate();
  if (thread_.joinable()) thread_.join();
}

void TWinAnimationThread::Start() {
  // Calling Start while the thread is already running does nothing.
  if (!thread_.joinable()) thread_ = std::thread([this] { Execute(); });
}

// The flag is set under the mutex so the waiting loop cannot miss it, then the loop is woken from
// its pause.
void TWinAnimationThread::Terminate() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
}

void TWinAnimationThread::Execute() {
  // The bitmap and both brushes are made once and reused for every frame; only the strip's DC is
  // taken per frame.
  const int w = rect_.right - rect_.left;
  const int h = rect_.bottom - rect_.top;
  HDC screen = GetDC(strip_);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
  ReleaseDC(strip_, screen);
  HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
  HBRUSH background = CreateSolidBrush(background_);
  HBRUSH bar = CreateSolidBrush(bar_);
  TWaitBar state;
  std::unique_lock lock(mutex_);
  while (!stop_) {
    // The lock is released while drawing, so Terminate never waits for a frame to finish.
    lock.unlock();
    const RECT all{0, 0, w, h};
    FillRect(memory, &all, background);
    // state carries the bar between frames; if Right is not past Left, the frame is background
    // only.
    AdvanceWaitBar(state, w);
    if (state.Right > state.Left) {
      const RECT drawn{state.Left, 0, state.Right, h};
      FillRect(memory, &drawn, bar);
    }
    // A frame for which the strip gives no context is skipped.
    if (HDC target = GetDC(strip_)) {
      // The frame lands at the draw rectangle's offset, which leaves the bevel untouched.
      BitBlt(target, rect_.left, rect_.top, w, h, memory, 0, 0, SRCCOPY);
      ReleaseDC(strip_, target);
    }
    lock.lock();
    // Waits one interval or until Terminate, whichever comes first; the predicate also catches a
    // stop set before the wait began.
    wake_.wait_for(lock, std::chrono::milliseconds(intervalMs_), [this] { return stop_; });
  }
  lock.unlock();
  SelectObject(memory, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(memory);
  DeleteObject(background);
  DeleteObject(bar);
  // The whole strip again, background included: the last frame goes.
  InvalidateRect(strip_, nullptr, TRUE);
}

// ---- TWaitWindow ----

TWaitWindow::~TWaitWindow() {
  HideWait();
  if (background_) DeleteObject(background_);
}

void TWaitWindow::Build() {
  // The brush lasts across Build calls and is freed only in the destructor; WM_CTLCOLORSTATIC and
  // WM_ERASEBKGND both paint with it.
  if (!background_) background_ = CreateSolidBrush(kWaitBackground);
  // Reset so that the new window refuses WM_CLOSE again.
  closing_ = false;
  Create(L"StornoWaitForm", WS_EX_TOPMOST | WS_EX_TOOLWINDOW, WS_POPUP, L"", kWidth, kHeight,
         owner_, nullptr);
  HWND form = hwnd_;
  const auto s = [form](int px) { return Scaled(form, px); };
  SetWindowPos(form, HWND_TOPMOST, 0, 0, s(kWidth), s(kHeight), SWP_NOMOVE | SWP_NOACTIVATE);
  font_ = TFont(MakeNamedFont(form, L"MS Sans Serif", 16, true, false));
  message_ = MakeControl(form, WC_STATICW, DefaultText(), SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX,
                         kMessageId);
  SetFont(message_, font_.Get());
  // The message fills everything above the strip, which takes the bottom kStripHeight scaled
  // pixels.
  MoveWindow(message_, 0, 0, s(kWidth), s(kHeight) - s(kStripHeight), FALSE);
  strip_ = CreateWindowExW(0, TStripClass::Name(), L"", WS_CHILD | WS_VISIBLE, 0,
                           s(kHeight) - s(kStripHeight), s(kWidth), s(kStripHeight), form, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  CentreOnWorkArea(form, owner_);
}

void TWaitWindow::ShowWait(const std::wstring& text) {
  // Built on first use; a window already shown is reused, and only its text and animation change.
  if (!hwnd_) Build();
  ShowWindow(strip_, SW_SHOWNA);
  // StartAnimation stops any running thread first, so every call starts a fresh one.
  StartAnimation();
  const std::wstring shown = text.empty() ? DefaultText() : text;
  SetWindowTextW(message_, shown.c_str());
  SetAccessibleName(hwnd_, shown);
  ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
  // Raised again to the top of the topmost windows, without taking activation.
  SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Paints at once, so the message appears before the caller goes on with its work.
  UpdateWindow(hwnd_);
}

void TWaitWindow::HideWait() {
  if (!hwnd_) return;
  // The thread is stopped and joined before DestroyWindow, so it never draws into a destroyed
  // strip.
  StopAnimation();
  // closing_ is set before destruction so that a WM_CLOSE from here on is no longer refused.
  closing_ = true;
  DestroyWindow(hwnd_);
  hwnd_ = nullptr;
  message_ = strip_ = nullptr;
  font_.Reset();
}

std::wstring TWaitWindow::Message() const {
  return message_ ? WindowText(message_) : std::wstring();
}

void TWaitWindow::StartAnimation() {
  StopAnimation();
  RECT client{};
  GetClientRect(strip_, &client);
  // Shrinks by kBevel on each side. At 96 dpi a 391 x 10 strip gives a 389 x 8 drawing area at (1,
  // 1).
  InflateRect(&client, -kBevel, -kBevel);
  animation_ =
      std::make_unique<TWinAnimationThread>(strip_, client, kWaitBackground, kBarColour, kFrameMs);
  animation_->Start();
}

void TWaitWindow::StopAnimation() {
  // Destroying the thread object terminates and joins it, which takes at most about one frame.
  animation_.reset();
}

LRESULT TWaitWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, kMessageColour);
      SetBkMode(dc, TRANSPARENT);
      // The brush paints the static's background, and the navy text is drawn over it
      // transparently.
      return reinterpret_cast<LRESULT>(background_);
    }
    case WM_CLOSE:
      // Neither Alt+F4 nor anything else closes it; HideWait destroys it.
      if (!closing_) return 0;
      break;
    case WM_ERASEBKGND: {
      RECT client{};
      GetClientRect(hwnd_, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, background_);
      return 1;
    }
    case WM_MOUSEACTIVATE:
      // Clicks leave activation with the window the operator is working in.
      return MA_NOACTIVATE;
    default:
      break;
  }
  return TWindowBase::OnMessage(message, wParam, lParam);
}
