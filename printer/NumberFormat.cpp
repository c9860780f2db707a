#include "printer/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace printer {
namespace {

// The shortest decimal text that reads back as `value` (so 2.675 is "2.675", not 2.67499...),
// rounded half away from zero at `decimals` places; digits and sign kept apart.
struct DecimalText {
  bool negative = false;
  std::string intPart;
  std::string fracPart;
};

DecimalText RoundDecimal(double value, int decimals) {
  DecimalText d;
  if (!std::isfinite(value)) value = 0;
  char buf[512];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
  std::string text(buf, res.ptr);
  auto point = text.find('.');
  d.intPart = text.substr(0, point);
  d.fracPart = point == std::string::npos ? "" : text.substr(point + 1);
  d.negative = std::signbit(value);
  bool roundUp = d.fracPart.size() > static_cast<size_t>(decimals) && d.fracPart[decimals] >= '5';
  d.fracPart.resize(decimals, '0');
  if (roundUp) {
    std::string digits = d.intPart + d.fracPart;
    int i = static_cast<int>(digits.size()) - 1;
    for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
    if (i < 0) {
      digits.insert(digits.begin(), '1');
    } else {
      ++digits[i];
    }
    d.intPart = digits.substr(0, digits.size() - decimals);
    d.fracPart = digits.substr(digits.size() - decimals);
  }
  if ((d.intPart + d.fracPart).find_first_not_of('0') == std::string::npos) d.negative = false;
  return d;
}

std::string Join(const DecimalText& d) {
  std::string out = d.negative ? "-" : "";
  out += d.intPart;
  if (!d.fracPart.empty()) out += "." + d.fracPart;
  return out;
}

}  // namespace

std::string FormatFixed(double value, int decimals) {
  return Join(RoundDecimal(value, decimals));
}

std::string FormatRate(double value) {
  DecimalText d = RoundDecimal(value, 6);
  while (!d.fracPart.empty() && d.fracPart.back() == '0') d.fracPart.pop_back();
  return Join(d);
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
  int64_t ms = std::isfinite(dateTime) ? std::llround(dateTime * msPerDay) : 0;
  int64_t days = ms / msPerDay;
  int64_t msOfDay = ms % msPerDay;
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
