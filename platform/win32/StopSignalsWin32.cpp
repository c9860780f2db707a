#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/StopSignals.h"

namespace platform {

struct TStopSignals::TState {
  std::function<void()> stop;
  std::mutex mutex;
  std::condition_variable ended;
  bool stopped = false, over = false;
};

namespace {

// The state of the one live TStopSignals: a console control handler reaches nothing else.
std::mutex liveMutex;
TStopSignals::TState* live = nullptr;

// The system ends the process soon after a close, log-off or shutdown handler returns (and
// after about five seconds in any case): the stop gets that long to finish.
constexpr auto kCloseGrace = std::chrono::milliseconds(4500);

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

}  // namespace

TStopSignals::TStopSignals(std::function<void()> stop) : state_(std::make_unique<TState>()) {
  state_->stop = std::move(stop);
  {
    std::lock_guard guard(liveMutex);
    live = state_.get();
  }
  ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

TStopSignals::~TStopSignals() {
  ::SetConsoleCtrlHandler(OnConsoleControl, FALSE);
  {
    std::lock_guard lock(state_->mutex);
    state_->over = true;
  }
  state_->ended.notify_all();
  std::lock_guard guard(liveMutex);
  live = nullptr;
}

}  // namespace platform
