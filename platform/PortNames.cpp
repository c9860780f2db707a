#include "platform/PortNames.h"

#include <sys/stat.h>

#include <cstdlib>

#include "platform/Files.h"
#include "platform/VersionResource.h"

namespace platform {

int PortNumberOfName(const std::string& name) {
  if (name.size() < 4 || name.size() > 6) return 0;
  for (int i = 0; i < 3; ++i) {
    if ((name[i] & ~0x20) != "COM"[i]) return 0;
  }
  if (name[3] == '0') return 0;
  int n = 0;
  for (size_t i = 3; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    n = n * 10 + (name[i] - '0');
  }
  return n <= 255 ? n : 0;
}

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
  const int kind = (number - 1) / 32;
  return devRoot + "/" + kKinds[kind] + std::to_string((number - 1) % 32);
}

std::string PortDevicePath(const std::string& name) {
  const int number = PortNumberOfName(name);
  if (number == 0) return "";
  const std::string link = PortDirectory() + "/com" + std::to_string(number);
  struct stat st {};
  if (lstat(link.c_str(), &st) == 0) return link;
  return DefaultPortDevice(number);
}

}  // namespace platform
