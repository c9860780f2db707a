/*
 * Tests the field helpers for printer text: escaping, splitting at commas or blanks, numbers that
 * must fill the whole field, trimming, stripping error marks, and the fixed, rate and date
 * formats.
 */
#include <gtest/gtest.h>

#include "printer/NumberFormat.h"
#include "printer/TextFields.h"

using namespace printer;

TEST(TextFields, EscapeTextReplacesTheSixCharactersAndTab) {
  // A caret already in the text is left alone, and text is not unescaped first, so "&amp;" gains a
  // second layer.
  EXPECT_EQ(EscapeText("a\r\nb,<c>&^d"), "a^xd;^xa;b^x2c;^lt;c^gt;^amp;^d");
  EXPECT_EQ(EscapeText("Name\t\xC1"), "Name^x9;\xC1");  // no field separator slips through
  EXPECT_EQ(EscapeText("&amp;"), "^amp;amp;");
}

TEST(TextFields, NextFieldKeepsBlanksOfTheNextField) {
  std::string rest = "a, b,,c";
  std::string field;
  // The field is cut at the first comma without trimming, so " b" keeps its blank; two commas in a
  // row and an empty rest both give "".
  NextField(rest, field);
  EXPECT_EQ(field, "a");
  EXPECT_EQ(rest, " b,,c");
  NextField(rest, field);
  EXPECT_EQ(field, " b");
  NextField(rest, field);
  EXPECT_EQ(field, "");
  NextField(rest, field);
  EXPECT_EQ(field, "c");
  EXPECT_EQ(rest, "");
  NextField(rest, field);
  EXPECT_EQ(field, "");
}

TEST(TextFields, NextWordSkipsAllBlanksAfterTheWord) {
  std::string rest = "1.00   01JAN20 1200,X Y";
  std::string field;
  // Only blanks end a word, so "1200,X" stays whole, and every blank after it is skipped.
  NextWord(rest, field);
  EXPECT_EQ(field, "1.00");
  EXPECT_EQ(rest, "01JAN20 1200,X Y");
  NextWord(rest, field);
  NextWord(rest, field);
  EXPECT_EQ(field, "1200,X");
  NextWord(rest, field);
  EXPECT_EQ(field, "Y");
  EXPECT_EQ(rest, "");
}

TEST(TextFields, CountFieldsCountsNonEmptyRuns) {
  const std::pair<const char*, int> cases[] = {{"", 0},    {",", 0},   {"a", 1},    {"a,,b", 2},
                                               {",a,", 1}, {" , ", 2}, {"1,2,3", 3}};
  // Each non-empty run between commas counts, blanks included, so " , " counts 2.
  for (auto [text, count] : cases) EXPECT_EQ(CountFields(text), count) << text;
}

TEST(TextFields, NumbersMustBeWholeFields) {
  EXPECT_EQ(ParseInt32("117"), 117);
  EXPECT_EQ(ParseInt32("-5"), -5);
  EXPECT_EQ(ParseInt32("+5"), 5);
  EXPECT_EQ(ParseInt64("99999999999"), 99999999999LL);
  // 2147483648 is one past the int32 maximum, so overflow gives no value, just like blanks, hex or
  // a second sign.
  for (const char* bad : {"", " 1", "1 ", "1a", "+-1", "2147483648", "0x10"}) {
    EXPECT_FALSE(ParseInt32(bad)) << bad;
  }
  EXPECT_DOUBLE_EQ(*ParseDecimal("12345"), 12345);
  EXPECT_DOUBLE_EQ(*ParseDecimal("-12.5"), -12.5);
  for (const char* bad : {"", ".", "-", "1e5", "inf", "nan", "1,5", "1.2.3", " 1"}) {
    EXPECT_FALSE(ParseDecimal(bad)) << bad;
  }
}

TEST(TextFields, TrimAndErrorMarks) {
  // Length 10 keeps the leading NUL, which is trimmed along with the blanks, tab and CR LF.
  EXPECT_EQ(TrimText(std::string("\x00 \t a b \r\n", 10)), "a b");
  EXPECT_TRUE(IsBlank(" \t"));
  EXPECT_EQ(StripErrorMarks("E:1234"), "1234");
  EXPECT_EQ(StripErrorMarks("\xA2"
                            "E:E:x"),
            "x");
}

TEST(NumberFormat, FixedRoundsTheDecimalValueHalfAwayFromZero) {
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {12.3, 2, "12.30"}, {-5, 2, "-5.00"},    {2.675, 2, "2.68"}, {-2.675, 2, "-2.68"},
      {1.005, 2, "1.01"}, {0.125, 2, "0.13"},  {2.5, 3, "2.500"},  {9.9995, 3, "10.000"},
      {0, 2, "0.00"},     {-0.001, 2, "0.00"}, {0.5, 0, "1"},      {1234567.891, 2, "1234567.89"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text) << c.value;
}

TEST(NumberFormat, RateDropsTrailingZeros) {
  // At most six decimals are kept, then trailing zeros and a bare point are dropped.
  EXPECT_EQ(FormatRate(1.95583), "1.95583");
  EXPECT_EQ(FormatRate(2), "2");
  EXPECT_EQ(FormatRate(0.1234567), "0.123457");
}

TEST(NumberFormat, IsoDateTime) {
  // 5 March 2024 14:07:09
  double dt = 45356 + (14 * 3600 + 7 * 60 + 9) / 86400.0;
  EXPECT_EQ(FormatIsoDateTime(dt), "2024-03-05T14:07:09");
  // Day 1 is 1899-12-31, so day 0 is 1899-12-30, and the fraction gives the time of day.
  EXPECT_EQ(FormatIsoDateTime(1), "1899-12-31T00:00:00");
  EXPECT_EQ(FormatIsoDateTime(45658 - 1e-10), "2025-01-01T00:00:00");  // rounds to the ms
  EXPECT_EQ(FormatIsoDateTime(45657.5), "2024-12-31T12:00:00");
}
