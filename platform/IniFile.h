#pragma once

#include <string>

namespace platform {

// Private-profile (INI) routines. Sections and keys match without regard to letter case, values
// are trimmed, bytes are kept as they are (cp1251). A missing file, section or key gives the
// default; an unreadable or garbled file is read as far as it makes sense and never fails.
std::string ReadProfileString(const std::string& path, const std::string& section,
                              const std::string& key, const std::string& defaultValue);

// Only a regular file of at most 1 MiB is read as a settings file: "" when path is such a file or
// does not exist, else why it is not read (a FIFO would hang the reader, a link to a device would
// be read until memory runs out). Such a file reads as empty and is never written over.
std::string ProfileFileProblem(const std::string& path);

// Writes one key, keeping every other line of the file as it was; creates the file and the
// section when missing. Returns false, changing nothing, when the file could not be read or
// written, or when the section, key or value holds a line break.
bool WriteProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value);

}  // namespace platform
