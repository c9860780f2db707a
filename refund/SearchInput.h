#pragma once

#include <cstdint>
#include <string>

// The receipt number typed into the number field: a whole decimal number, blanks allowed before
// it but not after; -1 for anything else, a number beyond 32 bits included.
int RecieptNumberOf(const std::string& text);

// The journal's port number of a port name: the number after its first three characters
// ("COM12" gives 12); 1 when that is not a number; -1 when it is a number that a port number
// (one byte) cannot hold, so that no other port is opened in its place.
int JournalPortNumber(const std::string& portName);

// A 32-bit integer, or the default when the text is not one.
int32_t IntOrDefault(const std::string& text, int32_t defaultValue);
