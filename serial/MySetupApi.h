#pragma once

// Windows port discovery's calls to the device-setup interface and the registry, behind a seam:
// the system's in production, a scripted machine in tests. Each method does what the calls it
// names do, no more; the discovery's rules (order, filters, what is skipped) stay in
// EnumPortsWin32.cpp.

#include <windows.h>
// after windows.h, which it needs
#include <setupapi.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// The operating system's error, raised when the port device class cannot be resolved. Its
// message: "System Error.  Code: <n>." followed by a line break and the system's text; "A call to
// an OS function failed" when the number is 0.
class EOSError : public std::runtime_error {
 public:
  explicit EOSError(DWORD code);
  DWORD ErrorCode;
};

class TSetupApi {
 public:
  // A device set; nullptr stands for none.
  using DeviceSet = void*;

  virtual ~TSetupApi() = default;
  // SetupDiClassGuidsFromNameA("Ports") with room for one identifier; false leaves the system's
  // error number in *error.
  virtual bool ResolvePortsClass(GUID* classGuid, DWORD* error) = 0;
  // SetupDiGetClassDevsA(classGuid, DIGCF_PRESENT): the present devices of the class, or nullptr.
  virtual DeviceSet PresentDevices(const GUID& classGuid) = 0;
  // SetupDiEnumDeviceInfo: false when there is no device at this index.
  virtual bool EnumDevice(DeviceSet set, DWORD index, SP_DEVINFO_DATA* device) = 0;
  // SetupDiGetDeviceRegistryPropertyA(SPDRP_FRIENDLYNAME): first its size, then its text.
  virtual bool FriendlyName(DeviceSet set, SP_DEVINFO_DATA* device, std::string* name) = 0;
  // SetupDiOpenDevRegKey(DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ): the hardware key, or nullptr.
  virtual HKEY OpenDeviceKey(DeviceSet set, SP_DEVINFO_DATA* device) = 0;
  // RegQueryInfoKeyA for the longest value, then RegQueryValueExA of "PortName", whole.
  virtual bool ReadPortName(HKEY key, std::string* value) = 0;
  virtual void CloseKey(HKEY key) = 0;
  // SetupDiDestroyDeviceInfoList.
  virtual void DestroyDeviceSet(DeviceSet set) = 0;
  // The string values of HKLM\HARDWARE\DEVICEMAP\SERIALCOMM, in the registry's order: the
  // serial ports every driver announces, virtual ones (and Wine's) included.
  virtual std::vector<std::string> SerialCommNames() = 0;
};

// The system's calls.
std::shared_ptr<TSetupApi> SystemSetupApi();

// Port discovery on the given interface (EnumPorts.h's ListSerialPorts uses the system's):
// the device-setup scan's names, then the SERIALCOMM names it did not list.
void ListSerialPortsWith(TSetupApi& api, std::vector<std::string>* items);
