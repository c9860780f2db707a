#pragma once

// The event monitor of an open port: waits for line events of the device and hands each received
// set to the port's dispatch, on the monitor thread (smNone, or when no main-thread hook is
// installed) or on the application's main thread through the port's dispatch hook.
//
// The device is armed only for the events of the opening's set that somebody listens to (whose
// callback is set): a dispatch of any other event has no effect, and a busy line would wake the
// monitor for nothing. With nobody listening the thread still runs and sleeps until stopped.

#include <memory>
#include <thread>

#include "serial/ComPortTypes.h"

namespace platform {
class SerialBackend;
}

class TComThread {
 public:
  TComThread(TCustomComPort& owner, std::shared_ptr<platform::SerialBackend> device);
  ~TComThread();
  TComThread(const TComThread&) = delete;
  TComThread& operator=(const TComThread&) = delete;

  // Arms the device for the events of `events` that are in `listened` and lets the thread run.
  // Returns 0, or the device's error number when it cannot watch the line; no thread runs then.
  [[nodiscard]] int Start(TComEvents events, TComEvents listened);
  // Re-arms the device for the events of the opening's set that are in `listened`; callable from
  // any thread while the monitor waits.
  void Listen(TComEvents listened);
  // Sets StopEvent and returns once the thread has ended (at once when called from the thread).
  void Stop();
  // The set received last.
  TComEvents LastEvents() const;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
  TComEvents events_;  // the port's Events at the opening
};
