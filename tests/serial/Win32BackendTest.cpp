// The Win32 serial back end on a scripted device: what it hands the driver, and how its event
// wait and transfers behave where Wine cannot show it.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "ScriptedComDevice.h"
#include "platform/win32/Win32SerialBackend.h"
#include "serial/MyCPort.h"

using namespace std::chrono_literals;
using platform::win32::Win32SerialBackend;

namespace {

class Win32BackendTest : public ::testing::Test {
 protected:
  Win32BackendTest()
      : device_(std::make_shared<ScriptedComDevice>()),
        backend_(std::make_shared<Win32SerialBackend>(device_)) {}

  // Runs WaitEvents on a thread of its own, as the monitor does.
  std::future<std::pair<int, uint16_t>> WaitAsync() {
    return std::async(std::launch::async, [b = backend_] {
      uint16_t events = 0;
      const int err = b->WaitEvents(&events);
      return std::make_pair(err, events);
    });
  }
  template <typename Future>
  static bool Ready(Future& f, std::chrono::milliseconds within) {
    return f.wait_for(within) == std::future_status::ready;
  }
  // Waits until the back end has a WaitCommEvent pending at the device.
  bool WaitPendingSoon() {
    for (int i = 0; i < 500 && !device_->WaitPending(); ++i) std::this_thread::sleep_for(1ms);
    return device_->WaitPending();
  }

  std::shared_ptr<ScriptedComDevice> device_;
  std::shared_ptr<Win32SerialBackend> backend_;
};

}  // namespace

TEST_F(Win32BackendTest, OnlyComNamesOpenAndThroughTheDeviceNamespace) {
  ASSERT_EQ(backend_->Open("COM12"), 0);
  backend_->Close();
  ASSERT_EQ(backend_->Open("com3"), 0);
  backend_->Close();
  for (const char* name : {"COM0", "COM03", "COM256", "LPT1", "..\\COM1", "\\\\.\\COM1", "COM1:"}) {
    EXPECT_EQ(backend_->Open(name), ERROR_FILE_NOT_FOUND) << name;
  }
  EXPECT_EQ(device_->Opened(), (std::vector<std::string>{"\\\\.\\COM12", "\\\\.\\COM3"}));
}

TEST_F(Win32BackendTest, LineSettingsAndTimeoutsReachTheDriverAsAsked) {
  ASSERT_EQ(backend_->Open("COM1"), 0);
  platform::SerialLineSettings s;
  s.baudRate = 115200;
  s.dataBits = 7;
  s.stopBits = 2;
  s.parity = 2;
  s.parityCheck = true;
  s.errorCharOn = true;
  s.errorChar = '?';
  s.dtrControl = 1;
  s.rtsControl = 3;
  s.xonXoffIn = true;
  s.xonLim = 100000;  // more than the field holds
  s.eventChar = '\n';
  ASSERT_EQ(backend_->SetLineSettings(s), 0);
  const DCB dcb = device_->State();
  EXPECT_EQ(dcb.DCBlength, sizeof(DCB));
  EXPECT_EQ(dcb.BaudRate, 115200u);
  EXPECT_EQ(dcb.ByteSize, 7);
  EXPECT_EQ(dcb.StopBits, TWOSTOPBITS);
  EXPECT_EQ(dcb.Parity, EVENPARITY);
  EXPECT_TRUE(dcb.fBinary && dcb.fParity && dcb.fErrorChar && dcb.fInX);
  EXPECT_FALSE(dcb.fAbortOnError || dcb.fOutX || dcb.fNull);
  EXPECT_EQ(dcb.ErrorChar, '?');
  EXPECT_EQ(dcb.fDtrControl, static_cast<DWORD>(DTR_CONTROL_ENABLE));
  EXPECT_EQ(dcb.fRtsControl, static_cast<DWORD>(RTS_CONTROL_TOGGLE));
  EXPECT_EQ(dcb.XonLim, 0xFFFF);
  EXPECT_EQ(dcb.XoffLim, 256);
  EXPECT_EQ(dcb.EvtChar, '\n');

  ASSERT_EQ(backend_->SetTimeouts(platform::SerialTimeouts{-1, 0, 0, 100, 1000}), 0);
  EXPECT_EQ(device_->Timeouts().ReadIntervalTimeout, MAXDWORD);
  ASSERT_EQ(backend_->SetTimeouts(platform::SerialTimeouts{50, 50, 50, 500, 2000}), 0);
  const COMMTIMEOUTS t = device_->Timeouts();
  EXPECT_EQ(t.ReadIntervalTimeout, 50u);
  EXPECT_EQ(t.ReadTotalTimeoutMultiplier, 50u);
  EXPECT_EQ(t.ReadTotalTimeoutConstant, 50u);
  EXPECT_EQ(t.WriteTotalTimeoutMultiplier, 500u);
  EXPECT_EQ(t.WriteTotalTimeoutConstant, 2000u);
}

