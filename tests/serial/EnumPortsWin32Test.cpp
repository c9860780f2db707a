// Windows port discovery on a scripted machine: the device-setup scan of the "Ports" class, then
// the device map's names the scan did not list.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "serial/EnumPorts.h"
#include "serial/MySetupApi.h"

namespace {

// One scripted device. Its index in `devices` becomes `DevInst`, which is how the later per-device
// calls find it again.
struct Device {
  std::optional<std::string> friendlyName;  // none: no friendly name
  bool hasKey = true;
  std::optional<std::string> portName;  // none: no readable "PortName"
};

// Answers each `TSetupApi` call from its public fields. `setsOpen` and `keysOpen` go up on each
// set or key handed out and down on each release, so a test can check that every one was given
// back. `calls` counts class lookups.
class ScriptedMachine : public TSetupApi {
 public:
  std::vector<Device> devices;
  std::vector<std::string> serialComm;
  bool classResolves = true;
  bool setObtained = true;
  int setsOpen = 0;
  int keysOpen = 0;
  int calls = 0;

  bool ResolvePortsClass(GUID*, DWORD* error) override {
    ++calls;
    if (!classResolves) *error = ERROR_INVALID_CLASS;
    return classResolves;
  }
  // The machine itself serves as the set handle. A null handle stands for a set that could not be
  // obtained.
  DeviceSet PresentDevices(const GUID&) override {
    if (!setObtained) return nullptr;
    ++setsOpen;
    return this;
  }
  // Enumeration ends at the first index past the list, just as the scan expects.
  bool EnumDevice(DeviceSet, DWORD index, SP_DEVINFO_DATA* device) override {
    if (index >= devices.size()) return false;
    device->DevInst = index;
    return true;
  }
  bool FriendlyName(DeviceSet, SP_DEVINFO_DATA* device, std::string* name) override {
    const auto& n = devices[device->DevInst].friendlyName;
    if (n) *name = *n;
    return n.has_value();
  }
  // The key handle is the index plus one, so device 0 still gets a non-null key. `ReadPortName`
  // subtracts the one again.
  HKEY OpenDeviceKey(DeviceSet, SP_DEVINFO_DATA* device) override {
    if (!devices[device->DevInst].hasKey) return nullptr;
    ++keysOpen;
    return reinterpret_cast<HKEY>(static_cast<uintptr_t>(device->DevInst + 1));
  }
  bool ReadPortName(HKEY key, std::string* value) override {
    const auto& p = devices[reinterpret_cast<uintptr_t>(key) - 1].portName;
    if (p) *value = *p;
    return p.has_value();
  }
  void CloseKey(HKEY) override { --keysOpen; }
  void DestroyDeviceSet(DeviceSet) override { --setsOpen; }
  std::vector<std::string> SerialCommNames() override { return serialComm; }
};

}  // namespace

TEST(ListSerialPortsWin32, TheScanInItsOrderThenTheDeviceMapsOtherNames) {
  ScriptedMachine m;
  // Expected trace: COM7 is cut at the NUL and upper-cased; the LPT1 entry and the three devices
  // lacking a name or key are skipped; "Com1" and the twin both give COM1.
  m.devices = {
      {"USB Serial Port (COM7)", true, std::string("com7\0junk", 9)},  // cut at the NUL
      {"Printer Port (LPT1)", true, "LPT1"},                           // not a COM port
      {std::nullopt, true, "COM2"},                                    // no friendly name
      {"Broken", false, "COM4"},                                       // no hardware key
      {"Nameless", true, std::nullopt},                                // no PortName
      {"Communications Port (COM1)", true, "Com1"},
      {"Twin", true, "COM1"},  // the same name twice stays twice
  };
  // COM1 was already listed by the scan, so of these only COM9 is appended, once for both
  // spellings; LPT2 is not.
  m.serialComm = {"COM1", "COM9", "com9", "LPT2"};
  std::vector<std::string> items = {"COM1"};
  ListSerialPortsWith(m, &items);
  EXPECT_EQ(items, (std::vector<std::string>{"COM1", "COM7", "COM1", "COM1", "COM9"}));
  EXPECT_EQ(m.setsOpen, 0);
  EXPECT_EQ(m.keysOpen, 0);
}

TEST(ListSerialPortsWin32, WithoutPortsOrAListNothingIsAppended) {
  ScriptedMachine m;
  std::vector<std::string> items = {"X"};
  ListSerialPortsWith(m, &items);
  // Without a device set the scan lists nothing, yet the device map's names are still appended.
  m.setObtained = false;
  m.serialComm = {"COM3"};  // the device map still speaks
  ListSerialPortsWith(m, &items);
  EXPECT_EQ(items, (std::vector<std::string>{"X", "COM3"}));
  ListSerialPortsWith(m, nullptr);
  // Only the two calls with a list looked up the class.
  EXPECT_EQ(m.calls, 2);  // no list: no call at all
}

TEST(ListSerialPortsWin32, AnUnresolvableClassRaisesTheSystemError) {
  ScriptedMachine m;
  m.classResolves = false;
  m.serialComm = {"COM3"};
  std::vector<std::string> items;
  try {
    ListSerialPortsWith(m, &items);
    ADD_FAILURE() << "no error";
  } catch (const EOSError& e) {
    EXPECT_EQ(e.ErrorCode, static_cast<DWORD>(ERROR_INVALID_CLASS));
    EXPECT_EQ(std::string(e.what()).rfind(
                  "System Error.  Code: " + std::to_string(ERROR_INVALID_CLASS) + ".\r\n", 0),
              0u)
        << e.what();
  }
  // The error leaves the list untouched, device-map names included.
  EXPECT_TRUE(items.empty());
  // A zero code gives the generic message without a system code.
  EXPECT_STREQ(EOSError(0).what(), "A call to an OS function failed");
}
