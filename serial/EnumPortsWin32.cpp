#include <algorithm>
#include <cctype>

#include "serial/EnumPorts.h"
#include "serial/MySetupApi.h"

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The text up to its first NUL, upper-cased; "" unless it names a COM port.
std::string ComName(const std::string& value) {
  const std::string name = Upper(value.substr(0, value.find('\0')));
  return name.find("COM") == std::string::npos ? std::string() : name;
}

// The device set is released however the scan ends.
class DeviceSetGuard {
 public:
  DeviceSetGuard(TSetupApi& api, TSetupApi::DeviceSet set) : api_(api), set_(set) {}
  ~DeviceSetGuard() { api_.DestroyDeviceSet(set_); }
  DeviceSetGuard(const DeviceSetGuard&) = delete;
  DeviceSetGuard& operator=(const DeviceSetGuard&) = delete;

 private:
  TSetupApi& api_;
  TSetupApi::DeviceSet set_;
};

// The present devices of the "Ports" class with a friendly name and a readable "PortName"
// containing COM, in the order the system enumerates them; nothing is removed as a duplicate.
void ScanPortsClass(TSetupApi& api, const GUID& ports, std::vector<std::string>& found) {
  const TSetupApi::DeviceSet set = api.PresentDevices(ports);
  if (set == nullptr) return;
  DeviceSetGuard guard(api, set);
  for (DWORD index = 0;; ++index) {
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    if (!api.EnumDevice(set, index, &device)) break;
    std::string friendly;
    if (!api.FriendlyName(set, &device, &friendly)) continue;  // the name itself is not used
    const HKEY key = api.OpenDeviceKey(set, &device);
    if (key == nullptr) continue;
    std::string value;
    if (api.ReadPortName(key, &value)) {
      if (std::string name = ComName(value); !name.empty()) found.push_back(std::move(name));
    }
    api.CloseKey(key);
  }
}

}  // namespace

void ListSerialPortsWith(TSetupApi& api, std::vector<std::string>* items) {
  if (items == nullptr) return;
  GUID ports{};
  DWORD error = 0;
  if (!api.ResolvePortsClass(&ports, &error)) throw EOSError(error);
  std::vector<std::string> found;
  ScanPortsClass(api, ports, found);
  // Ports that no setup class lists (virtual ports, Wine's) are still in the device map.
  for (const std::string& value : api.SerialCommNames()) {
    const std::string name = ComName(value);
    if (!name.empty() && std::find(found.begin(), found.end(), name) == found.end())
      found.push_back(name);
  }
  items->insert(items->end(), found.begin(), found.end());
}

// Windows has no port directory or sysfs: the roots say nothing here.
void ListSerialPorts(std::vector<std::string>& items, const TPortDiscoveryRoots&) {
  ListSerialPortsWith(*SystemSetupApi(), &items);
}

void ListSerialPorts(std::vector<std::string>* items, const TPortDiscoveryRoots& roots) {
  if (items != nullptr) ListSerialPorts(*items, roots);
}
