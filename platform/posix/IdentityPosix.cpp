/*
 * Gives the effective user's login name and the host name, each as empty text when its system call
 * fails.
 */
#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "platform/Identity.h"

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
  // The zeroed array and the size less one keep a terminating NUL even if the name is truncated.
  if (::gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

}  // namespace platform
