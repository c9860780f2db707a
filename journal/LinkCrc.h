#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace journal {

// The link's checksum: CRC-16 with polynomial 0x8005, initial value 0, bits not reflected, no
// final XOR ("123456789" gives 0xFEE8).
uint16_t LinkCrc(std::string_view bytes);

// Upper-case hexadecimal with a fixed number of digits.
std::string HexDigits(unsigned value, int digits);

// Hexadecimal fields as received, letter case ignored; -1 when any character is not a digit.
long ParseHex(std::string_view text);

}  // namespace journal
