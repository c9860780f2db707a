/*
 * Maps port names to device paths. A comN link in the port directory wins; otherwise a default
 * device is chosen by number. The directory comes from STORNO_PORTS, from the user configuration
 * for an installed executable, or from a ports folder beside the executable.
 */
#include <sys/stat.h>

#include <cstdlib>

#include "platform/Files.h"
#include "platform/PortNames.h"
#include "platform/VersionResource.h"

namespace platform {

std::string PortDirectory() {
  return PortDirectoryFor(RunningExecutablePath());
}

std::string PortDirectoryFor(const std::string& exePath) {
  if (const char* env = std::getenv("STORNO_PORTS"); env != nullptr && *env != '\0') return env;
  if (IsInstalledExecutable(exePath)) return UserConfigDirectory() + "/ports";
  const size_t slash = exePath.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string(".") : exePath.substr(0, slash);
  return dir + "/ports";
}

std::string DefaultPortDevice(int number, const std::string& devRoot) {
  static const char* const kKinds[] = {"ttyS", "ttyUSB", "ttyACM"};
  if (number < 1 || number > 96) return "";
  // Each kind takes 32 numbers: 33 gives ttyUSB0 and 70 gives ttyACM5.
  const int kind = (number - 1) / 32;
  return devRoot + "/" + kKinds[kind] + std::to_string((number - 1) % 32);
}

std::string PortDevicePath(const std::string& name) {
  const int number = PortNumberOfName(name);
  if (number == 0) return "";
  const std::string link = PortDirectory() + "/com" + std::to_string(number);
  struct stat st {};
  // lstat accepts the link itself, so a dangling link still counts.
  if (lstat(link.c_str(), &st) == 0) return link;
  return DefaultPortDevice(number);
}

}  // namespace platform
