#include "platform/win32/StopSignalsWin32.h"

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "platform/StopSignals.h"

namespace platform {

struct TStopSignals::TState {
  std::function<void()> stop;
  std::mutex mutex;
  std::condition_variable ended;
  bool stopped = false, over = false;
  // The hidden window that hears of the session's end, and its thread.
  std::thread sessionThread;
  DWORD sessionThreadId = 0;
};

namespace {

// The state of the one live TStopSignals: a console control handler reaches nothing else.
std::mutex liveMutex;
TStopSignals::TState* live = nullptr;

// The system ends the process soon after a close, log-off or shutdown handler returns (and
// after about five seconds in any case): the stop gets that long to finish.
constexpr auto kCloseGrace = std::chrono::milliseconds(4500);

// A program that has loaded user32 (this one has its window) is told of log-off and shutdown
// by WM_QUERYENDSESSION and WM_ENDSESSION to its top-level windows, no longer by the console
// handler: a hidden window hears them and stops as the console handler does.
LRESULT CALLBACK OnSessionMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_QUERYENDSESSION) return TRUE;
  if (message == WM_ENDSESSION) {
    if (wParam) OnConsoleControl(CTRL_SHUTDOWN_EVENT);
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

// The hidden window's thread: the window, then its messages until WM_QUIT.
void RunSessionWindow(std::promise<DWORD>& started) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = OnSessionMessage;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kEndSessionWindowClass;
  ::RegisterClassW(&windowClass);  // already registered by an earlier object: the same class
  const HWND window = ::CreateWindowExW(0, kEndSessionWindowClass, L"", 0, 0, 0, 0, 0, nullptr,
                                        nullptr, instance, nullptr);
  started.set_value(::GetCurrentThreadId());
  MSG message;
  while (window && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  if (window) ::DestroyWindow(window);
}

}  // namespace

BOOL WINAPI OnConsoleControl(DWORD event) {
  std::unique_lock guard(liveMutex);
  TStopSignals::TState* s = live;
  if (!s) return FALSE;
  std::unique_lock lock(s->mutex);
  const bool first = !s->stopped;
  s->stopped = true;
  lock.unlock();
  // Each event comes on a thread of its own, made by the system for it.
  if (first) s->stop();
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    // The live object stays held meanwhile: its destructor, which ends the wait, cannot free
    // the state before this handler is out of it.
    lock.lock();
    s->ended.wait_for(lock, kCloseGrace, [s] { return s->over; });
  }
  return TRUE;
}

TStopSignals::TStopSignals(std::function<void()> stop) : state_(std::make_unique<TState>()) {
  state_->stop = std::move(stop);
  {
    std::lock_guard guard(liveMutex);
    live = state_.get();
  }
  ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  std::promise<DWORD> started;
  std::future<DWORD> threadId = started.get_future();
  state_->sessionThread = std::thread([&started] { RunSessionWindow(started); });
  state_->sessionThreadId = threadId.get();
}

TStopSignals::~TStopSignals() {
  ::SetConsoleCtrlHandler(OnConsoleControl, FALSE);
  {
    std::lock_guard lock(state_->mutex);
    state_->over = true;
  }
  state_->ended.notify_all();
  {
    std::lock_guard guard(liveMutex);
    live = nullptr;
  }
  ::PostThreadMessageW(state_->sessionThreadId, WM_QUIT, 0, 0);
  state_->sessionThread.join();
}

}  // namespace platform
