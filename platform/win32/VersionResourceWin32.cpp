/*
 * Reads a file's version text and finds the running executable's path. The FileVersion string of
 * the first listed translation wins; otherwise the fixed file info's four numbers are joined with
 * dots, and any failure gives an empty string.
 */
#include <windows.h>
// after windows.h, which it needs
#include <winver.h>

#include <cstdio>
#include <vector>

#include "platform/VersionResource.h"

namespace platform {
namespace {

bool Exists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::string ReadVersionResource(const std::string& path) {
  // An empty path, a missing file or a folder gives an empty string before any version call.
  if (path.empty() || !Exists(path)) return "";
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
  if (size == 0) return "";
  std::vector<char> data(size);
  if (!GetFileVersionInfoA(path.c_str(), 0, size, data.data())) return "";

  // The "FileVersion" string of the first language and code page the translation table lists.
  struct Translation {
    WORD language;
    WORD codePage;
  };
  Translation* table = nullptr;
  UINT tableSize = 0;
  if (VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&table),
                     &tableSize) &&
      table != nullptr && tableSize >= sizeof(Translation)) {
    char key[64];
    // Language and code page each take four hex digits: language 0x0409 with code page 0x04b0
    // gives 040904b0.
    std::snprintf(key, sizeof key, "\\StringFileInfo\\%04x%04x\\FileVersion", table[0].language,
                  table[0].codePage);
    char* text = nullptr;
    UINT length = 0;
    // An empty string falls through to the fixed numbers.
    if (VerQueryValueA(data.data(), key, reinterpret_cast<void**>(&text), &length) &&
        text != nullptr && length > 0 && text[0] != '\0')
      return std::string(text);
  }

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixedSize = 0;
  if (!VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &fixedSize) ||
      fixed == nullptr || fixedSize < sizeof(VS_FIXEDFILEINFO))
    return "";
  char text[64];
  // Each DWORD holds two 16-bit parts, high first: 0x00020001 and 0x00030000 give 2.1.3.0.
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", static_cast<int>(HIWORD(fixed->dwFileVersionMS)),
                static_cast<int>(LOWORD(fixed->dwFileVersionMS)),
                static_cast<int>(HIWORD(fixed->dwFileVersionLS)),
                static_cast<int>(LOWORD(fixed->dwFileVersionLS)));
  return text;
}

std::string RunningExecutablePath() {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return "";
    // A count equal to the buffer size means the path was cut off, so the buffer doubles and the
    // call repeats.
    if (n < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace platform
