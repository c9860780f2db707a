/*
 * Turns the five serial time-outs into deadlines for one read or write, and picks the factory that
 * makes new back ends. A back end builds a SerialReadRule or SerialWriteRule at the start of a
 * transfer from the count and the clock. It reports arrivals through BytesArrived and asks WaitMs
 * how long to wait next. The installed factory is a process-wide static guarded by one mutex.
 * ScopedSerialBackendFactory swaps it in and restores the previous one on destruction, and
 * MakeSerialBackend falls back to the system back end while none is set.
 */
#include "platform/SerialBackend.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <utility>

namespace platform {
namespace {

// The time-outs are unsigned on the wire of the device driver: -1 is the largest value.
uint64_t Unsigned(int32_t v) {
  // Going through uint32_t keeps only 32 bits, so -1 becomes 4294967295 rather than a 64-bit
  // all-ones value.
  return static_cast<uint32_t>(v);
}

int64_t TotalEnd(int64_t startMs, uint64_t multiplier, int32_t count, uint64_t constant) {
  // A negative count counts as zero bytes, leaving only the constant.
  const uint64_t n = count > 0 ? static_cast<uint64_t>(count) : 0;
  // multiplier * n fits: both are below 2^32.
  uint64_t span = multiplier * n + constant;
  // Capping the span at a quarter of the int64_t range keeps startMs plus span from overflowing
  // for ordinary clock values. For example, multiplier 100, count 10 and constant 1000 end 2000 ms
  // after the start.
  const uint64_t cap = static_cast<uint64_t>(std::numeric_limits<int64_t>::max() / 4);
  return startMs + static_cast<int64_t>(std::min(span, cap));
}

std::mutex& FactoryMutex() {
  static std::mutex m;
  return m;
}

SerialBackendFactory& InstalledFactory() {
  static SerialBackendFactory factory;
  return factory;
}

}  // namespace

SerialReadRule::SerialReadRule(const SerialTimeouts& t, int32_t count, int64_t startMs) {
  const uint64_t multiplier = Unsigned(t.readTotalMultiplier);
  const uint64_t constant = Unsigned(t.readTotalConstant);
  returnAtOnce_ = t.readInterval == -1 && multiplier == 0 && constant == 0;
  hasTotal_ = multiplier != 0 || constant != 0;
  if (hasTotal_) totalEnd_ = TotalEnd(startMs, multiplier, count, constant);
  // The interval applies only when it is positive, so -1 and 0 both mean no interval limit.
  interval_ = t.readInterval > 0 ? t.readInterval : -1;
}

void SerialReadRule::BytesArrived(int64_t nowMs) {
  lastByteMs_ = nowMs;
}

int64_t SerialReadRule::WaitMs(int64_t nowMs) const {
  if (returnAtOnce_) return 0;
  int64_t wait = -1;
  if (hasTotal_) {
    wait = totalEnd_ - nowMs;
    if (wait <= 0) return 0;
  }
  // The interval clock starts only after the first byte, since lastByteMs_ stays -1 until
  // BytesArrived.
  if (interval_ > 0 && lastByteMs_ >= 0) {
    const int64_t left = lastByteMs_ + interval_ - nowMs;
    if (left <= 0) return 0;
    // The nearer limit wins: 500 ms left on the total and 30 ms on the interval wait 30 ms.
    wait = wait < 0 ? left : std::min(wait, left);
  }
  // Still -1 when neither limit applies, so a 0/0/0 read waits until all bytes arrive.
  return wait;
}

SerialWriteRule::SerialWriteRule(const SerialTimeouts& t, int32_t count, int64_t startMs) {
  const uint64_t multiplier = Unsigned(t.writeTotalMultiplier);
  const uint64_t constant = Unsigned(t.writeTotalConstant);
  hasTotal_ = multiplier != 0 || constant != 0;
  if (hasTotal_) totalEnd_ = TotalEnd(startMs, multiplier, count, constant);
}

int64_t SerialWriteRule::WaitMs(int64_t nowMs) const {
  if (!hasTotal_) return -1;
  const int64_t wait = totalEnd_ - nowMs;
  return wait > 0 ? wait : 0;
}

std::unique_ptr<SerialBackend> MakeSerialBackend() {
  SerialBackendFactory factory;
  {
    std::lock_guard<std::mutex> lock(FactoryMutex());
    // The factory is copied under the lock and called outside it, so the call does not hold
    // FactoryMutex.
    factory = InstalledFactory();
  }
  return factory ? factory() : MakeSystemSerialBackend();
}

ScopedSerialBackendFactory::ScopedSerialBackendFactory(SerialBackendFactory factory) {
  std::lock_guard<std::mutex> lock(FactoryMutex());
  // The replaced factory is kept, so nested scopes restore in reverse order.
  previous_ = std::exchange(InstalledFactory(), std::move(factory));
}

ScopedSerialBackendFactory::~ScopedSerialBackendFactory() {
  std::lock_guard<std::mutex> lock(FactoryMutex());
  InstalledFactory() = std::move(previous_);
}

}  // namespace platform
