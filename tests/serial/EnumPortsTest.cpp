// Port discovery on a fake machine: a sysfs tree and a port directory built by the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "serial/EnumPorts.h"

namespace fs = std::filesystem;

namespace {

class FakeMachine {
 public:
  FakeMachine() {
    char tmpl[] = "/tmp/serial-machine-XXXXXX";
    root_ = mkdtemp(tmpl);
    fs::create_directories(root_ / "sys/class/tty");
    fs::create_directories(root_ / "ports");
    std::ofstream(root_ / "target");
  }
  ~FakeMachine() { fs::remove_all(root_); }

  // A tty with hardware behind it; uartType < 0 writes no type file.
  void Tty(const std::string& name, int uartType = -1, bool described = true) {
    const fs::path dir = root_ / "sys/class/tty" / name;
    fs::create_directories(dir / "device");
    if (described) std::ofstream(dir / "device/uevent") << "DRIVER=x\n";
    if (uartType >= 0) std::ofstream(dir / "type") << uartType << "\n";
  }
  void PortLink(const std::string& name, bool targetExists) {
    fs::create_symlink(targetExists ? root_ / "target" : root_ / "gone", root_ / "ports" / name);
  }
  TPortDiscoveryRoots Roots() const {
    return TPortDiscoveryRoots{(root_ / "sys").string(), (root_ / "ports").string()};
  }

 private:
  fs::path root_;
};

}  // namespace

TEST(ListSerialPorts, PortDirectoryFirstThenPresentDevices) {
  FakeMachine m;
  m.Tty("ttyS0", 4);
  m.Tty("ttyS1", 0);         // unknown UART: absent
  m.Tty("ttyS2");            // no UART type at all: skipped
  m.Tty("ttyS3", 4, false);  // no readable description: skipped
  m.Tty("ttyUSB1");
  m.Tty("ttyACM0");
  m.Tty("tty5");  // not a serial port of the map
  m.PortLink("com12", true);
  m.PortLink("com3", true);
  m.PortLink("com4", false);  // target missing
  m.PortLink("lpt1", true);   // not a COM name
  m.PortLink("COM5", true);   // opening looks for "com5": not this entry
  std::vector<std::string> items = {"COM1"};
  ListSerialPorts(items, m.Roots());
  const std::vector<std::string> expected = {"COM1", "COM3", "COM12", "COM1", "COM34", "COM65"};
  EXPECT_EQ(items, expected);  // appended, upper case, duplicates kept
}

TEST(ListSerialPorts, EmptyMachineAndNoList) {
  FakeMachine m;
  std::vector<std::string> items = {"X"};
  ListSerialPorts(items, m.Roots());
  EXPECT_EQ(items, std::vector<std::string>{"X"});
  ListSerialPorts(nullptr, m.Roots());
}
