#include "platform/Identity.h"

#include <cstdio>
#include <random>

// The user and host names come from the system: posix/IdentityPosix.cpp, win32/IdentityWin32.cpp.

namespace platform {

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
