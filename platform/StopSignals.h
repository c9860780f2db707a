#pragma once

#include <functional>
#include <memory>

namespace platform {

// While it lives, the system's and the user's requests to stop the program (SIGTERM and SIGINT
// on Linux; Ctrl+C, Ctrl+Break, the console window closed, log-off and shutdown on Windows) call
// `stop`, once, on a thread of its own: a signal can arrive on any thread, and stopping a
// service takes locks no signal handler may take. A peer that goes away while it is written to
// never ends the process either. On Windows the system ends the process once a console close is
// answered, so that answer waits (a few seconds at most) for this object's end, which is the end
// of what `stop` stopped.
class TStopSignals {
 public:
  explicit TStopSignals(std::function<void()> stop);
  ~TStopSignals();
  TStopSignals(const TStopSignals&) = delete;
  TStopSignals& operator=(const TStopSignals&) = delete;

  // What the system's handler reaches (each system's file defines it).
  struct TState;

 private:
  std::unique_ptr<TState> state_;
};

}  // namespace platform
