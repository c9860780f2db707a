#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "receipt/EuroConversion.h"

namespace {

double Euro(const std::string& leva) {
  return LevaToEuro(*ParseDecimal(leva)).ToDouble();
}

TEST(LevaToEuroTest, DividesByTheFixedRateAndRoundsToTheNearestCent) {
  const std::pair<const char*, double> cases[] = {
      {"10.00", 5.11},      {"20.00", 10.23},      {"-3.50", -1.79}, {"3000.00", 1533.88},
      {"9999.99", 5112.91}, {"12345.67", 6312.24}, {"0.01", 0.01},   {"0", 0.0},
      {"1.95583", 1.0},     {"-1.95583", -1.0},    {"0.005", 0.0},   {"1e3", 511.29},
  };
  for (const auto& [leva, euro] : cases) EXPECT_EQ(Euro(leva), euro) << leva;
}

TEST(LevaToEuroTest, EveryCentAmountLandsOnTheNearestEuroCent) {
  // |euroCents * rate - levaCents| must be at most half a euro cent in leva, i.e. the result is
  // the nearest cent; checked by integer arithmetic apart from the code under test.
  for (int64_t levaCents = -300000; levaCents <= 300000; levaCents += 7) {
    const DecimalNumber euro = LevaToEuro(DecimalNumber::FromUnits(levaCents, 2));
    ASSERT_TRUE(euro.exact);
    ASSERT_EQ(euro.scale, 2);
    const int64_t error =
        euro.units * LevaPerEuroRateNumerator - levaCents * LevaPerEuroRateDenominator;
    ASSERT_LE(2 * std::llabs(error), LevaPerEuroRateNumerator) << levaCents;
  }
}

TEST(LevaToEuroTest, AmountsBeyondExactRangeStayFinite) {
  const DecimalNumber huge = LevaToEuro(*ParseDecimal(std::string(300, '9')));
  EXPECT_TRUE(std::isfinite(huge.ToDouble()));
  EXPECT_GT(huge.ToDouble(), 5e299);
  // Eighteen digits of leva are exact, but the euro cents no longer fit; still the right value.
  EXPECT_DOUBLE_EQ(Euro("999999999999999999"), 511291881196218484.74);
}

}  // namespace
