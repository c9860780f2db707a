/*
 * Tests how calendar dates and journal timestamps become day counts held as doubles, with day 0 at
 * 1899-12-30 and the time of day as the fraction. It also tests the receipt header's setter, which
 * takes the same text with a 'T' separator. Invalid dates come back as empty optionals, while the
 * setter throws.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "receipt/DateTimeText.h"
#include "receipt/RecieptUnit.h"

namespace {

TEST(EncodeDateTest, CountsDaysFromTheEndOf1899) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
  // 1900 is no leap year here: 1899-12-31 is 1 and 1900-01-01 is 2, and adding 31 + 28 days gives
  // 61.
  EXPECT_EQ(EncodeDate(1900, 3, 1), 61.0);
  EXPECT_EQ(EncodeDate(2024, 12, 31), 45657.0);
  EXPECT_EQ(EncodeDate(2026, 1, 1), EuroCutOverDate);
  EXPECT_EQ(EncodeDate(2024, 2, 29), 45351.0);
  // EncodeDate returns an optional, so EXPECT_FALSE means the date was refused.
  EXPECT_FALSE(EncodeDate(2023, 2, 29));
  EXPECT_FALSE(EncodeDate(2024, 4, 31));
  EXPECT_FALSE(EncodeDate(0, 1, 1));
}

TEST(ParseDateTimeTest, ReadsJournalDateTimes) {
  struct Case {
    std::string text;
    std::optional<double> value;
  };
  const double day = 45657;  // 2024-12-31
  // One-digit months, days and hours are accepted, seconds are optional and runs of spaces are
  // allowed. Any other shape is refused.
  const Case cases[] = {
      {"2024-12-31 23:59:59", day + 86399.0 / 86400},
      {"2024-12-31 23:59", day + 1439.0 / 1440},
      {" 2024-12-31  8:05 ", day + (8 * 60 + 5) / 1440.0},
      {"2024-12-31", day},
      {"2024-1-5 00:00", *EncodeDate(2024, 1, 5)},
      {"1899-12-29 12:00", -1.5},
      {"2024-12-31T10:00", std::nullopt},
      {"2024-13-01 10:00", std::nullopt},
      {"2024-12-31 24:00", std::nullopt},
      {"2024-12-31 10:60", std::nullopt},
      {"2024-12-31 10", std::nullopt},
      {"2024-12-31 10:00:00 x", std::nullopt},
      {"24-12-31 10:00", std::nullopt},
      {"31.12.2024 10:00", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto parsed = ParseDateTime(c.text);
    ASSERT_EQ(parsed.has_value(), c.value.has_value()) << c.text;
    if (parsed) {
      EXPECT_DOUBLE_EQ(*parsed, *c.value) << c.text;
    }
  }
}

TEST(SetDateTimeTextTest, ReplacesTheFirstCapitalTAndReportsBadTexts) {
  TRecieptHeader header;
  header.SetDateTimeText("2026-01-01T00:00");
  EXPECT_EQ(header.DateTime, EuroCutOverDate);
  try {
    header.SetDateTimeText("2026-01-01t00:00");
    FAIL() << "a lower-case t is no separator";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "'2026-01-01t00:00' is not a valid date and time");
  }
  // A rejected text leaves DateTime at its previous value.
  EXPECT_EQ(header.DateTime, EuroCutOverDate);
}

}  // namespace
