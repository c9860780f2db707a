#pragma once

// The event monitor of an open port: waits for line events of the device and hands each received
// set to the port's dispatch, on the monitor thread (smNone, or when no main-thread hook is
// installed) or on the application's main thread through the port's dispatch hook.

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

  // Arms the device's event mask and lets the thread run. Returns 0, or the device's error number
  // when it cannot watch the line; no thread runs then.
  [[nodiscard]] int Start(TComEvents events);
  // Sets StopEvent and returns once the thread has ended (at once when called from the thread).
  void Stop();
  // The set received last.
  TComEvents LastEvents() const;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};
