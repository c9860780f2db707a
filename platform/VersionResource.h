#pragma once

#include <string>

namespace platform {

// The executable carries its version text in an ELF section of this name, so that the version of
// any file can be read back by path, not only from inside the running process. On Windows it is
// the VERSIONINFO resource (platform/win32/VersionInfo.rc.in), read through the version API.
inline constexpr const char* kVersionSectionName = ".storno_version";

// The version text stored in the file's version section; "" for a missing file, a file that is
// not ELF or one without the section. On Windows: the "FileVersion" string of the resource's
// first translation, else its fixed file version as "major.minor.release.build"; "" without one.
std::string ReadVersionResource(const std::string& path);

// Full path of the running executable.
std::string RunningExecutablePath();

}  // namespace platform
