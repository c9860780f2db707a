#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>

#include "common/TempDir.h"
#include "devsim/SimDevice.h"

namespace devsim {
namespace {

// Answers every chunk with the same bytes upper-cased, and counts ticks.
class EchoSide : public SimSide {
 public:
  void OnReceived(std::string_view bytes, SimLine& line) override {
    std::string out(bytes);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    line.Send(out);
  }
  void OnTick(SimLine&) override { ++ticks; }
  std::atomic<int> ticks{0};
};

// The host's end: an ordinary descriptor on the slave device.
class HostEnd {
 public:
  explicit HostEnd(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY)) {}
  ~HostEnd() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Ok() const { return fd_ >= 0; }
  void Write(const std::string& bytes) {
    ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Reads until `count` bytes came or a second of quiet passed; a hung-up line ends it early.
  std::string Read(size_t count) {
    std::string out;
    while (out.size() < count) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 1000) <= 0) break;
      char buf[256];
      ssize_t n = ::read(fd_, buf, std::min(sizeof buf, count - out.size()));
      if (n <= 0) {
        hungUp = true;
        break;
      }
      out.append(buf, static_cast<size_t>(n));
    }
    return out;
  }
  bool hungUp = false;

 private:
  int fd_;
};

TEST(SimDevice, OffersHostBytesToEverySideAndReturnsTheirAnswersRaw) {
  SimDevice device;
  auto a = std::make_shared<EchoSide>();
  auto b = std::make_shared<EchoSide>();
  device.AddSide(a);
  HostEnd host(device.SlavePath());
  ASSERT_TRUE(host.Ok());
  host.Write(std::string("ab\r\n\x1b\x00", 6));  // raw mode: no echo, no CR translation
  EXPECT_EQ(host.Read(6), std::string("AB\r\n\x1b\x00", 6));
  device.AddSide(b);  // added while running: sees bytes from now on
  host.Write(std::string("x\n\x03", 3));
  EXPECT_EQ(host.Read(6), std::string("X\n\x03X\n\x03", 6));
  EXPECT_EQ(device.BytesFromHost(), 9u);
  // The count follows the write the host has already read from.
  for (int i = 0; i < 1000 && (a->ticks.load() == 0 || device.BytesToHost() < 12); ++i)
    usleep(1000);
  EXPECT_EQ(device.BytesToHost(), 12u);
  EXPECT_GT(a->ticks.load(), 0);
}

TEST(SimDevice, PacedAnswersStillArriveWhole) {
  SimDevice::Options options;
  options.paced = true;
  SimDevice device(options);
  device.AddSide(std::make_shared<EchoSide>());
  HostEnd host(device.SlavePath());
  std::string text(500, 'q');
  host.Write(text);
  EXPECT_EQ(host.Read(500), std::string(500, 'Q'));
  device.SetPaced(false);
  host.Write("z");
  EXPECT_EQ(host.Read(1), "Z");
  // Pacing switched off while paced bytes are still on their way: they arrive at once.
  device.SetPaced(true);
  host.Write(std::string(2000, 'p'));
  device.SetPaced(false);
  EXPECT_EQ(host.Read(2000), std::string(2000, 'P'));
}

TEST(SimDevice, VanishedDeviceHangsUpTheHostsLine) {
  SimDevice device;
  device.AddSide(std::make_shared<EchoSide>());
  HostEnd host(device.SlavePath());
  host.Write("a");
  ASSERT_EQ(host.Read(1), "A");
  device.Vanish();
  EXPECT_TRUE(device.Vanished());
  host.Read(1);
  EXPECT_TRUE(host.hungUp);
}

TEST(SimDevice, MapsComNamesInThePortDirectoryAndRemovesThemAtTheEnd) {
  TempDir dir;
  std::string link = dir.File("com7");
  {
    SimDevice device;
    ASSERT_TRUE(device.MapPort("COM7", dir.Path()));
    char target[256] = {};
    ASSERT_GT(::readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target), device.SlavePath());
    EXPECT_EQ(device.MappedPortName(), "COM7");

    SimDevice second;
    EXPECT_EQ(second.MapFreePort(dir.Path(), 7), "COM8");  // com7 is taken
    EXPECT_FALSE(second.MapPort("../x", dir.Path()));
    EXPECT_FALSE(second.MapPort("COM", dir.Path()));
  }
  struct stat st;
  EXPECT_NE(::lstat(link.c_str(), &st), 0);
  EXPECT_NE(::lstat(dir.File("com8").c_str(), &st), 0);
}

}  // namespace
}  // namespace devsim
