#include "serial/EnumPorts.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <utility>

#include "platform/PortNames.h"

namespace {

bool ReadFirstLine(const std::string& path, std::string* line) {
  std::ifstream in(path);
  if (!in) return false;
  std::getline(in, *line);
  return !in.bad();
}

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;  // follows links: a dangling link does not exist
}

std::vector<std::string> DirectoryEntries(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return names;
  while (dirent* e = readdir(d)) names.emplace_back(e->d_name);
  closedir(d);
  return names;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The port directory's links whose targets exist, by number. Only an entry spelt as opening
// looks it up ("com7") counts: any other spelling ("COM7") would list a name that opens another
// device.
void ListPortDirectory(const std::string& dir, std::vector<std::string>& items) {
  std::vector<std::pair<int, std::string>> found;
  for (const std::string& name : DirectoryEntries(dir)) {
    const int number = platform::PortNumberOfName(name);
    if (number > 0 && name == "com" + std::to_string(number) && Exists(dir + "/" + name))
      found.emplace_back(number, Upper(name));
  }
  std::sort(found.begin(), found.end());
  for (auto& f : found) items.push_back(std::move(f.second));
}

// A tty of the default map is present when its hardware has a readable description; a ttyS
// also needs a known UART type.
bool Present(const std::string& ttyDir, bool uart) {
  std::string line;
  if (!ReadFirstLine(ttyDir + "/device/uevent", &line)) return false;
  if (!uart) return true;
  if (!ReadFirstLine(ttyDir + "/type", &line)) return false;
  try {
    return std::stoi(line) != 0;
  } catch (...) {
    return false;
  }
}

void ListDefaultDevices(const std::string& sysfsRoot, std::vector<std::string>& items) {
  static const char* const kKinds[] = {"ttyS", "ttyUSB", "ttyACM"};
  for (int kind = 0; kind < 3; ++kind) {
    for (int i = 0; i < 32; ++i) {
      const std::string dir = sysfsRoot + "/class/tty/" + kKinds[kind] + std::to_string(i);
      if (Present(dir, kind == 0)) items.push_back("COM" + std::to_string(kind * 32 + i + 1));
    }
  }
}

}  // namespace

void ListSerialPorts(std::vector<std::string>& items, const TPortDiscoveryRoots& roots) {
  ListPortDirectory(roots.PortDirectory.empty() ? platform::PortDirectory() : roots.PortDirectory,
                    items);
  ListDefaultDevices(roots.SysfsRoot, items);
}

void ListSerialPorts(std::vector<std::string>* items, const TPortDiscoveryRoots& roots) {
  if (items != nullptr) ListSerialPorts(*items, roots);
}
