/*
 * Formats numbers and date-times for request text. FormatRate trims FormatFixed's six-decimal
 * output. FormatIsoDateTime turns a day count into whole milliseconds, splits off the time of day,
 * and hands the days, shifted to count from 1970-01-01, to CivilFromDays.
 */
#include "printer/NumberFormat.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace printer {

std::string FormatRate(double value) {
  std::string text = FormatFixed(value, 6);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

namespace {

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

}  // namespace

std::string FormatIsoDateTime(double dateTime) {
  const int64_t msPerDay = 86400000;
  // Rounded to the millisecond; a NaN or infinity is taken as 0, i.e. 1899-12-30T00:00:00.
  int64_t ms = std::isfinite(dateTime) ? std::llround(dateTime * msPerDay) : 0;
  int64_t days = ms / msPerDay;
  int64_t msOfDay = ms % msPerDay;
  // Division truncates toward zero, so -0.25 days first gives day 0 and -21600000 ms. The
  // correction makes it day -1 at 64800000 ms, i.e. 1899-12-29T18:00:00.
  if (msOfDay < 0) {
    msOfDay += msPerDay;
    --days;
  }
  int64_t year = 0;
  unsigned month = 0;
  unsigned day = 0;
  CivilFromDays(days - 25569, year, month, day);  // 25569: 1899-12-30 to 1970-01-01
  int64_t secs = msOfDay / 1000;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02lld:%02lld:%02lld",
                static_cast<long long>(year), month, day, static_cast<long long>(secs / 3600),
                static_cast<long long>(secs / 60 % 60), static_cast<long long>(secs % 60));
  return buf;
}

}  // namespace printer
