#include "receipt/DecimalNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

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

// The nearest double to units / 10^scale. Both parts are exact doubles below 2^53 and 10^22, and
// one IEEE division rounds correctly; other values go through the library's correct rounding.
double UnitsToDouble(int64_t units, int scale) {
  constexpr int64_t kExactInteger = int64_t{1} << 53;
  if (units > -kExactInteger && units < kExactInteger && scale <= 22) {
    double divisor = 1;
    for (int i = 0; i < scale; ++i) divisor *= 10;
    return static_cast<double>(units) / divisor + 0.0;  // + 0.0 folds -0 into 0
  }
  char buf[48];
  const int len = std::snprintf(buf, sizeof buf, "%llde-%d", static_cast<long long>(units), scale);
  double value = 0;
  std::from_chars(buf, buf + len, value);
  return value + 0.0;
}

// The digits of a number: value = units * 10^exponent, exact unless `tooLong`.
struct Digits {
  int64_t units = 0;  // the significant digits, leading and trailing zeros left out
  int count = 0;      // how many digits `units` holds
  int64_t exponent = 0;
  bool tooLong = false;  // more than kMaxDigits significant digits
};

class DigitCollector {
 public:
  void Add(char c) {
    if (c == '0') {
      if (digits_.count > 0 || digits_.tooLong) ++pendingZeros_;
      return;
    }
    // Zeros between significant digits become digits themselves.
    for (; pendingZeros_ > 0; --pendingZeros_) Push(0);
    Push(c - '0');
  }
  // `shift` moves the point: minus the fraction digits plus the written exponent.
  Digits Finish(int64_t shift) {
    digits_.exponent += shift + pendingZeros_;
    return digits_;
  }

 private:
  void Push(int digit) {
    if (digits_.count == kMaxDigits) digits_.tooLong = true;
    if (digits_.tooLong) {
      ++digits_.exponent;  // keeps the magnitude; the value is no longer exact anyway
      return;
    }
    digits_.units = digits_.units * 10 + digit;
    ++digits_.count;
  }
  Digits digits_;
  int64_t pendingZeros_ = 0;
};

// Reads an optional exponent part at `i`; nothing when the text does not end with a valid one.
std::optional<int64_t> ScanExponent(std::string_view number, std::size_t i) {
  if (i == number.size()) return 0;
  if (number[i] != 'e' && number[i] != 'E') return std::nullopt;
  ++i;
  bool negative = false;
  if (i < number.size() && (number[i] == '+' || number[i] == '-')) negative = number[i++] == '-';
  if (i == number.size()) return std::nullopt;
  int64_t exponent = 0;
  for (; i < number.size(); ++i) {
    if (!IsDigit(number[i])) return std::nullopt;
    exponent = std::min<int64_t>(exponent * 10 + (number[i] - '0'), kExponentClamp);
  }
  return negative ? -exponent : exponent;
}

// Checks the grammar and gathers the digits; `number` is the text without blanks and sign.
std::optional<Digits> ScanDigits(std::string_view number) {
  DigitCollector collector;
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
      collector.Add(c);
    } else {
      break;
    }
  }
  if (!anyDigit) return std::nullopt;
  const auto exponent = ScanExponent(number, i);
  if (!exponent) return std::nullopt;
  return collector.Finish(*exponent - fractionDigits);
}

// The nearest double; nothing when it is beyond the double range. `signedNumber` may start
// with "-" but not with "+".
std::optional<double> ToDouble(std::string_view signedNumber) {
  double value = 0;
  const char* end = signedNumber.data() + signedNumber.size();
  const auto [stop, ec] = std::from_chars(signedNumber.data(), end, value);
  if (ec != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
  return value + 0.0;
}

// Fills the exact form when the value fits: fewer than 19 digits, scale at most kMaxScale.
void MakeExact(DecimalNumber& n, const Digits& d, bool negative) {
  n.exact = false;
  if (d.tooLong) return;
  int64_t units = d.units;
  int scale = 0;
  if (d.count == 0) {
    units = 0;
  } else if (d.exponent >= 0) {
    if (d.count + d.exponent > kMaxDigits) return;
    for (int64_t k = 0; k < d.exponent; ++k) units *= 10;
  } else {
    if (-d.exponent > DecimalNumber::kMaxScale) return;
    scale = static_cast<int>(-d.exponent);
  }
  n.units = negative ? -units : units;
  n.scale = scale;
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
  // The library reads a minus sign but no plus sign.
  const std::string_view signedNumber =
      negative ? std::string_view(number.data() - 1, number.size() + 1) : number;
  const auto digits = ScanDigits(number);
  if (!digits) return std::nullopt;
  const auto value = ToDouble(signedNumber);
  if (!value) return std::nullopt;
  DecimalNumber n;
  n.approx = *value;
  MakeExact(n, *digits, negative);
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
