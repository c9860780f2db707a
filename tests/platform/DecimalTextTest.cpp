/*
 * Tests FormatFixed, which writes a double as fixed-point text with a given number of decimals. It
 * rounds half away from zero on the decimal value as written, not on the double's binary
 * approximation, and gives words for NaN and the infinities.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/DecimalText.h"

using platform::FormatFixed;

namespace {

struct FormatCase {
  double value;
  int decimals;
  const char* text;
};

TEST(FormatFixedTest, RoundsTheDecimalValueHalfAwayFromZero) {
  // 2.675 and 1.005 lie just below the half in binary yet expect the upward digit. Results that
  // round to zero, such as -0.001, lose the minus sign, and a negative decimals count gives no
  // fraction: -4 with 3.14159 gives "3".
  const FormatCase cases[] = {
      {2.675, 2, "2.68"},
      {-2.675, 2, "-2.68"},
      {-5, 2, "-5.00"},
      {0, 2, "0.00"},
      {-0.0, 2, "0.00"},
      {-0.001, 2, "0.00"},
      {-0.005, 2, "-0.01"},
      {1.005, 2, "1.01"},
      {0.125, 2, "0.13"},
      {9.995, 2, "10.00"},
      {-99.995, 2, "-100.00"},
      {999.9995, 3, "1000.000"},
      {1.0005, 3, "1.001"},
      {2, 3, "2.000"},
      {1.95583, 5, "1.95583"},
      {0.51129, 5, "0.51129"},
      {1e-7, 5, "0.00000"},
      {5e-6, 5, "0.00001"},
      {1533.88, 2, "1533.88"},
      {8.44, 2, "8.44"},
      {0.1 + 0.2, 2, "0.30"},
      {12.5, 0, "13"},
      {-12.5, 0, "-13"},
      {3.14159, -4, "3"},
      {1e21, 2, "1000000000000000000000.00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text) << c.value << " / " << c.decimals;
  }
}

TEST(FormatFixedTest, ExtremeValuesGiveText) {
  // NaN and the infinities print as upper-case words with their sign.
  EXPECT_EQ(FormatFixed(std::numeric_limits<double>::quiet_NaN(), 2), "NAN");
  EXPECT_EQ(FormatFixed(std::numeric_limits<double>::infinity(), 2), "INF");
  EXPECT_EQ(FormatFixed(-std::numeric_limits<double>::infinity(), 2), "-INF");
  // The largest double prints every digit: 309 integer digits plus the point and two decimals make
  // 312 characters.
  EXPECT_EQ(FormatFixed(std::numeric_limits<double>::max(), 2).size(), 309u + 3u);
  EXPECT_EQ(FormatFixed(std::numeric_limits<double>::denorm_min(), 2), "0.00");
  // A tiny negative value rounds to zero and loses its sign even with 30 places.
  EXPECT_EQ(FormatFixed(-std::numeric_limits<double>::denorm_min(), 30),
            "0.000000000000000000000000000000");
}

}  // namespace
