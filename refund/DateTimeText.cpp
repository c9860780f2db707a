#include "refund/DateTimeText.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

constexpr int64_t kMsPerDay = 86400000;
// Days from 0001-01-01 to 9999-12-31 on either side of 1899-12-30.
constexpr double kFirstDay = -693593.0;
constexpr double kLastDay = 2958466.0;

struct CivilDate {
  int64_t year;
  unsigned month;
  unsigned day;
};

// Days since 1970-01-01 to the proleptic Gregorian calendar date.
CivilDate FromUnixDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

}  // namespace

std::string FormatDateTimeDMY(double dateTime) {
  if (!std::isfinite(dateTime) || dateTime < kFirstDay || dateTime >= kLastDay) dateTime = 0;
  // The day is the whole part; for dates before 1899-12-30 the time is still the (positive)
  // fraction, as the date-time convention has it.
  const double whole = std::trunc(dateTime);
  int64_t days = static_cast<int64_t>(whole);
  int64_t ms = std::llround(std::fabs(dateTime - whole) * kMsPerDay);
  if (ms >= kMsPerDay) {
    ms -= kMsPerDay;
    days += dateTime < 0 ? -1 : 1;
  }
  const CivilDate date = FromUnixDays(days - 25569);  // 1899-12-30 is 25569 days before 1970
  const int64_t seconds = ms / 1000;
  char text[96];
  std::snprintf(text, sizeof text, "%02u.%02u.%04lld %02lld:%02lld:%02lld", date.day, date.month,
                static_cast<long long>(date.year), static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return text;
}
