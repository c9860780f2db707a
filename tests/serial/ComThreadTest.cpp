// The event monitor of the port object, against an in-memory line on the steady clock.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "serial/MyCPort.h"
#include "support/MemorySerialBackend.h"

namespace {

using namespace std::chrono_literals;

// The port with its dispatch reachable, to check the fixed order.
class DispatchingPort : public TComPort {
 public:
  using TCustomComPort::DispatchEvents;
};

// Plays the application's main thread: work handed to it waits in a queue until Run.
class MainThreadQueue {
 public:
  TMainThreadDispatch Hook() {
    return [this](std::function<void()> work) {
      std::lock_guard<std::mutex> lock(m_);
      queue_.push_back(std::move(work));
      cv_.notify_all();
    };
  }
  // Runs queued work until `done` holds (or 10 s pass, which would be a failure).
  template <typename Pred>
  bool RunUntil(Pred done) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
      std::unique_lock<std::mutex> lock(m_);
      if (!cv_.wait_until(lock, end, [&] { return !queue_.empty(); })) return false;
      auto work = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      work();
    }
    return true;
  }
  size_t Pending() {
    std::lock_guard<std::mutex> lock(m_);
    return queue_.size();
  }
  void RunAll() {
    std::deque<std::function<void()>> q;
    {
      std::lock_guard<std::mutex> lock(m_);
      q.swap(queue_);
    }
    for (auto& w : q) w();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
};

// A device whose event wait cannot be armed (as when the system has no descriptor left for it).
class NoEventWaitBackend : public platform::MemorySerialBackend {
 public:
  using MemorySerialBackend::MemorySerialBackend;
  int StartEvents(uint16_t) override { return EMFILE; }
};

// What the callbacks of a port saw, one word each, for the test thread to wait on.
class Heard {
 public:
  void Add(std::string what) {
    std::lock_guard<std::mutex> lock(m_);
    items_.push_back(std::move(what));
    cv_.notify_all();
  }
  // Waits (up to 10 s) until n items were heard; returns them.
  std::vector<std::string> WaitFor(size_t n) {
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait_for(lock, 10s, [&] { return items_.size() >= n; });
    return items_;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::string> items_;
};

class ComThreadTest : public ::testing::Test {
 protected:
  ComThreadTest() : line_(ports_.Line("COM1")) {}

  platform::ScopedMemorySerialPorts ports_;
  std::shared_ptr<platform::MemorySerialLine> line_;
};

}  // namespace

TEST_F(ComThreadTest, MonitorRunsFromOpenToCloseOnlyWithEvents) {
  TComPort port;
  port.SetSyncMethod(smNone);
  port.OpenPort();
  EXPECT_TRUE(port.EventThreadRunning());
  port.ClosePort();
  EXPECT_FALSE(port.EventThreadRunning());

  port.SetEvents(TComEvents{});
  port.OpenPort();
  EXPECT_FALSE(port.EventThreadRunning());
  port.SetEvents(TComEvents::All());  // takes effect at the next opening only
  EXPECT_FALSE(port.EventThreadRunning());
}

TEST_F(ComThreadTest, ReceivedBytesAreCountedOnTheMonitorThreadAndLeftInTheQueue) {
  TComPort port;
  port.SetSyncMethod(smNone);
  std::promise<std::pair<int32_t, std::thread::id>> seen;
  auto got = seen.get_future();
  std::atomic<bool> once{false};
  port.SetOnRxChar([&](TCustomComPort&, int32_t n) {
    if (!once.exchange(true)) seen.set_value({n, std::this_thread::get_id()});
  });
  port.OpenPort();
  line_->Feed("abc");
  ASSERT_EQ(got.wait_for(10s), std::future_status::ready);
  const auto [count, thread] = got.get();
  EXPECT_EQ(count, 3);
  EXPECT_NE(thread, std::this_thread::get_id());
  EXPECT_EQ(port.InputQueueCount(), 3);
  char b[3];
  EXPECT_EQ(port.ReceiveBytes(b, 3), 3);
}

TEST_F(ComThreadTest, DispatchFollowsTheFixedOrder) {
  std::vector<std::string> calls;  // outlives the port, whose closing still reports signals
  DispatchingPort port;
  port.SetEvents(TComEvents{});
  auto note = [&](const char* what) {
    return [&calls, what](TCustomComPort&) { calls.push_back(what); };
  };
  auto signal = [&](const char* what) {
    return [&calls, what](TCustomComPort&, bool) { calls.push_back(what); };
  };
  port.SetOnError([&](TCustomComPort&, TComErrors) { calls.push_back("error"); });
  port.SetOnRxChar([&](TCustomComPort&, int32_t) { calls.push_back("rx"); });
  port.SetOnTxEmpty(note("txempty"));
  port.SetOnBreak(note("break"));
  port.SetOnRing(note("ring"));
  port.SetOnRxFlag(note("rxflag"));
  port.SetOnRx80Full(note("rx80"));
  port.OpenPort();
  port.SetOnCTSChange(signal("cts"));
  port.SetOnDSRChange(signal("dsr"));
  port.SetOnRLSDChange(signal("rlsd"));
  line_->Feed("x");
  line_->RaiseLineErrors(platform::kLineFrame);
  port.DispatchEvents(TComEvents::All());
  const std::vector<std::string> expected = {"error", "rx",  "txempty", "break", "ring",
                                             "cts",   "dsr", "rxflag",  "rlsd",  "rx80"};
  EXPECT_EQ(calls, expected);

  // Without line errors or waiting bytes those two stay silent.
  calls.clear();
  port.PurgeQueues(true, true);
  port.DispatchEvents(TComEvents{evError, evRxChar, evRing});
  EXPECT_EQ(calls, std::vector<std::string>{"ring"});
}

