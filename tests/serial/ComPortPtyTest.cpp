// The port object on real pseudo-terminals, the far end played by the test on the master side.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <thread>

#include "PtyPair.h"
#include "platform/Clock.h"
#include "serial/MyCPort.h"

namespace {

using namespace std::chrono_literals;

int64_t MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

// Waits (up to 5 s) until the host side has `count` bytes waiting.
bool BytesWaiting(TComPort& port, int32_t count) {
  const auto end = std::chrono::steady_clock::now() + 5s;
  while (port.InputQueueCount() < count) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

template <typename F>
EComPort Raised(F&& f) {
  try {
    f();
  } catch (const EComPort& e) {
    return e;
  }
  return EComPort(0, 0);
}

// Configured as the printer driver configures its port: no events, no flow control.
void ConfigureLikePrinter(TComPort& port, const std::string& name) {
  port.SetPort(name);
  port.SetBaudRate(TextToBaudRate("115200"));
  port.SetSyncMethod(smNone);
  port.SetEvents(TComEvents{});
  port.FlowControl().SetFlowControl(fcNone);
  port.Timeouts().SetReadInterval(50);
  port.Timeouts().SetReadTotalMultiplier(50);
  port.Timeouts().SetReadTotalConstant(50);
}

}  // namespace

TEST(ComPortPty, ReadTimeoutsOnARealLine) {
  PtyPair pty;
  TComPort port;
  port.SetPort(pty.ComName());
  port.SetEvents(TComEvents{});
  port.OpenPort();
  char b[16] = {};

  // Initial time-outs: at once, with what is waiting.
  EXPECT_EQ(port.ReceiveBytes(b, 16), 0);
  pty.Write("hey");
  ASSERT_TRUE(BytesWaiting(port, 3));
  EXPECT_EQ(port.ReceiveBytes(b, 16), 3);

  // Printer time-outs, silent line: 0 after about 100 ms.
  port.Timeouts().SetReadInterval(50);
  port.Timeouts().SetReadTotalMultiplier(50);
  port.Timeouts().SetReadTotalConstant(50);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(port.ReceiveBytes(b, 1), 0);
  EXPECT_GE(MsSince(start), 99);
  EXPECT_LT(MsSince(start), 2000);

  // Three of five bytes, then silence: the read ends 100 ms after the third byte, not at its
  // total (the journal's 100/100/100 gives 600 ms; a larger total here keeps the two apart on a
  // busy machine; the exact journal figures run on the virtual clock).
  port.Timeouts().SetReadInterval(100);
  port.Timeouts().SetReadTotalMultiplier(1000);
  port.Timeouts().SetReadTotalConstant(100);
  pty.Write("abc");
  ASSERT_TRUE(BytesWaiting(port, 3));
  start = std::chrono::steady_clock::now();
  EXPECT_EQ(port.ReceiveBytes(b, 5), 3);
  EXPECT_GE(MsSince(start), 99);
  EXPECT_LT(MsSince(start), 4000);
  EXPECT_EQ(std::string(b, 3), "abc");
}

TEST(ComPortPty, ExchangeBothWays) {
  PtyPair pty;
  TComPort port;
  ConfigureLikePrinter(port, pty.ComName());
  port.OpenPort();
  EXPECT_FALSE(port.EventThreadRunning());
  const TModemSignals s = port.QueryModemSignals();  // no modem lines: all off, no failure
  EXPECT_FALSE(s.CTS || s.DSR || s.Ring || s.RLSD);

  const std::string request(60, 'Q');
  EXPECT_EQ(port.SendText(request), 60);
  EXPECT_EQ(pty.Read(60), request);
  std::string answer(4000, '\0');
  for (size_t i = 0; i < answer.size(); ++i) answer[i] = static_cast<char>(i);
  pty.Write(answer);
  std::string got(answer.size(), '\0');
  int32_t total = 0;
  while (total < 4000) {
    const int32_t n = port.ReceiveBytes(got.data() + total, 4000 - total);
    if (n == 0) break;
    total += n;
  }
  EXPECT_EQ(got, answer);  // every byte value, in order, none lost
}

TEST(ComPortPty, LineSettingsAPseudoTerminalCannotKeepAreAccepted) {
  PtyPair pty;
  TComPort port;
  port.SetPort(pty.ComName());
  port.SetEvents(TComEvents{});
  port.SetDataBits(dbSeven);
  port.Parity().SetBits(prEven);
  port.SetBaudRate(br14400);  // no standard rate constant
  EXPECT_NO_THROW(port.OpenPort());
  port.SetBaudRate(br256000);
  port.SetStopBits(sbTwoStopBits);
  EXPECT_TRUE(port.Connected());
}

TEST(ComPortPty, NamesThatDoNotOpen) {
  PtyPair pty;
  pty.Link(9, pty.PortDirectory() + "/missing");
  const std::pair<const char*, int> cases[] = {{"COM9", ENOENT},
                                               {"COM1/../x", ENOENT},
                                               {"/dev/null", ENOENT},
                                               {"..", ENOENT},
                                               {"COM", ENOENT}};
  TComPort port;
  port.SetEvents(TComEvents{});
  for (auto [name, err] : cases) {
    port.SetPort(name);
    const EComPort e = Raised([&] { port.OpenPort(); });
    EXPECT_EQ(e.PortErrorCode, 1) << name;
    EXPECT_EQ(e.SystemErrorCode, err) << name;
    EXPECT_FALSE(port.Connected()) << name;
  }
  port.SetPort(pty.ComName());
  port.OpenPort();
  EXPECT_TRUE(port.Connected());
}

TEST(ComPortPty, OnePortObjectAtATime) {
  PtyPair pty;
  TComPort first, second;
  first.SetPort(pty.ComName());
  second.SetPort(pty.ComName());
  first.SetEvents(TComEvents{});
  second.SetEvents(TComEvents{});
  first.OpenPort();
  const EComPort e = Raised([&] { second.OpenPort(); });
  EXPECT_EQ(e.PortErrorCode, 1);
  EXPECT_EQ(e.SystemErrorCode, EBUSY);
  first.ClosePort();
  second.OpenPort();  // released on close
  EXPECT_TRUE(second.Connected());
}

TEST(ComPortPty, FarEndClosingMidReadRaisesCode3) {
  PtyPair pty;
  TComPort port;
  port.SetPort(pty.ComName());
  port.SetSyncMethod(smNone);  // a monitor runs too, as on the journal link
  port.Timeouts().SetReadInterval(0);
  port.Timeouts().SetReadTotalMultiplier(0);
  port.Timeouts().SetReadTotalConstant(0);  // would wait for ever
  port.OpenPort();
  std::thread farEnd([&] {
    std::this_thread::sleep_for(50ms);
    pty.CloseMaster();
  });
  char b[8];
  const EComPort e = Raised([&] { port.ReceiveBytes(b, 8); });
  farEnd.join();
  EXPECT_EQ(e.PortErrorCode, 3);
  EXPECT_EQ(Raised([&] { port.SendText("x"); }).PortErrorCode, 2);
  port.ClosePort();

  pty.Renew();
  port.OpenPort();
  pty.Write("ok");
  port.Timeouts().SetReadTotalConstant(2000);
  EXPECT_EQ(port.ReceiveBytes(b, 2), 2);
}

TEST(ComPortPty, MonitorReportsReceivedBytesAndEndsWithClose) {
  PtyPair pty;
  TComPort port;
  port.SetPort(pty.ComName());
  port.SetSyncMethod(smNone);
  std::promise<int32_t> seen;
  auto got = seen.get_future();
  std::atomic<bool> once{false};
  port.SetOnRxChar([&](TCustomComPort&, int32_t n) {
    if (!once.exchange(true)) seen.set_value(n);
  });
  port.OpenPort();
  EXPECT_TRUE(port.EventThreadRunning());
  pty.Write("12345");
  ASSERT_EQ(got.wait_for(10s), std::future_status::ready);
  EXPECT_GE(got.get(), 1);
  port.ClosePort();
  EXPECT_FALSE(port.EventThreadRunning());
}

TEST(ComPortPty, TimeoutsPassOnAVirtualClock) {
  PtyPair pty;
  platform::VirtualClock clock;
  platform::ScopedClock useClock(clock);
  TComPort port;
  port.SetPort(pty.ComName());
  port.SetEvents(TComEvents{});
  port.Timeouts().SetReadInterval(100);
  port.Timeouts().SetReadTotalConstant(60000);
  port.OpenPort();
  char b[4];
  const auto realStart = std::chrono::steady_clock::now();
  const int64_t start = clock.NowMs();
  EXPECT_EQ(port.ReceiveBytes(b, 4), 0);
  EXPECT_EQ(clock.NowMs() - start, 60000);
  pty.Write("ab");
  ASSERT_TRUE(BytesWaiting(port, 2));
  EXPECT_EQ(port.ReceiveBytes(b, 4), 2);
  EXPECT_LT(MsSince(realStart), 5000);
}

namespace {

// Moves one millisecond each time it is read.
class TickingClock : public platform::Clock {
 public:
  int64_t NowMs() override { return ++now_; }
  void SleepMs(int64_t ms) override { now_ += ms; }

 private:
  int64_t now_ = 0;
};

}  // namespace

TEST(ComPortPty, DroppedNullBytesDoNotOutlastTheReadTimeout) {
  PtyPair pty;
  TComPort port;
  port.SetPort(pty.ComName());
  port.SetEvents(TComEvents{});
  port.SetDiscardNull(true);
  port.Timeouts().SetReadInterval(0);
  port.Timeouts().SetReadTotalConstant(100);
  port.OpenPort();
  pty.Write(std::string(3000, '\0'));
  ASSERT_TRUE(BytesWaiting(port, 3000));

  TickingClock clock;
  platform::ScopedClock useClock(clock);
  char b[4];
  EXPECT_EQ(port.ReceiveBytes(b, 4), 0);
  EXPECT_LT(clock.NowMs(), 400);
  EXPECT_GT(port.InputQueueCount(), 0);  // the read ended at its time-out, not at the last NUL
}
