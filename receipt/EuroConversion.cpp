#include "receipt/EuroConversion.h"

#include <cmath>

namespace {

__int128 Pow10(int n) {
  __int128 r = 1;
  for (int i = 0; i < n; ++i) r *= 10;
  return r;
}

__int128 DivideRoundHalfAway(__int128 numerator, __int128 denominator) {
  __int128 quotient = numerator / denominator;
  const __int128 remainder = numerator % denominator;
  const __int128 twiceRest = 2 * (remainder < 0 ? -remainder : remainder);
  if (twiceRest >= denominator) quotient += numerator < 0 ? -1 : 1;
  return quotient;
}

DecimalNumber ApproximateLevaToEuro(double leva) {
  const double euro = leva / LevaPerEuroFixedRate;
  // Far beyond any real amount a cent is below the double's resolution; rounding would only
  // risk overflow there.
  if (std::fabs(euro) >= 1e13) return DecimalNumber::FromDouble(euro);
  return DecimalNumber::FromDouble(std::round(euro * 100) / 100);
}

}  // namespace

DecimalNumber LevaToEuro(const DecimalNumber& leva) {
  if (!leva.exact) return ApproximateLevaToEuro(leva.approx);
  // cents = units / 10^scale * 100 * denominator / numerator; |units| < 10^18, so the product
  // stays below 10^25 and the divisor below 2 * 10^23: both fit 128 bits.
  const __int128 numerator = static_cast<__int128>(leva.units) * 100 * LevaPerEuroRateDenominator;
  const __int128 denominator = Pow10(leva.scale) * LevaPerEuroRateNumerator;
  const __int128 cents = DivideRoundHalfAway(numerator, denominator);
  const __int128 limit = Pow10(18);
  if (cents > -limit && cents < limit) {
    return DecimalNumber::FromUnits(static_cast<int64_t>(cents), 2);
  }
  return DecimalNumber::FromDouble(static_cast<double>(cents) / 100);
}
