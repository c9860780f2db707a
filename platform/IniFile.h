#pragma once

#include <string>

namespace platform {

// Private-profile (INI) routines. Sections and keys match without regard to letter case, values
// are trimmed, bytes are kept as they are (cp1251). A missing file, section or key gives the
// default; an unreadable or garbled file is read as far as it makes sense and never fails.
std::string ReadProfileString(const std::string& path, const std::string& section,
                              const std::string& key, const std::string& defaultValue);

// Writes one key, keeping every other line of the file as it was; creates the file and the
// section when missing. Returns false, changing nothing, when the file could not be read or
// written, or when the section, key or value holds a line break.
bool WriteProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value);

}  // namespace platform
