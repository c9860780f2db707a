#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/Clock.h"

// Real time, except that pauses of `thresholdMs` or more pass at once: the protocols' fixed
// pauses (the journal's second between its two requests, retry back-offs) cost nothing, while
// the short polling sleeps that wait for the simulated device stay real.
class SkippingClock : public platform::Clock {
 public:
  explicit SkippingClock(int64_t thresholdMs = 100) : threshold_(thresholdMs) {}
  int64_t NowMs() override { return platform::SteadyClock().NowMs() + skipped_.load(); }
  void SleepMs(int64_t ms) override {
    if (ms >= threshold_) {
      skipped_ += ms;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } else if (ms > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
  }

 private:
  int64_t threshold_;
  std::atomic<int64_t> skipped_{0};
};
