/*
 * Implements TSetupApi with the system's device-setup and registry calls, builds EOSError's
 * message, and hands out one shared instance. Handle-returning calls map INVALID_HANDLE_VALUE to
 * nullptr, so callers test one value. Registry and property texts are sized first and then read
 * into a buffer of that size.
 */
#include "serial/MySetupApi.h"

#include "platform/win32/SystemMessage.h"

namespace {

std::string OsErrorText(DWORD code) {
  // Code 0 has no system text, so a fixed sentence is used instead.
  if (code == 0) return "A call to an OS function failed";
  return "System Error.  Code: " + std::to_string(code) + ".\r\n" +
         platform::win32::SystemMessage(code);
}

// A registry string value as stored, its terminating NUL (if any) included; the caller cuts at
// the first NUL.
bool QueryString(HKEY key, const char* name, DWORD size, std::string* value) {
  DWORD type = 0;
  std::string data(size + 1, '\0');
  DWORD got = size;
  // got tells the call that the buffer holds size bytes. A longer value makes the query fail, and
  // false is returned.
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &got) !=
      ERROR_SUCCESS)
    return false;
  // REG_EXPAND_SZ is accepted but returned as stored, with no variables expanded.
  if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
  // Keeps exactly the bytes written: "COM3" stored with its NUL gives got 5 and a five-byte string
  // ending in NUL.
  data.resize(got);
  *value = data;
  return true;
}

class SystemSetup : public TSetupApi {
 public:
  bool ResolvePortsClass(GUID* classGuid, DWORD* error) override {
    DWORD required = 0;
    if (SetupDiClassGuidsFromNameA("Ports", classGuid, 1, &required)) return true;
    *error = GetLastError();
    return false;
  }
  DeviceSet PresentDevices(const GUID& classGuid) override {
    const HDEVINFO set = SetupDiGetClassDevsA(&classGuid, nullptr, nullptr, DIGCF_PRESENT);
    return set == INVALID_HANDLE_VALUE ? nullptr : set;
  }
  bool EnumDevice(DeviceSet set, DWORD index, SP_DEVINFO_DATA* device) override {
    return SetupDiEnumDeviceInfo(set, index, device);
  }
  bool FriendlyName(DeviceSet set, SP_DEVINFO_DATA* device, std::string* name) override {
    DWORD size = 0;
    // A size-only call with no buffer, so its failure is expected and ignored. Size 0 means the
    // device has no friendly name.
    SetupDiGetDeviceRegistryPropertyA(set, device, SPDRP_FRIENDLYNAME, nullptr, nullptr, 0, &size);
    if (size == 0) return false;
    std::string text(size, '\0');
    if (!SetupDiGetDeviceRegistryPropertyA(set, device, SPDRP_FRIENDLYNAME, nullptr,
                                           reinterpret_cast<BYTE*>(text.data()), size, nullptr))
      return false;
    *name = text.substr(0, text.find('\0'));
    return true;
  }
  HKEY OpenDeviceKey(DeviceSet set, SP_DEVINFO_DATA* device) override {
    const HKEY key = SetupDiOpenDevRegKey(set, device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    return key == INVALID_HANDLE_VALUE ? nullptr : key;
  }
  bool ReadPortName(HKEY key, std::string* value) override {
    DWORD longestData = 0;
    if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, &longestData, nullptr, nullptr) != ERROR_SUCCESS)
      return false;
    // longestData is the key's longest value data in bytes, so it fits any value, PortName
    // included.
    return QueryString(key, "PortName", longestData, value);
  }
  void CloseKey(HKEY key) override { RegCloseKey(key); }
  void DestroyDeviceSet(DeviceSet set) override { SetupDiDestroyDeviceInfoList(set); }
  std::vector<std::string> SerialCommNames() override {
    std::vector<std::string> names;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
      return names;
    DWORD longestName = 0, longestData = 0;
    if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         &longestName, &longestData, nullptr, nullptr) == ERROR_SUCCESS) {
      for (DWORD index = 0;; ++index) {
        // The longest name excludes its NUL, hence the extra byte. Buffers and sizes are made
        // fresh each pass because RegEnumValueA overwrites the sizes.
        std::string name(longestName + 1, '\0');
        std::string data(longestData + 1, '\0');
        DWORD nameSize = static_cast<DWORD>(name.size());
        DWORD dataSize = static_cast<DWORD>(data.size());
        DWORD type = 0;
        const LONG rc = RegEnumValueA(key, index, name.data(), &nameSize, nullptr, &type,
                                      reinterpret_cast<BYTE*>(data.data()), &dataSize);
        // Any failure ends the walk, whether ERROR_NO_MORE_ITEMS after the last value or a real
        // error, and keeps the names found so far.
        if (rc != ERROR_SUCCESS) break;
        if (type == REG_SZ)
          names.push_back(data.substr(0, std::min<size_t>(dataSize, data.size())));
      }
    }
    // Reached whether or not the info query succeeded. If it failed, the list is empty.
    RegCloseKey(key);
    return names;
  }
};

}  // namespace

EOSError::EOSError(DWORD code) : std::runtime_error(OsErrorText(code)), ErrorCode(code) {}

std::shared_ptr<TSetupApi> SystemSetupApi() {
  // Made on the first call and shared by every caller after that.
  static const std::shared_ptr<TSetupApi> api = std::make_shared<SystemSetup>();
  return api;
}