TEST_F(Win32BackendTest, APendingReadEndsWithWhatTheDriverCompletedItWith) {
  ASSERT_EQ(backend_->Open("COM1"), 0);
  device_->SetPendingReads(true);
  char buffer[8] = {};
  auto read = std::async(std::launch::async, [&] {
    int32_t done = -1;
    const int err = backend_->Read(buffer, 8, &done);
    return std::make_pair(err, done);
  });
  for (int i = 0; i < 500 && !device_->ReadPending(); ++i) std::this_thread::sleep_for(1ms);
  EXPECT_FALSE(Ready(read, 50ms));  // the read waits for its completion, not for a time
  device_->Feed("abc");
  ASSERT_TRUE(device_->CompleteRead());
  ASSERT_TRUE(Ready(read, 2s));
  EXPECT_EQ(read.get(), std::make_pair(0, 3));  // a short count is a time-out, no error
  EXPECT_EQ(std::string(buffer, 3), "abc");

  // Wine ends a timed-out read with a timeout status: still a short count, no error.
  device_->SetPendingReads(false);
  device_->SetReadStatus(ERROR_TIMEOUT);
  device_->Feed("d");
  int32_t done = -1;
  EXPECT_EQ(backend_->Read(buffer, 8, &done), 0);
  EXPECT_EQ(done, 1);
  device_->SetReadStatus(ERROR_SUCCESS);
  device_->SetPendingReads(true);

  // Aborted by the closing port's purge: a failure with the system's number.
  auto aborted = std::async(std::launch::async, [&] {
    int32_t done = -1;
    return backend_->Read(buffer, 8, &done);
  });
  for (int i = 0; i < 500 && !device_->ReadPending(); ++i) std::this_thread::sleep_for(1ms);
  ASSERT_EQ(backend_->AbortPending(), 0);
  ASSERT_TRUE(Ready(aborted, 2s));
  EXPECT_EQ(aborted.get(), ERROR_OPERATION_ABORTED);
}

// With the time-outs that ask a read to return at once, it takes no more than is waiting and
// never leaves a read pending on an empty line.
TEST_F(Win32BackendTest, AReadThatReturnsAtOnceTakesOnlyWhatIsWaiting) {
  ASSERT_EQ(backend_->Open("COM1"), 0);
  ASSERT_EQ(backend_->SetTimeouts(platform::SerialTimeouts{}), 0);
  device_->SetPendingReads(true);
  char buffer[8] = {};
  int32_t done = -1;
  EXPECT_EQ(backend_->Read(buffer, 8, &done), 0);
  EXPECT_EQ(done, 0);
  EXPECT_FALSE(device_->ReadPending());
  device_->SetPendingReads(false);
  device_->Feed("abc");
  EXPECT_EQ(backend_->Read(buffer, 8, &done), 0);
  EXPECT_EQ(done, 3);
}

