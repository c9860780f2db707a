/*
 * Turns journal date text into a day count since 1899-12-30, with the time of day as the fraction.
 * The readers share one position `pos`: ReadNumber, Expect and ReadTime each move it past what
 * they accept. ParseDateTime checks the shape, passes the date to EncodeDate to check the
 * calendar, and then adds the time. EncodeDate adds a fixed offset to DaysFromCivil's count from
 * 1970.
 */
#include "receipt/DateTimeText.h"

#include <cstdint>

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= 0x20;
}

// Reads minDigits..maxDigits digits at `pos`.
std::optional<int> ReadNumber(std::string_view text, std::size_t& pos, int minDigits,
                              int maxDigits) {
  int value = 0;
  int count = 0;
  // Stops after maxDigits even when more digits follow; an extra fifth digit in a year is then
  // left for Expect('-'), which fails.
  while (pos < text.size() && count < maxDigits && IsDigit(text[pos])) {
    value = value * 10 + (text[pos++] - '0');
    ++count;
  }
  if (count < minDigits) return std::nullopt;
  return value;
}

bool Expect(std::string_view text, std::size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

bool IsLeapYear(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // m is 1..12 here, because EncodeDate checks the month before it checks the day.
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// Days from 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Counts Jan and Feb with the previous year, so a leap day falls at the end of the counting
  // year. For 1970-01-01: y=1969, era=4, yoe=369, doy=306, doe=135080, and 584388+135080-719468
  // gives 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct TimeOfDay {
  int hour = 0, minute = 0, second = 0;
};

std::optional<TimeOfDay> ReadTime(std::string_view text, std::size_t& pos) {
  TimeOfDay t;
  const auto h = ReadNumber(text, pos, 1, 2);
  if (!h || !Expect(text, pos, ':')) return std::nullopt;
  const auto m = ReadNumber(text, pos, 1, 2);
  if (!m) return std::nullopt;
  t.hour = *h;
  t.minute = *m;
  // Seconds are optional and stay 0 when absent.
  if (pos < text.size() && text[pos] == ':') {
    ++pos;
    const auto s = ReadNumber(text, pos, 1, 2);
    if (!s) return std::nullopt;
    t.second = *s;
  }
  // Hour 24 and minute or second 60 are rejected.
  if (t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
  return t;
}

}  // namespace

std::optional<double> EncodeDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12) return std::nullopt;
  if (day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
  // 1970-01-01 is day 25569 counted from 1899-12-30.
  constexpr int64_t kDaysFrom1899To1970 = 25569;
  return static_cast<double>(DaysFromCivil(year, month, day) + kDaysFrom1899To1970);
}

std::optional<double> ParseDateTime(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  const auto y = ReadNumber(text, pos, 4, 4);
  if (!y || !Expect(text, pos, '-')) return std::nullopt;
  const auto m = ReadNumber(text, pos, 1, 2);
  if (!m || !Expect(text, pos, '-')) return std::nullopt;
  const auto d = ReadNumber(text, pos, 1, 2);
  if (!d) return std::nullopt;
  const auto date = EncodeDate(*y, *m, *d);
  if (!date) return std::nullopt;
  std::size_t afterDate = pos;
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  TimeOfDay time;
  if (pos < text.size()) {
    // Needs a blank between the date and the time, so "2024-01-0512:00" is rejected.
    if (pos == afterDate) return std::nullopt;
    const auto t = ReadTime(text, pos);
    if (!t) return std::nullopt;
    time = *t;
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    if (pos < text.size()) return std::nullopt;
  }
  // For example, 18:00 gives 64800/86400 = 0.75.
  const double fraction = (time.hour * 3600.0 + time.minute * 60.0 + time.second) / 86400.0;
  // Before 1899-12-30 the day number is negative and the time still counts away from zero.
  return *date < 0 ? *date - fraction : *date + fraction;
}
