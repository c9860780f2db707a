#include "receipt/EuroConversion.h"

#include <cmath>

namespace {

__int128 Pow10(int n) {
  __int128 r = 1;
  for (int i = 0; i < n; ++i) r *= 10;
  return r;
}

__int128 DivideRoundHalfAway(__int128 numerator, __int128 denominator) {
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  __int128 quotient = numerator / denominator;
  const __int128 remainder = numerator % denominator;
  const __int128 twiceRest = 2 * (remainder < 0 ? -remainder : remainder);
  if (twiceRest >= denominator) quotient += numerator < 0 ? -1 : 1;
  return quotient;
}

DecimalNumber ApproximateQuotient(double dividend, double divisor, int scale) {
  const double quotient = dividend / divisor;
  const double factor = std::pow(10.0, scale);
  // Far beyond any real amount the last decimal is below the double's resolution; rounding would
  // only risk overflow there.
  if (!std::isfinite(quotient * factor) || std::fabs(quotient) >= 1e13) {
    return DecimalNumber::FromDouble(std::isfinite(quotient) ? quotient : 0);
  }
  return DecimalNumber::FromDouble(std::round(quotient * factor) / factor);
}

// 1.95583, exact.
DecimalNumber Rate() {
  return DecimalNumber::FromUnits(LevaPerEuroRateNumerator, 5);
}

}  // namespace

DecimalNumber DivideRounded(const DecimalNumber& dividend, const DecimalNumber& divisor,
                            int scale) {
  if (divisor.exact ? divisor.units == 0 : divisor.approx == 0)
    return DecimalNumber::FromUnits(0, scale);
  // quotient units = a.units * 10^(b.scale + scale) / (10^a.scale * b.units). With |units| below
  // 10^18 the numerator stays below 10^38 while b.scale + scale is at most 20, and the
  // denominator below 10^37: both fit 128 bits.
  const bool fits = dividend.exact && divisor.exact && divisor.scale + scale <= 20 &&
                    scale <= DecimalNumber::kMaxScale;
  if (!fits) return ApproximateQuotient(dividend.approx, divisor.approx, scale);
  const __int128 numerator = static_cast<__int128>(dividend.units) * Pow10(divisor.scale + scale);
  const __int128 denominator = Pow10(dividend.scale) * divisor.units;
  const __int128 units = DivideRoundHalfAway(numerator, denominator);
  const __int128 limit = Pow10(18);
  if (units > -limit && units < limit) {
    return DecimalNumber::FromUnits(static_cast<int64_t>(units), scale);
  }
  return DecimalNumber::FromDouble(static_cast<double>(units) / std::pow(10.0, scale));
}

DecimalNumber LevaToEuro(const DecimalNumber& leva) {
  return DivideRounded(leva, Rate(), 2);
}

DecimalNumber LevaCourseToEuro(const DecimalNumber& levaPerUnit) {
  return DivideRounded(levaPerUnit, Rate(), 5);
}
