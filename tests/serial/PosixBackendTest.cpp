// The POSIX back end itself on a pseudo-terminal: one object opened, watched and closed again.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "PtyPair.h"
#include "platform/SerialBackend.h"

namespace {

int OpenDescriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++n;
  return n;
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
