#pragma once

#include <string>
#include <string_view>

namespace platform {

// Windows-1251 is the single-byte text of the wire, the INI file and the log. The core keeps text
// in it; conversion happens only at the borders (widgets, terminal).

// Every one of the 256 bytes has a UTF-8 form (0x98, unassigned, stands for U+0098).
std::string Cp1251ToUtf8(std::string_view cp1251);

// A character with no cp1251 form, and a malformed UTF-8 sequence, become "?".
std::string Utf8ToCp1251(std::string_view utf8);

// Shorthand for the readable Bulgarian literals of the sources.
inline std::string Cp(std::string_view utf8) {
  return Utf8ToCp1251(utf8);
}

}  // namespace platform