TEST_F(Win32BackendTest, AnEventWaitReportsTheEventsOfItsMaskOnly) {
  ASSERT_EQ(backend_->Open("COM1"), 0);
  ASSERT_EQ(backend_->StartEvents(platform::kEvRxChar | platform::kEvCts), 0);
  EXPECT_EQ(device_->CommMask(), static_cast<DWORD>(EV_RXCHAR | EV_CTS));
  auto wait = WaitAsync();
  ASSERT_TRUE(WaitPendingSoon());
  EXPECT_FALSE(Ready(wait, 50ms));
  device_->Feed("x");
  ASSERT_TRUE(device_->FireEvent(EV_RXCHAR | EV_TXEMPTY));
  ASSERT_TRUE(Ready(wait, 2s));
  EXPECT_EQ(wait.get(), std::make_pair(0, static_cast<uint16_t>(platform::kEvRxChar)));
  EXPECT_EQ(backend_->QueueWatches(), 0);
}

TEST_F(Win32BackendTest, APurgeWhileTheMonitorWaitsLeavesTheWaitInPlace) {
  ASSERT_EQ(backend_->Open("COM1"), 0);
  ASSERT_EQ(backend_->StartEvents(platform::kEvRxChar), 0);
  auto wait = WaitAsync();
  ASSERT_TRUE(WaitPendingSoon());
  device_->Feed("stale");
  ASSERT_EQ(backend_->Purge(true, true), 0);
  EXPECT_EQ(device_->Purges(), (std::vector<DWORD>{PURGE_RXCLEAR | PURGE_TXCLEAR}));
  EXPECT_FALSE(Ready(wait, 50ms));
  EXPECT_TRUE(device_->WaitPending());
  ASSERT_TRUE(device_->FireEvent(EV_RXCHAR));
  ASSERT_TRUE(Ready(wait, 2s));
  EXPECT_EQ(wait.get().second, platform::kEvRxChar);
}

// Stopping ends a pending wait at the device before the wait returns, so that nothing completes
// into its record later; a new mask re-arms the wait without being taken for a device that
// cannot wait.
TEST_F(Win32BackendTest, StoppingAndRearmingEndThePendingWaitFirst) {
  ASSERT_EQ(backend_->Open("COM1"), 0);
  ASSERT_EQ(backend_->StartEvents(platform::kEvCts), 0);
  auto wait = WaitAsync();
  ASSERT_TRUE(WaitPendingSoon());
  const int callsBefore = device_->EventWaitCalls();
  ASSERT_EQ(backend_->SetEventMask(platform::kEvRxChar | platform::kEvCts), 0);
  for (int i = 0; i < 500 && device_->EventWaitCalls() == callsBefore; ++i)
    std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(WaitPendingSoon());
  EXPECT_EQ(device_->CommMask(), static_cast<DWORD>(EV_RXCHAR | EV_CTS));
  EXPECT_FALSE(Ready(wait, 50ms));
  EXPECT_EQ(backend_->QueueWatches(), 0);

  backend_->StopEvents();
  ASSERT_TRUE(Ready(wait, 2s));
  EXPECT_EQ(wait.get().first, ECANCELED);
  EXPECT_FALSE(device_->WaitPending());
  backend_->EndEvents();
  EXPECT_EQ(device_->CommMask(), 0u);
}

// Wine completes every overlapped WaitCommEvent at once with an empty mask. The wait must not
// spin on it: it watches the queues at a slow pace and reports new received bytes once.
TEST_F(Win32BackendTest, AWaitThatCompletesEmptyAtOnceDoesNotSpin) {
  device_->SetEventWaits(ScriptedComDevice::EventWaits::kEmptyAtOnce);
  ASSERT_EQ(backend_->Open("COM1"), 0);
  ASSERT_EQ(backend_->StartEvents(platform::kEvRxChar), 0);
  auto wait = WaitAsync();
  EXPECT_FALSE(Ready(wait, 300ms));
  // A spinning wait would have asked thousands of times in 300 ms.
  EXPECT_LE(device_->EventWaitCalls(), 300 / Win32SerialBackend::kQueueWatchMs + 5);
  EXPECT_GE(backend_->QueueWatches(), 3);
  device_->Feed("ab");
  ASSERT_TRUE(Ready(wait, 2s));
  EXPECT_EQ(wait.get(), std::make_pair(0, static_cast<uint16_t>(platform::kEvRxChar)));
  // The same bytes, still unread, are not reported again.
  auto next = WaitAsync();
  EXPECT_FALSE(Ready(next, 150ms));
  backend_->StopEvents();
  ASSERT_TRUE(Ready(next, 2s));
  EXPECT_EQ(next.get().first, ECANCELED);
}

