#include "devsim/PortDirLink.h"

#include "platform/PortNames.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

namespace devsim {
namespace {

// "COM12" -> "com12"; "" when the name is not COM followed by digits.
std::string LinkName(const std::string& comName) {
  if (comName.size() < 4 || comName.size() > 8) return "";
  std::string lower;
  for (char c : comName) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.compare(0, 3, "com") != 0) return "";
  for (size_t i = 3; i < lower.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(lower[i]))) return "";
  return lower;
}

}  // namespace

std::string PortDirectory(const std::string& given) {
  // The workstation's own rule (STORNO_PORTS, the installed layout's folder, or ports/ beside
  // the executable), so that an installed simulator links where an installed storno looks.
  return given.empty() ? platform::PortDirectory() : given;
}

PortDirLink::~PortDirLink() {
  Remove();
}

bool PortDirLink::Create(const std::string& comName, const std::string& target,
                         const std::string& dir) {
  Remove();
  std::string name = LinkName(comName);
  if (name.empty()) return false;
  std::string directory = PortDirectory(dir);
  ::mkdir(directory.c_str(), 0755);
  std::string path = directory + "/" + name;
  if (::symlink(target.c_str(), path.c_str()) != 0) return false;
  path_ = path;
  comName_ = "COM" + name.substr(3);
  return true;
}

std::string PortDirLink::CreateFree(const std::string& target, const std::string& dir, int first,
                                    int last) {
  for (int n = first; n <= last; ++n)
    if (Create("COM" + std::to_string(n), target, dir)) return comName_;
  return "";
}

void PortDirLink::Remove() {
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
  comName_.clear();
}

}  // namespace devsim
