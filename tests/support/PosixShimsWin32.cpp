#include "PosixShimsWin32.h"

#include <windows.h>

#include <cerrno>
#include <cstring>

#include "platform/Identity.h"

extern "C" char* mkdtemp(char* pattern) {
  const size_t length = std::strlen(pattern);
  if (length < 6 || std::strcmp(pattern + length - 6, "XXXXXX") != 0) {
    errno = EINVAL;
    return nullptr;
  }
  for (int tries = 0; tries < 100; ++tries) {
    std::memcpy(pattern + length - 6, platform::RandomHex(8).c_str(), 6);
    if (CreateDirectoryA(pattern, nullptr)) return pattern;
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  errno = EEXIST;
  return nullptr;
}

// Under Wine a file's rights are the Linux user's, which do not bind root either: there every
// test counts as run by root.
extern "C" unsigned geteuid(void) {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  const bool wine = ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
  return wine ? 0 : 1000;
}
