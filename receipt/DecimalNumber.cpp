#include "receipt/DecimalNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

constexpr int kMaxDigits = 18;
// Exponents beyond this cannot change whether the value is in range; clamping keeps the count
// of a hostile exponent from overflowing.
constexpr int kExponentClamp = 100000;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= 0x20;
}

__int128 Pow10(int n) {
  __int128 r = 1;
  for (int i = 0; i < n; ++i) r *= 10;
  return r;
}

// The nearest double to units / 10^scale, correctly rounded by the standard library.
double UnitsToDouble(int64_t units, int scale) {
  char buf[48];
  const int len = std::snprintf(buf, sizeof buf, "%llde-%d", static_cast<long long>(units), scale);
  double value = 0;
  std::from_chars(buf, buf + len, value);
  return value + 0.0;  // folds -0 into 0
}

struct Digits {
  std::string significant;  // no leading or trailing zeros
  int64_t exponent = 0;     // value = significant * 10^exponent
  bool negative = false;
};

// Checks the grammar and gathers the digits; `number` is the text without blanks and sign.
std::optional<Digits> ScanDigits(std::string_view number, bool negative) {
  Digits d;
  d.negative = negative;
  std::size_t i = 0;
  int64_t fractionDigits = 0;
  bool anyDigit = false;
  bool inFraction = false;
  for (; i < number.size(); ++i) {
    const char c = number[i];
    if (c == '.' && !inFraction) {
      inFraction = true;
    } else if (IsDigit(c)) {
      anyDigit = true;
      if (inFraction) ++fractionDigits;
      if (!d.significant.empty() || c != '0') d.significant.push_back(c);
    } else {
      break;
    }
  }
  if (!anyDigit) return std::nullopt;
  int64_t exponent = 0;
  if (i < number.size()) {
    if (number[i] != 'e' && number[i] != 'E') return std::nullopt;
    ++i;
    bool expNegative = false;
    if (i < number.size() && (number[i] == '+' || number[i] == '-'))
      expNegative = number[i++] == '-';
    if (i == number.size()) return std::nullopt;
    for (; i < number.size(); ++i) {
      if (!IsDigit(number[i])) return std::nullopt;
      exponent = std::min<int64_t>(exponent * 10 + (number[i] - '0'), kExponentClamp);
    }
    if (expNegative) exponent = -exponent;
  }
  // Leading zeros of the fraction were dropped but still move the point.
  d.exponent = exponent - fractionDigits;
  while (!d.significant.empty() && d.significant.back() == '0') {
    d.significant.pop_back();
    ++d.exponent;
  }
  return d;
}

std::optional<double> ToDouble(std::string_view number, bool negative) {
  std::string text = negative ? "-" : "";
  text.append(number);
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value + 0.0;
}

void MakeExact(DecimalNumber& n, const Digits& d) {
  n.exact = false;
  if (d.significant.empty()) {
    n.exact = true;
    n.units = 0;
    n.scale = 0;
    return;
  }
  const int64_t len = static_cast<int64_t>(d.significant.size());
  if (len > kMaxDigits) return;
  int64_t units = 0;
  for (char c : d.significant) units = units * 10 + (c - '0');
  if (d.exponent >= 0) {
    if (len + d.exponent > kMaxDigits) return;
    for (int64_t k = 0; k < d.exponent; ++k) units *= 10;
    n.scale = 0;
  } else {
    if (-d.exponent > DecimalNumber::kMaxScale) return;
    n.scale = static_cast<int>(-d.exponent);
  }
  n.units = d.negative ? -units : units;
  n.exact = true;
}

template <typename T>
std::optional<T> ParseInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  __int128 value = 0;
  const __int128 limit = static_cast<__int128>(std::numeric_limits<T>::max()) + 1;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return std::nullopt;
    value = value * 10 + (text[i] - '0');
    if (value > limit) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<T>::max() || value < std::numeric_limits<T>::min()) {
    return std::nullopt;
  }
  return static_cast<T>(value);
}

}  // namespace

DecimalNumber DecimalNumber::FromUnits(int64_t units, int scale) {
  DecimalNumber n;
  n.units = units;
  n.scale = scale;
  n.approx = UnitsToDouble(units, scale);
  return n;
}

DecimalNumber DecimalNumber::FromDouble(double value) {
  if (!std::isfinite(value)) value = 0;
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec == std::errc()) {
    if (auto parsed = ParseDecimal(std::string_view(buf, end - buf))) return *parsed;
  }
  DecimalNumber n;
  n.exact = false;
  n.approx = value + 0.0;
  return n;
}

DecimalNumber Subtract(const DecimalNumber& a, const DecimalNumber& b) {
  if (a.exact && b.exact) {
    const int scale = std::max(a.scale, b.scale);
    const __int128 diff = static_cast<__int128>(a.units) * Pow10(scale - a.scale) -
                          static_cast<__int128>(b.units) * Pow10(scale - b.scale);
    if (diff > -Pow10(kMaxDigits) && diff < Pow10(kMaxDigits)) {
      return DecimalNumber::FromUnits(static_cast<int64_t>(diff), scale);
    }
  }
  return DecimalNumber::FromDouble(a.approx - b.approx);
}

DecimalNumber Abs(const DecimalNumber& a) {
  if (!a.IsNegative()) return a;
  DecimalNumber r = a;
  r.units = -a.units;
  r.approx = -a.approx;
  return r;
}

std::optional<DecimalNumber> ParseDecimal(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  std::string_view number = text.substr(begin, end - begin);
  bool negative = false;
  if (!number.empty() && (number[0] == '+' || number[0] == '-')) {
    negative = number[0] == '-';
    number.remove_prefix(1);
  }
  const auto digits = ScanDigits(number, negative);
  if (!digits) return std::nullopt;
  const auto value = ToDouble(number, negative);
  if (!value) return std::nullopt;
  DecimalNumber n;
  n.approx = *value;
  MakeExact(n, *digits);
  return n;
}

std::optional<int32_t> ParseInt32(std::string_view text) {
  return ParseInteger<int32_t>(text);
}
std::optional<int64_t> ParseInt64(std::string_view text) {
  return ParseInteger<int64_t>(text);
}

bool SameValue(double a, double b) {
  const double tolerance = std::max(1e-12, 1e-12 * std::min(std::fabs(a), std::fabs(b)));
  return std::fabs(a - b) <= tolerance;
}
