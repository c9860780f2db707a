#include <gtest/gtest.h>

#include "devsim/PacedQueue.h"

namespace devsim {
namespace {

TEST(PacedQueue, UnpacedBytesAreDueAtOnce) {
  PacedQueue q;
  q.Push("abc", 100);
  q.Push("de", 100);
  EXPECT_EQ(q.TakeDue(100), "abcde");
  EXPECT_TRUE(q.Empty());
}

TEST(PacedQueue, PacedBytesArriveOneCharacterTimeApartAcrossPushes) {
  PacedQueue q(100);  // 100 ns a byte
  q.Push("abc", 1000);
  q.Push("de", 1050);  // the line is still busy with "abc" until 1300
  EXPECT_EQ(q.TakeDue(1099), "");
  EXPECT_EQ(q.NextDueNs(), 1100);
  EXPECT_EQ(q.TakeDue(1250), "ab");
  EXPECT_EQ(q.TakeDue(1400), "cd");
  EXPECT_EQ(q.NextDueNs(), 1500);
  EXPECT_EQ(q.TakeDue(1500), "e");
  EXPECT_EQ(q.NextDueNs(), INT64_MAX);
}

TEST(PacedQueue, UngetPutsBytesBackFirstAndDueAtOnce) {
  PacedQueue q(100);
  q.Push("abcd", 0);
  std::string due = q.TakeDue(300);
  ASSERT_EQ(due, "abc");
  q.Unget("bc");  // only "a" was taken by the line
  EXPECT_EQ(q.Size(), 3u);
  EXPECT_EQ(q.TakeDue(300), "bc");
  EXPECT_EQ(q.TakeDue(400), "d");
}

TEST(PacedQueue, ByteTimeAt115200Is868Tenths) {
  EXPECT_NEAR(PacedQueue::ByteNsAtBaud(115200), 86805.6, 0.1);
}

}  // namespace
}  // namespace devsim
