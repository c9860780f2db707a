#pragma once

#include <cstdint>

#include "receipt/DecimalNumber.h"

// The lev was fixed to the euro at 1.95583 leva for one euro. Conversion divides by this rate (an
// inverted or shortened rate gives wrong cents) and rounds to the nearest cent, half a cent away
// from zero.
inline constexpr double LevaPerEuroFixedRate = 1.95583;
// The same rate as an exact fraction: 195583 / 100000.
inline constexpr int64_t LevaPerEuroRateNumerator = 195583;
inline constexpr int64_t LevaPerEuroRateDenominator = 100000;

// Euro for an amount in leva, to the cent. Exact for every amount that DecimalNumber holds
// exactly; larger or finer amounts go through double arithmetic.
DecimalNumber LevaToEuro(const DecimalNumber& leva);

// The course of a foreign currency given in leva for one unit, as euro for one unit: divided by
// the fixed rate and rounded to five decimals, half away from zero.
DecimalNumber LevaCourseToEuro(const DecimalNumber& levaPerUnit);

// dividend / divisor rounded to `scale` decimals (0..kMaxScale), half away from zero. Exact when
// both are exact and the quotient fits; otherwise through double arithmetic. A zero divisor gives
// zero.
DecimalNumber DivideRounded(const DecimalNumber& dividend, const DecimalNumber& divisor, int scale);
