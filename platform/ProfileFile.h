#pragma once

// The settings file's own input and output, apart from its text (IniFile.cpp): one variant per
// operating system (posix/ProfileFilePosix.cpp, win32/ProfileFileWin32.cpp).

#include <string>

namespace platform {

// A settings file is small; anything larger is not one (a link to a device, a runaway file).
inline constexpr long long kMaxProfileBytes = 1 << 20;

struct ProfileRead {
  enum Kind { kRead, kMissing, kNotRegular, kTooLarge, kFailed };
  Kind Outcome = kFailed;
  std::string Reason;  // the system's words for kFailed
};

// Reads the whole file into *content when it is a regular file of at most kMaxProfileBytes;
// with content null it only checks. Never blocks on a FIFO or a device in the file's place.
ProfileRead ReadProfileFile(const std::string& path, std::string* content);

// Replaces the file by a complete new one, so that a crash never leaves half a file. The file
// keeps its access rights, and a symbolic link keeps pointing at it.
bool ReplaceProfileFile(const std::string& path, const std::string& content);

}  // namespace platform
