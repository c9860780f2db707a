// Reads, writes and queries of the port object under the time-out rule, on a virtual clock.
#include <thread>

#include "MemoryPortFixture.h"

using platform::MemoryOp;

namespace {

void SetReadTimeouts(TComPort& port, int32_t interval, int32_t multiplier, int32_t constant) {
  port.Timeouts().SetReadInterval(interval);
  port.Timeouts().SetReadTotalMultiplier(multiplier);
  port.Timeouts().SetReadTotalConstant(constant);
}

}  // namespace

TEST_F(MemoryPortTest, InitialTimeoutsReturnAtOnceWithWhatIsWaiting) {
  port_.OpenPort();
  char b[8] = {};
  const int64_t start = clock_.NowMs();
  EXPECT_EQ(port_.ReceiveBytes(b, 8), 0);
  line_->Feed("abc");
  EXPECT_EQ(port_.ReceiveBytes(b, 8), 3);
  EXPECT_EQ(std::string(b, 3), "abc");
  EXPECT_EQ(clock_.NowMs(), start);
}

TEST_F(MemoryPortTest, ReadTimeoutsOfBothDrivers) {
  port_.OpenPort();
  char b[8] = {};
  // Printer: a one-byte read on a silent line gives up after 100 ms, without an exception.
  SetReadTimeouts(port_, 50, 50, 50);
  int64_t start = clock_.NowMs();
  EXPECT_EQ(port_.ReceiveBytes(b, 1), 0);
  EXPECT_EQ(clock_.NowMs() - start, 100);

  // Journal: three of five bytes arrive, the line falls silent: 3, 100 ms after the third.
  SetReadTimeouts(port_, 100, 100, 100);
  start = clock_.NowMs();
  line_->FeedAfter(10, "ab");
  line_->FeedAfter(40, "c");
  EXPECT_EQ(port_.ReceiveBytes(b, 5), 3);
  EXPECT_EQ(clock_.NowMs() - start, 140);
  EXPECT_EQ(std::string(b, 3), "abc");

  // All zero: waits until every byte is there.
  SetReadTimeouts(port_, 0, 0, 0);
  start = clock_.NowMs();
  line_->FeedAfter(5000, "xy");
  line_->FeedAfter(9000, "z");
  EXPECT_EQ(port_.ReceiveBytes(b, 3), 3);
  EXPECT_EQ(clock_.NowMs() - start, 9000);
}

TEST_F(MemoryPortTest, WriteEndsShortAtItsTotalTimeout) {
  port_.OpenPort();
  line_->SetWriteCapacity(3);
  const int64_t start = clock_.NowMs();
  EXPECT_EQ(port_.SendText("0123456789"), 3);  // 100 * 10 + 1000 ms
  EXPECT_EQ(clock_.NowMs() - start, 2000);
  EXPECT_EQ(line_->TakeWritten(), "012");
  line_->SetFailure(MemoryOp::kWrite, EIO);
  EXPECT_EQ(port_.SendText(""), 0);  // starts no write at all
}

TEST_F(MemoryPortTest, FarEndGoneMidReadRaisesCode3AndThePortCanBeReopened) {
  port_.OpenPort();
  SetReadTimeouts(port_, 0, 0, 0);  // would wait for ever
  line_->FeedAfter(10, "ab");
  std::thread farEnd([&] { line_->Hangup(); });
  char b[8];
  const EComPort e = Raised([&] { port_.ReceiveBytes(b, 8); });
  farEnd.join();
  EXPECT_EQ(e.PortErrorCode, 3);
  EXPECT_EQ(e.SystemErrorCode, EIO);
  EXPECT_STREQ(e.what(),
               ("ReadFile function failed (win error code: " + std::to_string(EIO) + ")").c_str());
  EXPECT_TRUE(port_.Connected());
  EXPECT_EQ(Raised([&] { port_.SendText("x"); }).PortErrorCode, 2);
  port_.ClosePort();
  line_->Reconnect();
  port_.OpenPort();
  line_->Feed("ok");
  EXPECT_EQ(port_.ReceiveBytes(b, 2), 2);
}

TEST_F(MemoryPortTest, QueueQueriesAndPurge) {
  port_.OpenPort();
  line_->Feed("12345");
  EXPECT_EQ(port_.InputQueueCount(), 5);
  port_.PurgeQueues(true, true);
  EXPECT_EQ(port_.InputQueueCount(), 0);

  // A parity error is reported only while the parity check is on.
  line_->RaiseLineErrors(platform::kLineParity | platform::kLineFrame);
  EXPECT_EQ(port_.QueryLineErrors(), (TComErrors{ceFrame}));
  port_.Parity().SetCheck(true);
  line_->RaiseLineErrors(platform::kLineParity);
  EXPECT_EQ(port_.QueryLineErrors(), (TComErrors{ceRxParity}));
  EXPECT_TRUE(port_.QueryLineErrors().Empty());  // consumed by the previous query

  // The queue query that ends every read raises code 10; the bytes of that read are lost.
  line_->Feed("x");
  line_->SetFailure(MemoryOp::kQueueStatus, EIO);
  char b[4];
  EXPECT_EQ(Raised([&] { port_.ReceiveBytes(b, 4); }).PortErrorCode, 10);
  line_->SetFailure(MemoryOp::kPurge, EIO);
  EXPECT_EQ(Raised([&] { port_.PurgeQueues(true, false); }).PortErrorCode, 5);
}
