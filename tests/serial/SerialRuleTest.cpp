/*
 * Table-driven checks of the read rule's remaining wait under each timeout combination, and of the
 * write rule's total, which is multiplier times count plus constant.
 */
#include <gtest/gtest.h>

#include "platform/SerialBackend.h"

using platform::SerialReadRule;
using platform::SerialTimeouts;
using platform::SerialWriteRule;

namespace {

SerialTimeouts Read(int32_t interval, int32_t multiplier, int32_t constant) {
  SerialTimeouts t;
  t.readInterval = interval;
  t.readTotalMultiplier = multiplier;
  t.readTotalConstant = constant;
  return t;
}

struct ReadCase {
  const char* what;
  SerialTimeouts timeouts;
  int32_t count;
  int64_t lastByteAt;  // -1: no byte yet
  int64_t now;
  int64_t wait;  // expected WaitMs; 0 over, -1 without limit
};

}  // namespace

// In the journal cases the total is 100 × 5 + 100 = 600 ms. After a byte at 200, the interval
// leaves 100 − (250 − 200) = 50 at 250. At 560 the total's 40 beats the interval's 90.
TEST(SerialReadRule, WaitFollowsTotalIntervalAndSpecialSettings) {
  const ReadCase cases[] = {
      {"initial settings return at once", Read(-1, 0, 0), 10, -1, 0, 0},
      {"all zero waits without limit", Read(0, 0, 0), 10, -1, 5000, -1},
      {"printer, silent line: 100 ms total", Read(50, 50, 50), 1, -1, 0, 100},
      {"printer, total over", Read(50, 50, 50), 1, -1, 100, 0},
      {"journal, five bytes: 600 ms total", Read(100, 100, 100), 5, -1, 0, 600},
      {"journal, interval after last byte", Read(100, 100, 100), 5, 200, 250, 50},
      {"journal, interval over", Read(100, 100, 100), 5, 200, 300, 0},
      {"total nearer than interval", Read(100, 100, 100), 5, 550, 560, 40},
      {"interval alone, no byte yet", Read(100, 0, 0), 5, -1, 10000, -1},
      {"interval alone after a byte", Read(100, 0, 0), 5, 10000, 10030, 70},
      {"interval -1 with a total is no interval", Read(-1, 0, 300), 5, 10, 200, 100},
      {"all-bits-set multiplier does not overflow", Read(0, -1, -1), 0x7FFFFFFF, -1, 0,
       -2 /* checked below */},
  };
  for (const ReadCase& c : cases) {
    // Each rule starts at 0 ms, so totals count from there; an arrival is reported only when the
    // case has a byte.
    SerialReadRule rule(c.timeouts, c.count, 0);
    if (c.lastByteAt >= 0) rule.BytesArrived(c.lastByteAt);
    // -2 marks the overflow case, whose huge product is only checked to exceed 2^40 rather than
    // matched exactly.
    if (c.wait == -2) {
      EXPECT_GT(rule.WaitMs(c.now), int64_t{1} << 40) << c.what;
    } else {
      EXPECT_EQ(rule.WaitMs(c.now), c.wait) << c.what;
    }
  }
}

TEST(SerialWriteRule, TotalIsMultiplierTimesCountPlusConstant) {
  SerialTimeouts t;  // 100 / 1000: a write of n bytes gives up after 100 * n + 1000 ms
  EXPECT_EQ(SerialWriteRule(t, 7, 0).WaitMs(0), 1700);
  EXPECT_EQ(SerialWriteRule(t, 7, 0).WaitMs(1700), 0);
  t.writeTotalMultiplier = 0;
  t.writeTotalConstant = 0;
  // With both write fields zero the write has no limit, reported as -1 however late it is asked.
  EXPECT_EQ(SerialWriteRule(t, 7, 0).WaitMs(99999), -1);
}
