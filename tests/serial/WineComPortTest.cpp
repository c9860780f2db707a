// The Win32 back end on a real line under Wine: COM9 is a pseudo-terminal of the Linux side with
// the simulated device at its far end (wine_com_port_test.sh maps it and starts the device).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "journal/UTarvikDeviceKlUnit.h"
#include "platform/SerialBackend.h"
#include "printer/RS232DeviceUnit.h"
#include "serial/EnumPorts.h"
#include "serial/MyCPort.h"

namespace {

int64_t MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

}  // namespace

TEST(WineComPort, TheBackEndOpensSetsUpAndKeepsTheTimeoutRule) {
  auto device = platform::MakeSystemSerialBackend();
  ASSERT_EQ(device->Open("COM9"), 0);
  EXPECT_EQ(device->SetQueueSizes(1024, 1024), 0);
  platform::SerialLineSettings line;
  line.baudRate = 115200;
  EXPECT_EQ(device->SetLineSettings(line), 0);
  EXPECT_EQ(device->Purge(true, true), 0);
  platform::SerialModemSignals signals;
  EXPECT_EQ(device->ModemStatus(&signals), 0);  // a pseudo-terminal: all lines off, no failure

  // The printer driver's time-outs: a one-byte read on the silent line gives up after ~100 ms.
  ASSERT_EQ(device->SetTimeouts(platform::SerialTimeouts{50, 50, 50, 100, 1000}), 0);
  char byte = 0;
  int32_t done = -1;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(device->Read(&byte, 1, &done), 0);
  EXPECT_EQ(done, 0);
  EXPECT_GE(MsSince(start), 80);
  EXPECT_LT(MsSince(start), 2000);
  // The initial time-outs: a read returns at once with what is waiting, here nothing.
  ASSERT_EQ(device->SetTimeouts(platform::SerialTimeouts{}), 0);
  start = std::chrono::steady_clock::now();
  EXPECT_EQ(device->Read(&byte, 1, &done), 0);
  EXPECT_EQ(done, 0);
  EXPECT_LT(MsSince(start), 1000);
  device->Close();
}

// The printer driver over the Win32 back end: a framed request written and its answer read.
TEST(WineComPort, ThePrinterDriverReadsTheDevicesDiagnosticInformation) {
  printer::TRS32Device printer;
  printer.SetPortName("COM9");
  printer.SetBaudRate("115200");
  ASSERT_TRUE(printer.Connect()) << printer.LastErrorText;
  printer::TDiagnosticInfo info;
  ASSERT_TRUE(printer.ReadDiagnosticInfo(false, info)) << printer.LastErrorText;
  EXPECT_FALSE(info[0].empty());
  printer.Disconnect();
}

// The journal link over the Win32 back end, its port's monitor running: unlock, ping and the
// identity request, each a framed exchange (the device here serves an empty journal).
TEST(WineComPort, TheJournalLinkOpensTheDevice) {
  journal::TTarvikDeviceKl reader;
  reader.PortNumber = 9;
  ASSERT_TRUE(reader.OpenDevice()) << reader.LastErrorText;
  EXPECT_TRUE(reader.IsActive());
  reader.CloseDevice();
  EXPECT_FALSE(reader.IsActive());
}

// A port with a monitor, whose event wait Wine completes at once with no event: reads still keep
// their time-outs, and closing stops the monitor at once.
TEST(WineComPort, APortWithItsMonitorReadsAndClosesPromptly) {
  TComPort port;
  port.SetPort("COM9");
  port.SetBaudRate(br115200);
  port.SetSyncMethod(smNone);
  int rxChars = 0;
  port.SetOnRxChar([&](TCustomComPort&, int32_t) { ++rxChars; });
  port.Timeouts().SetReadInterval(100);
  port.Timeouts().SetReadTotalMultiplier(100);
  port.Timeouts().SetReadTotalConstant(100);
  port.OpenPort();
  port.PurgeQueues(true, true);
  char buffer[4];
  EXPECT_EQ(port.ReceiveBytes(buffer, 4), 0);  // the device speaks only when asked
  const auto start = std::chrono::steady_clock::now();
  port.ClosePort();
  EXPECT_LT(MsSince(start), 2000);
  EXPECT_FALSE(port.Connected());
}

// Wine lists a port mapped in its registry in the device map, not in the "Ports" class.
TEST(WineComPort, DiscoveryListsTheMappedPort) {
  std::vector<std::string> items;
  ListSerialPorts(items);
  EXPECT_NE(std::find(items.begin(), items.end(), "COM9"), items.end());
}
