#include "platform/Files.h"
#include "platform/PortNames.h"
#include "platform/VersionResource.h"

// On Windows a port name is the device's own: COMn opens "\\.\COMn" (the device namespace, which
// also reaches COM10 and above). There is no port directory to look in; its path is still given,
// beside the settings, for the tools that list it.

namespace platform {

std::string PortDirectory() {
  return PortDirectoryFor(RunningExecutablePath());
}

std::string PortDirectoryFor(const std::string& exePath) {
  if (IsInstalledExecutable(exePath)) return UserConfigDirectory() + "\\ports";
  const size_t slash = exePath.find_last_of("\\/");
  return (slash == std::string::npos ? std::string(".") : exePath.substr(0, slash)) + "\\ports";
}

std::string DefaultPortDevice(int number, const std::string&) {
  if (number < 1 || number > 255) return "";
  return "\\\\.\\COM" + std::to_string(number);
}

std::string PortDevicePath(const std::string& name) {
  return DefaultPortDevice(PortNumberOfName(name));
}

}  // namespace platform
