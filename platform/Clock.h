#pragma once

#include <atomic>
#include <cstdint>

namespace platform {

// A calendar day of the till's local time.
struct LocalDate {
  int Year = 0;
  int Month = 0;  // 1..12
  int Day = 0;    // 1..31
};

// All waiting and time measurement of the drivers goes through this interface, so that tests can
// run 40 s, 60 s or 120 s protocol limits on a virtual clock in microseconds of real time.
class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds on a monotonic scale; only differences mean anything.
  virtual int64_t NowMs() = 0;
  virtual void SleepMs(int64_t ms) = 0;
  // Today by the till's local calendar. The refund rules that run by the date read it here, so
  // that a test can set the day.
  virtual LocalDate Today();
};

// The clock in force: the steady clock unless a test installed another.
Clock& CurrentClock();

// The steady (monotonic) clock of the machine.
Clock& SteadyClock();

// A clock that moves only when told to: SleepMs and Advance move it at once.
class VirtualClock : public Clock {
 public:
  explicit VirtualClock(int64_t startMs = 1000000) : now_(startMs) {}
  int64_t NowMs() override { return now_.load(); }
  void SleepMs(int64_t ms) override { Advance(ms); }
  void Advance(int64_t ms) {
    if (ms > 0) now_ += ms;
  }

 private:
  std::atomic<int64_t> now_;
};

// Installs a clock for the lifetime of this object (tests), restoring the previous one after.
class ScopedClock {
 public:
  explicit ScopedClock(Clock& clock);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  Clock* previous_;
};

// A point in time after which waiting is over, measured on the clock in force.
class Deadline {
 public:
  explicit Deadline(int64_t fromNowMs) : end_(CurrentClock().NowMs() + fromNowMs) {}
  bool Passed() const { return CurrentClock().NowMs() >= end_; }
  int64_t RemainingMs() const {
    int64_t left = end_ - CurrentClock().NowMs();
    return left > 0 ? left : 0;
  }

 private:
  int64_t end_;
};

}  // namespace platform