// The slow watch takes line errors from the driver to report them: the owner's next queue query
// still receives them, once.
TEST_F(Win32BackendTest, LineErrorsTheWatchSawReachTheNextQueueQuery) {
  device_->SetEventWaits(ScriptedComDevice::EventWaits::kEmptyAtOnce);
  ASSERT_EQ(backend_->Open("COM1"), 0);
  ASSERT_EQ(backend_->StartEvents(platform::kEvErr | platform::kEvBreak), 0);
  device_->RaiseLineErrors(CE_FRAME | CE_BREAK);
  auto wait = WaitAsync();
  ASSERT_TRUE(Ready(wait, 2s));
  EXPECT_EQ(wait.get().second, platform::kEvErr | platform::kEvBreak);
  int32_t count = -1;
  uint32_t errors = 0;
  ASSERT_EQ(backend_->QueueStatus(&count, &errors), 0);
  EXPECT_EQ(errors, platform::kLineFrame | platform::kLineBreak);
  ASSERT_EQ(backend_->QueueStatus(&count, &errors), 0);
  EXPECT_EQ(errors, 0u);
  backend_->StopEvents();
}

TEST_F(Win32BackendTest, BytesAlreadyWaitingWhenArmedAreReportedAtOnce) {
  ASSERT_EQ(backend_->Open("COM1"), 0);
  device_->Feed("early");
  ASSERT_EQ(backend_->StartEvents(platform::kEvRxChar), 0);
  auto wait = WaitAsync();
  ASSERT_TRUE(Ready(wait, 2s));
  EXPECT_EQ(wait.get(), std::make_pair(0, static_cast<uint16_t>(platform::kEvRxChar)));
}

TEST_F(Win32BackendTest, AFailedModemQueryReadsAsAllLinesOff) {
  ASSERT_EQ(backend_->Open("COM1"), 0);
  platform::SerialModemSignals s;
  ASSERT_EQ(backend_->ModemStatus(&s), 0);
  EXPECT_TRUE(s.cts);
  device_->FailModemStatus();
  ASSERT_EQ(backend_->ModemStatus(&s), 0);
  EXPECT_FALSE(s.cts || s.dsr || s.ring || s.rlsd);
}

// The port object over the back end: transfers, a monitor waiting at the device, and a close
// that aborts, stops the monitor and closes the device.
TEST_F(Win32BackendTest, APortOpensTransfersAndClosesWithItsMonitorRunning) {
  platform::ScopedSerialBackendFactory factory(
      [this] { return std::make_unique<Win32SerialBackend>(device_); });
  TComPort port;
  port.SetPort("COM7");
  port.SetBaudRate(br115200);
  port.SetSyncMethod(smNone);
  std::atomic<int> rxChars{0};
  port.SetOnRxChar([&](TCustomComPort&, int32_t) { ++rxChars; });
  port.OpenPort();
  ASSERT_TRUE(WaitPendingSoon());
  EXPECT_EQ(device_->State().BaudRate, 115200u);
  EXPECT_EQ(port.SendText("ping"), 4);
  EXPECT_EQ(device_->Written(), "ping");
  device_->Feed("pong");
  ASSERT_TRUE(device_->FireEvent(EV_RXCHAR));
  for (int i = 0; i < 500 && rxChars == 0; ++i) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(rxChars, 1);
  char buffer[8] = {};
  EXPECT_EQ(port.ReceiveBytes(buffer, 8), 4);
  EXPECT_EQ(std::string(buffer, 4), "pong");
  port.ClosePort();
  EXPECT_TRUE(device_->Closed());
  EXPECT_FALSE(device_->WaitPending());
  EXPECT_EQ(device_->Purges().back(), static_cast<DWORD>(PURGE_TXABORT | PURGE_RXABORT));
}
