#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Removes leading and trailing blanks and control characters (bytes up to 0x20).
std::string TrimText(const std::string& s);

// Lower-cases the ASCII letters only (the cp1251 bytes above 0x7F stay as they are).
std::string LowerAscii(std::string s);

// A whole decimal integer with an optional sign; leading blanks are tolerated, anything after
// the digits (a trailing blank included) is not. Empty when the text is no such number or does
// not fit in 64 bits.
std::optional<int64_t> ParseWhole64(const std::string& text);

// A 64-bit integer in decimal.
std::string IntToStr(int64_t value);

// A quantity in thousandths as "2.000", "0.250", "-1.500".
std::string MilliText(int64_t milli);

// A text or a number in double quotes, as the log's lines quote the values they name.
std::string Quoted(const std::string& text);
std::string Quoted(int64_t value);
