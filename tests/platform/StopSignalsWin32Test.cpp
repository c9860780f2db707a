// What stops the service on Windows, sent the way Windows sends it: the console's events (Wine
// sends Ctrl+C only) and the end of the session's messages to the hidden window (Wine sends none
// when no one logs off). Ctrl+C itself is tested end to end: storno.exe serve under Wine.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>

#include "platform/StopSignals.h"
#include "platform/win32/StopSignalsWin32.h"

namespace {

using namespace std::chrono_literals;

// A close, log-off or shutdown must not be answered while what was stopped still runs: the
// system ends the process once it is. `event` runs on a thread of its own, as the system runs it.
void ExpectHeldUntilTheEnd(const std::function<BOOL()>& event) {
  std::atomic<int> stops{0};
  std::optional<platform::TStopSignals> signals;
  signals.emplace([&stops] { ++stops; });
  auto answered = std::async(std::launch::async, event);
  EXPECT_EQ(answered.wait_for(300ms), std::future_status::timeout);
  EXPECT_EQ(stops.load(), 1);
  signals.reset();
  ASSERT_EQ(answered.wait_for(30s), std::future_status::ready);
  EXPECT_TRUE(answered.get());
  EXPECT_EQ(stops.load(), 1);
}

}  // namespace

TEST(StopSignalsWin32, TheConsoleEventsStopOnceAndTheClosingOnesWaitForTheEnd) {
  EXPECT_FALSE(platform::OnConsoleControl(CTRL_C_EVENT));  // nothing to stop: the system's way
  std::atomic<int> stops{0};
  {
    platform::TStopSignals signals([&stops] { ++stops; });
    EXPECT_TRUE(platform::OnConsoleControl(CTRL_C_EVENT));
    EXPECT_TRUE(platform::OnConsoleControl(CTRL_BREAK_EVENT));
  }
  EXPECT_EQ(stops.load(), 1);
  for (DWORD event : {CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT}) {
    SCOPED_TRACE(event);
    ExpectHeldUntilTheEnd([event] { return platform::OnConsoleControl(event); });
  }
}

TEST(StopSignalsWin32, TheSessionsEndReachesTheHiddenWindow) {
  std::atomic<int> stops{0};
  {
    platform::TStopSignals signals([&stops] { ++stops; });
    const HWND window = ::FindWindowW(platform::kEndSessionWindowClass, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(::SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
    ::SendMessageW(window, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);  // the end was called off
    EXPECT_EQ(stops.load(), 0);
  }
  ExpectHeldUntilTheEnd([] {
    const HWND window = ::FindWindowW(platform::kEndSessionWindowClass, nullptr);
    if (!window) return FALSE;
    ::SendMessageW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    return TRUE;
  });
  EXPECT_EQ(::FindWindowW(platform::kEndSessionWindowClass, nullptr), nullptr);
}
