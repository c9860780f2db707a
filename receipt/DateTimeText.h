#pragma once

#include <optional>
#include <string_view>

// Date-times are days since 1899-12-30 (local time) with the time of day as the fraction.

// The day number of a valid calendar date (years 1..9999), or nothing.
std::optional<double> EncodeDate(int year, int month, int day);

// Reads "yyyy-mm-dd", optionally followed by blanks and "hh:mm" or "hh:mm:ss"; blanks around the
// whole are allowed, month, day and time parts may have one or two digits. Nothing when the text
// is not such a date and time or names no real date or time.
std::optional<double> ParseDateTime(std::string_view text);
