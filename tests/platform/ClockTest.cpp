/*
 * Checks that a virtual clock installed through a scope becomes the current clock, moves only when
 * slept on or advanced, and that the earlier clock is back once the scope ends.
 */
#include <gtest/gtest.h>

#include "platform/Clock.h"

using namespace platform;

TEST(Clock, VirtualClockMovesOnlyWhenToldAndIsRestored) {
  Clock* before = &CurrentClock();
  {
    VirtualClock clock(0);
    ScopedClock scope(clock);
    EXPECT_EQ(&CurrentClock(), &clock);
    Deadline deadline(120000);
    EXPECT_FALSE(deadline.Passed());
    // Sleeping on the virtual clock moves it: from 0, a sleep of 119999 leaves 120000 - 119999 = 1
    // ms before the deadline.
    CurrentClock().SleepMs(119999);
    EXPECT_EQ(deadline.RemainingMs(), 1);
    clock.Advance(1);
    EXPECT_TRUE(deadline.Passed());
    EXPECT_EQ(CurrentClock().NowMs(), 120000);
  }
  EXPECT_EQ(&CurrentClock(), before);
}