TEST_F(ComThreadTest, ThreadSyncRunsTheDispatchOnTheMainThread) {
  MainThreadQueue mainThread;
  TComPort port;
  port.SetMainThreadDispatch(mainThread.Hook());
  std::thread::id where;
  int32_t count = 0;
  port.SetOnRxChar([&](TCustomComPort&, int32_t n) {
    where = std::this_thread::get_id();
    count = n;
  });
  port.OpenPort();
  line_->Feed("ab");
  ASSERT_TRUE(mainThread.RunUntil([&] { return count != 0; }));
  EXPECT_EQ(where, std::this_thread::get_id());
  EXPECT_EQ(count, 2);

  // Closing on the main thread while the monitor waits for it must not stall; work still queued
  // then does nothing.
  count = 0;
  line_->Feed("c");
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (mainThread.Pending() == 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(1ms);
  ASSERT_EQ(mainThread.Pending(), 1u);
  port.ClosePort();
  EXPECT_FALSE(port.EventThreadRunning());
  mainThread.RunAll();
  EXPECT_EQ(count, 0);
}

TEST_F(ComThreadTest, WindowSyncActsOnlyWhileConnected) {
  MainThreadQueue mainThread;
  TComPort port;
  port.SetSyncMethod(smWindowSync);
  port.SetMainThreadDispatch(mainThread.Hook());
  std::atomic<int> rx{0};
  port.SetOnRxChar([&](TCustomComPort&, int32_t) { ++rx; });
  port.OpenPort();
  line_->Feed("a");
  ASSERT_TRUE(mainThread.RunUntil([&] { return rx != 0; }));
  port.ClosePort();
  mainThread.RunAll();
  EXPECT_EQ(rx, 1);
}

TEST_F(ComThreadTest, FailureInTheDispatchEndsTheMonitorSilently) {
  TComPort port;
  port.SetSyncMethod(smNone);
  std::promise<void> raised;
  auto raisedFuture = raised.get_future();
  port.SetOnRxChar([&](TCustomComPort&, int32_t) {
    raised.set_value();
    throw std::runtime_error("callback failed");
  });
  port.OpenPort();
  line_->Feed("a");
  ASSERT_EQ(raisedFuture.wait_for(10s), std::future_status::ready);
  line_->Feed("b");  // nobody listens any more; the owner still reads
  char b[4];
  EXPECT_EQ(port.ReceiveBytes(b, 4), 2);
  EXPECT_NO_THROW(port.ClosePort());
}

TEST_F(ComThreadTest, ClosingFromInsideAMonitorCallback) {
  TComPort port;
  port.SetSyncMethod(smNone);
  std::promise<void> closed;
  auto closedFuture = closed.get_future();
  std::atomic<bool> once{false};
  port.SetOnRxChar([&](TCustomComPort& p, int32_t) {
    if (once.exchange(true)) return;
    p.ClosePort();
    closed.set_value();
  });
  port.OpenPort();
  line_->Feed("a");
  ASSERT_EQ(closedFuture.wait_for(10s), std::future_status::ready);
  EXPECT_FALSE(port.Connected());
  port.OpenPort();  // and it opens again
  EXPECT_TRUE(port.Connected());
}

TEST_F(ComThreadTest, ClosingFromACallbackEndsTheDispatchOfThatSet) {
  MainThreadQueue mainThread;
  TComPort port;
  port.SetMainThreadDispatch(mainThread.Hook());
  std::atomic<int> breaks{0};
  port.SetOnError([](TCustomComPort& p, TComErrors) { p.ClosePort(); });
  port.SetOnBreak([&](TCustomComPort&) { ++breaks; });
  port.OpenPort();
  line_->RaiseLineErrors(platform::kLineBreak);  // one set: evError, then evBreak
  ASSERT_TRUE(mainThread.RunUntil([&] { return !port.Connected(); }));
  mainThread.RunAll();
  EXPECT_EQ(breaks, 0);  // no callback of a port already closed
}

TEST_F(ComThreadTest, FailingMainThreadHookEndsTheMonitorSilently) {
  TComPort port;
  std::promise<void> tried;
  auto triedFuture = tried.get_future();
  std::atomic<bool> once{false};
  port.SetMainThreadDispatch([&](std::function<void()>) {
    if (!once.exchange(true)) tried.set_value();
    throw std::runtime_error("no main thread");
  });
  port.SetOnRxChar([](TCustomComPort&, int32_t) {});  // somebody listens: the monitor wakes
  port.OpenPort();
  line_->Feed("ab");
  ASSERT_EQ(triedFuture.wait_for(10s), std::future_status::ready);
  char b[4];
  EXPECT_EQ(port.ReceiveBytes(b, 4), 2);  // the port stays open, the bytes are the owner's
  EXPECT_NO_THROW(port.ClosePort());
  EXPECT_FALSE(port.EventThreadRunning());
}

TEST_F(ComThreadTest, MonitorThatCannotWatchTheLineFailsTheOpening) {
  platform::ScopedSerialBackendFactory noEventWait([this] {
    return std::make_unique<NoEventWaitBackend>(
        [this](const std::string& name) { return ports_.Line(name); });
  });
  TComPort port;
  port.SetSyncMethod(smNone);
  bool announced = false;
  port.SetOnAfterOpen([&](TCustomComPort&) { announced = true; });
  int32_t code = 0, systemError = 0;
  try {
    port.OpenPort();
  } catch (const EComPort& e) {
    code = e.PortErrorCode;
    systemError = e.SystemErrorCode;
  }
  EXPECT_EQ(code, 1);
  EXPECT_EQ(systemError, EMFILE);
  EXPECT_FALSE(port.Connected());
  EXPECT_FALSE(port.EventThreadRunning());
  EXPECT_FALSE(line_->IsOpen());
  EXPECT_FALSE(announced);

  port.SetEvents(TComEvents{});  // without a monitor the same device opens
  port.OpenPort();
  EXPECT_TRUE(port.Connected());
  EXPECT_TRUE(announced);
}

// The journal link's case: all events, no callbacks. The monitor runs but sleeps through received
// bytes and line errors; an OnRxChar assigned while open hears of the bytes that waited and of
// later ones; once it is cleared the monitor sleeps through received bytes again.
TEST_F(ComThreadTest, MonitorWakesOnlyForEventsWithACallback) {
  TComPort port;
  port.SetSyncMethod(smNone);
  port.OpenPort();
  ASSERT_TRUE(port.EventThreadRunning());
  line_->Feed("abc");
  line_->RaiseLineErrors(platform::kLineFrame);
  line_->Feed("d");
  EXPECT_EQ(line_->ArmedEvents(), 0);

  Heard heard;
  port.SetOnRxChar([&](TCustomComPort&, int32_t n) { heard.Add("rx " + std::to_string(n)); });
  EXPECT_EQ(heard.WaitFor(1), std::vector<std::string>{"rx 4"});
  EXPECT_EQ(line_->EventWakeups(), 1);  // the bytes that waited, and nothing before them
  line_->Feed("ef");
  EXPECT_EQ(heard.WaitFor(2), (std::vector<std::string>{"rx 4", "rx 6"}));

  port.SetOnRxChar(nullptr);
  line_->Feed("g");
  // A line error, now listened to, is the next thing the monitor wakes for.
  port.SetOnError([&](TCustomComPort&, TComErrors) { heard.Add("error"); });
  line_->RaiseLineErrors(platform::kLineOverrun);
  EXPECT_EQ(heard.WaitFor(3), (std::vector<std::string>{"rx 4", "rx 6", "error"}));
  EXPECT_EQ(line_->EventWakeups(), 3);
  EXPECT_EQ(port.InputQueueCount(), 7);  // the monitor never read
}

// Callbacks choose among the events of the opening's set; they add none, and a set written while
// open still waits for the next opening.
TEST_F(ComThreadTest, TheOpeningsEventsBoundWhatCallbacksArm) {
  TComPort port;
  port.SetSyncMethod(smNone);
  port.SetEvents(TComEvents{evError, evTxEmpty});
  port.SetOnTxEmpty([](TCustomComPort&) {});
  port.OpenPort();
  EXPECT_EQ(line_->ArmedEvents(), platform::kEvTxEmpty);
  port.SetOnRxChar([](TCustomComPort&, int32_t) {});
  port.SetOnError([](TCustomComPort&, TComErrors) {});
  EXPECT_EQ(line_->ArmedEvents(), platform::kEvTxEmpty | platform::kEvErr);
  port.SetEvents(TComEvents::All());
  port.SetOnTxEmpty(nullptr);
  port.SetOnRing([](TCustomComPort&) {});
  EXPECT_EQ(line_->ArmedEvents(), platform::kEvErr);

  port.ClosePort();
  port.OpenPort();
  EXPECT_EQ(line_->ArmedEvents(), platform::kEvRxChar | platform::kEvErr | platform::kEvRing);
}
