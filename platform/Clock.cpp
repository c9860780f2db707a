/*
 * Supplies the steady clock used by default and keeps one process-wide pointer to an installed
 * clock. CurrentClock reads that pointer and falls back to the steady clock, while ScopedClock
 * swaps a clock in and puts the earlier one back, so nested ScopedClocks must end in reverse
 * order.
 */
#include "platform/Clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace platform {
namespace {

class SteadyClockImpl : public Clock {
 public:
  int64_t NowMs() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
  void SleepMs(int64_t ms) override {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
};

std::atomic<Clock*>& Installed() {
  static std::atomic<Clock*> installed{nullptr};
  return installed;
}

}  // namespace

LocalDate Clock::Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  // tm_year counts from 1900 and tm_mon from 0, so both are shifted to give calendar numbers.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

Clock& SteadyClock() {
  static SteadyClockImpl clock;
  return clock;
}

Clock& CurrentClock() {
  Clock* c = Installed().load();
  return c ? *c : SteadyClock();
}

ScopedClock::ScopedClock(Clock& clock) : previous_(Installed().exchange(&clock)) {}

ScopedClock::~ScopedClock() {
  Installed().store(previous_);
}

}  // namespace platform
