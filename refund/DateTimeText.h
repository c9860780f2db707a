#pragma once

#include <string>

// A date-time (days since 1899-12-30, local time, fractions for the time of day) written
// "dd.mm.yyyy hh:nn:ss". Values that are no date (not finite, or beyond the years 1..9999) give
// the zero date "30.12.1899 00:00:00".
std::string FormatDateTimeDMY(double dateTime);
