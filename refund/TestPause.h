#pragma once

// A test's handle on the timing of a refund: with STORNO_TEST_PAUSE set to "POINT:DIR", the run
// stops at POINT ("before-begin", "after-begin", "after-open"), says so by creating DIR/paused and
// goes on once DIR/resume exists (at most 60 s). Tests use it to force what two desks or a lost
// server would otherwise only do by chance. Without the variable it does nothing.
void TestPausePoint(const char* point);
