/*
 * Checks each refund attempt state against its name in both directions, and which states count as
 * unfinished, from one table of cases. It also checks that near misses of a real name map to no
 * state.
 */
#include <gtest/gtest.h>

#include "register/RefundAttempt.h"

using namespace refreg;

TEST(AttemptState, NamesRoundTripAndOnlyTheUnfinishedOnesAreUnfinished) {
  struct Case {
    AttemptState state;
    const char* name;
    bool unfinished;
  };
  const Case cases[] = {
      {AttemptState::Started, "started", true},
      {AttemptState::Opened, "opened", true},
      {AttemptState::Paid, "paid", true},
      {AttemptState::Closed, "closed", false},
      {AttemptState::Cancelled, "cancelled", false},
      {AttemptState::Failed, "failed", false},
      {AttemptState::InDoubt, "in doubt", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(StateName(c.state), c.name);
    EXPECT_EQ(StateFromName(c.name), c.state);
    EXPECT_EQ(IsUnfinished(c.state), c.unfinished);
  }
  // Case, underscores and a trailing space all count, so each of these spellings must give an
  // empty optional.
  for (const char* unknown : {"", "Closed", "in_doubt", "closed "}) {
    EXPECT_FALSE(StateFromName(unknown).has_value()) << unknown;
  }
}
