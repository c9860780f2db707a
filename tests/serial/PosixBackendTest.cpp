// The POSIX back end itself on a pseudo-terminal: opening and closing one object, and its event
// wait.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <utility>

#include "PtyPair.h"
#include "platform/SerialBackend.h"

namespace {

using namespace std::chrono_literals;

int OpenDescriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++n;
  return n;
}

long ThreadId() {
  return syscall(SYS_gettid);
}

// A field of /proc/self/task/<tid>/status ("voluntary_ctxt_switches": each time the thread
// blocked and was woken again).
long StatusField(long tid, const std::string& name) {
  std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
  }
  return -1;
}

bool Sleeping(long tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S';
}

// One WaitEvents on a thread of its own, with the thread's wake-ups readable meanwhile. A wait
// still blocked at the end (a failed test) is stopped, so that the test fails instead of hanging.
class WaitOnAThread {
 public:
  explicit WaitOnAThread(platform::SerialBackend& device)
      : device_(device), result_(std::async(std::launch::async, [this, &device] {
          tid_ = ThreadId();
          uint16_t events = 0;
          const int err = device.WaitEvents(&events);
          return std::pair<int, uint16_t>{err, events};
        })) {}
  ~WaitOnAThread() {
    if (result_.valid() && result_.wait_for(0s) != std::future_status::ready) device_.StopEvents();
  }
  WaitOnAThread(const WaitOnAThread&) = delete;
  WaitOnAThread& operator=(const WaitOnAThread&) = delete;
  // Waits until the thread blocks in the wait; false after 5 s.
  bool Blocked() {
    for (int i = 0; i < 5000; ++i) {
      if (tid_ != 0 && Sleeping(tid_)) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }
  long Wakeups() const { return StatusField(tid_, "voluntary_ctxt_switches"); }
  std::future<std::pair<int, uint16_t>>& Result() { return result_; }

 private:
  platform::SerialBackend& device_;
  std::atomic<long> tid_{0};
  std::future<std::pair<int, uint16_t>> result_;
};

// Feeds n bytes one at a time and waits until all of them reached the host's queue.
bool FeedSlowly(PtyPair& pty, platform::SerialBackend& device, int n) {
  int32_t waiting = 0;
  uint32_t errors = 0;
  device.QueueStatus(&waiting, &errors);
  const int32_t target = waiting + n;
  for (int i = 0; i < n; ++i) {
    pty.Write("x");
    std::this_thread::sleep_for(2ms);
  }
  for (int i = 0; i < 5000 && waiting < target; ++i) {
    std::this_thread::sleep_for(1ms);
    device.QueueStatus(&waiting, &errors);
  }
  return waiting == target;
}

}  // namespace

// Every opening of the same object gets a working event wait, and closing gives back every
// descriptor the opening and the wait took.
TEST(PosixSerialBackend, OpenCloseOpenWatchesTheLineEveryTime) {
  PtyPair pty;
  auto device = platform::MakePosixSerialBackend();
  const int before = OpenDescriptors();
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(device->Open(pty.ComName()), 0) << round;
    ASSERT_EQ(device->SetLineSettings(platform::SerialLineSettings{}), 0) << round;  // raw
    ASSERT_EQ(device->StartEvents(platform::kEvRxChar), 0) << round;
    pty.Write("x");
    uint16_t events = 0;
    EXPECT_EQ(device->WaitEvents(&events), 0) << round;
    EXPECT_EQ(events, platform::kEvRxChar) << round;
    device->StopEvents();
    EXPECT_EQ(device->WaitEvents(&events), ECANCELED) << round;
    device->EndEvents();
    EXPECT_EQ(device->Purge(true, true), 0) << round;
    device->Close();
    EXPECT_EQ(OpenDescriptors(), before) << round;
  }
}

// A wait armed for no event sleeps while bytes arrive, without a single wake-up; armed for
// received characters from another thread it reports the bytes already there; disarmed again it
// sleeps through further bytes until stopped.
TEST(PosixSerialBackend, TheWaitWakesOnlyForArmedEvents) {
  PtyPair pty;
  auto device = platform::MakePosixSerialBackend();
  ASSERT_EQ(device->Open(pty.ComName()), 0);
  ASSERT_EQ(device->SetLineSettings(platform::SerialLineSettings{}), 0);
  ASSERT_EQ(device->StartEvents(0), 0);
  {
    WaitOnAThread wait(*device);
    ASSERT_TRUE(wait.Blocked());
    const long before = wait.Wakeups();
    ASSERT_TRUE(FeedSlowly(pty, *device, 20));
    EXPECT_EQ(wait.Wakeups(), before);
    ASSERT_EQ(device->SetEventMask(platform::kEvRxChar), 0);
    ASSERT_EQ(wait.Result().wait_for(10s), std::future_status::ready);
    EXPECT_EQ(wait.Result().get(), (std::pair<int, uint16_t>{0, platform::kEvRxChar}));
  }
  ASSERT_EQ(device->SetEventMask(0), 0);
  {
    WaitOnAThread wait(*device);
    ASSERT_TRUE(wait.Blocked());
    const long before = wait.Wakeups();
    ASSERT_TRUE(FeedSlowly(pty, *device, 20));
    EXPECT_EQ(wait.Wakeups(), before);
    device->StopEvents();
    ASSERT_EQ(wait.Result().wait_for(10s), std::future_status::ready);
    EXPECT_EQ(wait.Result().get().first, ECANCELED);
  }
  device->EndEvents();
  device->Close();
}
