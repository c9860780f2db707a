#include "printer/FrameReads.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "platform/Clock.h"
#include "printer/TimeLimits.h"
#include "serial/MyCPort.h"

namespace printer {
namespace {

// A time-out the device refuses leaves it with the ones it had: the read is still bounded, by
// those, and the caller's limit still ends the wait. So a refusal is no reason to stop reading.
template <class Set>
void SetQuietly(Set set) {
  try {
    set();
  } catch (...) {
  }
}

}  // namespace

int64_t LineTimeMs(const TComPort& port, size_t bytes) {
  int64_t bitsPerSecond = std::strtol(BaudRateToText(port.BaudRate()).c_str(), nullptr, 10);
  if (bitsPerSecond <= 0) bitsPerSecond = port.CustomBaudRate();
  if (bitsPerSecond <= 0) return 0;
  const int64_t bits = static_cast<int64_t>(bytes) * limits::kBitsPerByte;
  return (bits * 1000 + bitsPerSecond - 1) / bitsPerSecond;
}

FrameReads::FrameReads(TComPort& port)
    : port_(port),
      multiplier_(port.Timeouts().ReadTotalMultiplier()),
      constant_(port.Timeouts().ReadTotalConstant()) {
  SetQuietly([this] { port_.Timeouts().SetReadTotalMultiplier(0); });
}

FrameReads::~FrameReads() {
  SetQuietly([this] { port_.Timeouts().SetReadTotalMultiplier(multiplier_); });
  SetQuietly([this] { port_.Timeouts().SetReadTotalConstant(constant_); });
}

std::string FrameReads::UpTo(size_t count, const platform::Deadline& limit) {
  std::string bytes(count, '\0');
  for (;;) {
    // Both totals 0 would be a read without any limit: at least 1 ms.
    const int64_t totalMs =
        std::clamp<int64_t>(limit.RemainingMs(), 1, std::numeric_limits<int32_t>::max());
    SetQuietly([&] { port_.Timeouts().SetReadTotalConstant(static_cast<int32_t>(totalMs)); });
    int32_t got = 0;
    bool failed = false;
    try {
      got = port_.ReceiveBytes(bytes.data(), static_cast<int32_t>(count));
    } catch (...) {
      failed = true;
    }
    if (got > 0) {
      bytes.resize(static_cast<size_t>(got));
      return bytes;
    }
    if (limit.Passed()) return {};
    platform::CurrentClock().SleepMs(failed ? limits::kPortErrorPauseMs
                                            : limits::kEmptyReadPauseMs);
  }
}

}  // namespace printer
