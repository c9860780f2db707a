/*
 * Parks the device thread inside WorkOn on one chosen command while a test thread waits with
 * WaitReached and ends the hold with Release; all state is under one mutex, and the condition
 * variable wakes whichever thread waits.
 */
#include "devsim/PrinterWorkHold.h"

namespace devsim {

namespace {
constexpr std::chrono::milliseconds kSynEvery{60};
}

void PrinterWorkHold::Hold(uint8_t cmd) {
  std::lock_guard lock(mutex_);
  cmd_ = cmd;
  holding_ = true;
  reached_ = false;
}

bool PrinterWorkHold::WaitReached(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [this] { return reached_; });
}

void PrinterWorkHold::Release() {
  std::lock_guard lock(mutex_);
  holding_ = false;
  changed_.notify_all();
}

void PrinterWorkHold::WorkOn(uint8_t cmd, SimLine& line) {
  std::unique_lock lock(mutex_);
  // Only the first run after Hold stops; once reached_ is set, later runs pass until the next
  // Hold.
  if (!holding_ || cmd != cmd_ || reached_) return;
  reached_ = true;
  changed_.notify_all();
  while (!changed_.wait_for(lock, kSynEvery, [this] { return !holding_; })) line.Send("\x16");
}

}  // namespace devsim
