#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// A decimal number read from text, kept exactly where it fits: units / 10^scale with fewer than
// 19 significant digits. Anything larger or finer is kept only as the nearest double. Either way
// the value is finite.
struct DecimalNumber {
  static constexpr int kMaxScale = 18;

  bool exact = true;
  int64_t units = 0;  // |units| < 10^18 when exact
  int scale = 0;      // 0..kMaxScale when exact
  double approx = 0;  // the nearest double to the value, never -0, inf or NaN

  static DecimalNumber FromUnits(int64_t units, int scale);
  static DecimalNumber FromDouble(double value);

  double ToDouble() const { return approx; }
  bool IsNegative() const { return exact ? units < 0 : approx < 0; }
  bool IsPositive() const { return exact ? units > 0 : approx > 0; }
};

// a - b, exact when both are exact and the difference fits.
DecimalNumber Subtract(const DecimalNumber& a, const DecimalNumber& b);
DecimalNumber Abs(const DecimalNumber& a);

// Reads a decimal number: blanks around it, an optional sign, digits with an optional "." part
// (the full stop always, never the locale) and an optional exponent. Hexadecimal, "nan", "inf",
// empty digit strings and values beyond the double range are not numbers.
std::optional<DecimalNumber> ParseDecimal(std::string_view text);

// Reads a decimal integer: leading blanks and an optional sign, then digits only. Values outside
// the type's range are not numbers.
std::optional<int32_t> ParseInt32(std::string_view text);
std::optional<int64_t> ParseInt64(std::string_view text);

// Two decimal values are equal when they differ by at most max(1e-12, 1e-12 * min(|a|, |b|)).
bool SameValue(double a, double b);
