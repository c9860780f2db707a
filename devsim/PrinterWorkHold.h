#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "devsim/SimSide.h"

namespace devsim {

// Keeps the printer at work on one command for as long as a test wants, the way a slow printer
// works: 0x16 on the line every 60 ms until it answers. The host sees a busy printer, not a
// silent one, so no time-out of its own ends the wait however long the test takes meanwhile.
class PrinterWorkHold {
 public:
  // The next run of `cmd` is held once it has run, before its answer goes out.
  void Hold(uint8_t cmd);
  // Whether the held command has been reached within `limit`.
  bool WaitReached(std::chrono::milliseconds limit);
  // The held command answers; later runs are not held.
  void Release();

  // Called on the device's thread after `cmd` ran.
  void WorkOn(uint8_t cmd, SimLine& line);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  uint8_t cmd_ = 0;
  bool holding_ = false, reached_ = false;
};

}  // namespace devsim
