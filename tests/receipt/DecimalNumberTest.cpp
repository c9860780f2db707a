/*
 * Tests the decimal reader for receipt amounts. While the digits fit, ParseDecimal yields a
 * DecimalNumber holding integer units at a decimal scale; otherwise it falls back to the nearest
 * double and clears exact. Anything that is not a finite plain or exponent decimal is rejected.
 * The file also covers exact subtraction, strict 32- and 64-bit integer parsing, and SameValue's
 * tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "receipt/DecimalNumber.h"

namespace {

struct DecimalCase {
  std::string text;
  bool isNumber;
  double value;
};

TEST(ParseDecimalTest, AcceptsPlainDecimalsAndRejectsEverythingElse) {
  // Surrounding spaces, a sign, a missing integer or fraction part and exponents are accepted.
  // Commas, hex, nan, infinity, values beyond double, incomplete exponents, inner spaces and
  // doubled signs are refused.
  const DecimalCase cases[] = {
      {"10.00", true, 10.0},
      {"-3.50", true, -3.5},
      {"  12", true, 12.0},
      {"12  ", true, 12.0},
      {"+7", true, 7.0},
      {".5", true, 0.5},
      {"5.", true, 5.0},
      {"1e3", true, 1000.0},
      {"2.5E-1", true, 0.25},
      {"007.10", true, 7.1},
      {"-0", true, 0.0},
      {"-0.000", true, 0.0},
      {"", false, 0},
      {" ", false, 0},
      {"-", false, 0},
      {".", false, 0},
      {"abc", false, 0},
      {"1,5", false, 0},
      {"0x10", false, 0},
      {"nan", false, 0},
      {"NaN", false, 0},
      {"inf", false, 0},
      {"-infinity", false, 0},
      {"1e400", false, 0},
      {"-1e400", false, 0},
      {"1e", false, 0},
      {"1e+", false, 0},
      {"1.2.3", false, 0},
      {"1 2", false, 0},
      {"--1", false, 0},
      {"1e99999999999999999999", false, 0},
      {std::string("1\0", 2), true, 1.0},  // a trailing NUL is a control character, trimmed
      {std::string("1\0"
                   "2",
                   3),
       false, 0},
  };
  for (const auto& c : cases) {
    const auto parsed = ParseDecimal(c.text);
    ASSERT_EQ(parsed.has_value(), c.isNumber) << '"' << c.text << '"';
    if (!parsed) continue;
    EXPECT_EQ(parsed->ToDouble(), c.value) << c.text;
    // signbit is needed here because -0.0 == 0.0 holds: "-0" and "-0.000" must both give positive
    // zero.
    if (c.value == 0) {
      EXPECT_FALSE(std::signbit(parsed->ToDouble())) << "no negative zero from " << c.text;
    }
  }
}

TEST(ParseDecimalTest, KeepsExactUnitsWhereTheyFit) {
  const auto price = ParseDecimal("12345.670");
  ASSERT_TRUE(price && price->exact);
  // Trailing zeros are dropped: 12345.670 is held as 1234567 at scale 2.
  EXPECT_EQ(price->units, 1234567);
  EXPECT_EQ(price->scale, 2);

  const auto big = ParseDecimal("1e17");
  ASSERT_TRUE(big && big->exact);
  // The exponent is folded into the units while the result fits in int64.
  EXPECT_EQ(big->units, 100000000000000000);

  // Too many digits for exact units: still a finite number, held as the nearest double.
  const auto huge = ParseDecimal(std::string(300, '9'));
  ASSERT_TRUE(huge);
  EXPECT_FALSE(huge->exact);
  EXPECT_TRUE(std::isfinite(huge->ToDouble()));
  EXPECT_GT(huge->ToDouble(), 9.9e299);

  // This value is not kept as exact units but as the nearest double, which still equals 1e-22.
  const auto tiny = ParseDecimal("0.0000000000000000000001");
  ASSERT_TRUE(tiny);
  EXPECT_FALSE(tiny->exact);
  EXPECT_EQ(tiny->ToDouble(), 1e-22);
}

TEST(ParseDecimalTest, HugeDigitStringsBeyondTheDoubleRangeAreNoNumbers) {
  // 401 digits or 2^20 nines lie beyond the double range and are refused rather than made
  // infinite. A fraction 2^20 digits long only adds precision and rounds to 4/3.
  EXPECT_FALSE(ParseDecimal("1" + std::string(400, '0')));
  EXPECT_FALSE(ParseDecimal(std::string(1 << 20, '9')));
  const auto longFraction = ParseDecimal("1." + std::string(1 << 20, '3'));
  ASSERT_TRUE(longFraction);
  EXPECT_DOUBLE_EQ(longFraction->ToDouble(), 4.0 / 3.0);
}

TEST(DecimalArithmeticTest, SubtractsExactlyInCents) {
  // 10.23 minus |-1.79| is 844 units at scale 2, computed exactly without going through doubles.
  const DecimalNumber net =
      Subtract(DecimalNumber::FromUnits(1023, 2), Abs(DecimalNumber::FromUnits(-179, 2)));
  EXPECT_TRUE(net.exact);
  EXPECT_EQ(net.units, 844);
  EXPECT_EQ(net.ToDouble(), 8.44);
  EXPECT_TRUE(net.IsPositive());
  // Operands of different scales are subtracted correctly: 5 at scale 0 minus 1.25 at scale 2 is
  // 3.75.
  EXPECT_EQ(Subtract(DecimalNumber::FromUnits(5, 0), DecimalNumber::FromUnits(125, 2)).ToDouble(),
            3.75);
}

// Leading spaces and a sign are accepted, but trailing spaces, hex and fractions are not. Each
// type's limits are accepted and one past them is refused.
TEST(ParseIntegerTest, ReadsDecimalIntegersWithinRange) {
  struct Case {
    std::string text;
    std::optional<int64_t> as32, as64;
  };
  const Case cases[] = {
      {"17", 17, 17},
      {"  -5", -5, -5},
      {"+3", 3, 3},
      {"2147483647", 2147483647, 2147483647},
      {"-2147483648", std::numeric_limits<int32_t>::min(), -2147483648LL},
      {"2147483648", std::nullopt, 2147483648LL},
      {"9223372036854775807", std::nullopt, std::numeric_limits<int64_t>::max()},
      {"-9223372036854775808", std::nullopt, std::numeric_limits<int64_t>::min()},
      {"9223372036854775808", std::nullopt, std::nullopt},
      {std::string(1000, '9'), std::nullopt, std::nullopt},
      {"12 ", std::nullopt, std::nullopt},
      {"0x10", std::nullopt, std::nullopt},
      {"1.0", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto v32 = ParseInt32(c.text);
    const auto v64 = ParseInt64(c.text);
    // v32 is widened to int64 so one expectation column serves both parsers.
    EXPECT_EQ(v32 ? std::optional<int64_t>(*v32) : std::nullopt, c.as32) << c.text;
    EXPECT_EQ(v64, c.as64) << c.text;
  }
}

// Near zero the tolerance is absolute, lying between 1e-13 and 1e-11. At 2147483647 a difference
// of 0.001 still counts as equal while a difference of 1 does not.
TEST(SameValueTest, ToleranceIsRelativeForLargeValues) {
  EXPECT_TRUE(SameValue(2147483647.0, 2147483647.0 + 1e-3));
  EXPECT_FALSE(SameValue(2147483647.0, 2147483646.0));
  EXPECT_TRUE(SameValue(0.0, 1e-13));
  EXPECT_FALSE(SameValue(0.0, 1e-11));
  EXPECT_TRUE(SameValue(0.1 + 0.2, 0.3));
}

}  // namespace
