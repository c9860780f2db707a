#include "platform/Identity.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <vector>

namespace platform {

std::string OsUserName() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
    return found->pw_name;
  return "";
}

std::string HostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

std::string RandomHex(int hexDigits) {
  std::random_device random;
  std::string hex;
  for (int i = 0; i < hexDigits / 8; ++i) {
    char part[9];
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(random()));
    hex += part;
  }
  return hex;
}

}  // namespace platform
