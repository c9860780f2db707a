/*
 * Reads the current user's name and the DNS host name from Win32; either comes back empty when its
 * call fails.
 */
#include <windows.h>

#include "platform/Identity.h"

namespace platform {

std::string OsUserName() {
  char name[257] = {};
  DWORD size = sizeof name;
  if (!GetUserNameA(name, &size)) return "";
  return name;
}

std::string HostName() {
  char name[256] = {};
  DWORD size = sizeof name;
  if (!GetComputerNameExA(ComputerNameDnsHostname, name, &size)) return "";
  return name;
}

}  // namespace platform
