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

TEST(LevaCourseToEuroTest, DividesByTheFixedRateToFiveDecimals) {
  const std::pair<const char*, double> cases[] = {
      {"1.80000", 0.92033}, {"1.95583", 1.0}, {"2", 1.02258}, {"0.5", 0.25565}, {"1000", 511.29188},
  };
  for (const auto& [leva, euro] : cases)
    EXPECT_EQ(LevaCourseToEuro(*ParseDecimal(leva)).ToDouble(), euro) << leva;
}

TEST(DivideRoundedTest, RoundsHalfAwayFromZeroAndSurvivesZeroAndHugeFigures) {
  auto divide = [](const char* a, const char* b, int scale) {
    return DivideRounded(*ParseDecimal(a), *ParseDecimal(b), scale).ToDouble();
  };
  EXPECT_EQ(divide("1", "3", 2), 0.33);
  EXPECT_EQ(divide("-2", "3", 2), -0.67);
  EXPECT_EQ(divide("0.05", "2", 2), 0.03);  // 0.025: half a cent goes away from zero
  EXPECT_EQ(divide("-0.05", "2", 2), -0.03);
  EXPECT_EQ(divide("1.80", "1.8", 2), 1.0);
  EXPECT_EQ(divide("5", "0", 2), 0.0);
  EXPECT_TRUE(std::isfinite(divide("1e300", "1e-300", 2)));
  EXPECT_DOUBLE_EQ(divide("1", "0.000000000000000001", 5), 1e18);
}

TEST(LevaToEuroTest, AmountsBeyondExactRangeStayFinite) {
  const DecimalNumber huge = LevaToEuro(*ParseDecimal(std::string(300, '9')));
  EXPECT_TRUE(std::isfinite(huge.ToDouble()));
  EXPECT_GT(huge.ToDouble(), 5e299);
  // Eighteen digits of leva are exact, but the euro cents no longer fit; still the right value.
  EXPECT_DOUBLE_EQ(Euro("999999999999999999"), 511291881196218484.74);
}

}  // namespace
