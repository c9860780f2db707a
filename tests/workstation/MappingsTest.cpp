/*
 * Tests the small text mappings the refund screens and the command line rely on. It covers
 * tax-group and payment-type letters, yes/no words, receipt and journal-port numbers read from
 * input, the operator text chosen for a printer error code, and day numbers formatted as
 * day.month.year with the time. Each test feeds a table of inputs and expects exact outputs, so
 * any edge case not listed here is not pinned down.
 */
#include <gtest/gtest.h>

#include "base/StrResUnit.h"
#include "platform/Cp1251.h"
#include "refund/DateTimeText.h"
#include "refund/LetterMappings.h"
#include "refund/PrinterErrorText.h"
#include "refund/SearchInput.h"

namespace {

using platform::Cp;

TEST(LetterMappings, TaxGroupsPayTypesAndYesNo) {
  const std::string groups = Cp("АБВГДЕЖЗ");
  // Group g is the byte at index g - 1, so groups 1 to 8 follow the order of the string.
  for (int g = 1; g <= 8; ++g) EXPECT_EQ(TaxGroupLetter(g), groups[g - 1]) << g;
  // An out-of-range group such as 50 still yields a byte of its own; only the wrapping codes below
  // give '?'.
  EXPECT_EQ(static_cast<unsigned char>(TaxGroupLetter(50)), 241);  // refused by the driver
  // Groups whose code would wrap past one byte onto a real group give a refused byte instead.
  for (int g : {257, 256 + 1, -191, -1000, 2147483647}) EXPECT_EQ(TaxGroupLetter(g), '?') << g;

  // Types 1 to 11 have letters of their own; 12, zero, negatives and the largest int all fall back
  // to 'P', the same letter as type 1.
  const std::pair<int, char> pays[] = {
      {1, 'P'}, {2, 'N'},  {3, 'C'},  {4, 'D'},  {5, 'I'}, {6, 'J'},  {7, 'K'},         {8, 'L'},
      {9, 'M'}, {10, 'Q'}, {11, 'R'}, {12, 'P'}, {0, 'P'}, {-3, 'P'}, {2147483647, 'P'}};
  for (const auto& [type, letter] : pays) EXPECT_EQ(PayTypeLetter(type), letter) << type;
  EXPECT_STREQ(BoolToYesNo(true), "Yes");
  EXPECT_STREQ(BoolToYesNo(false), "No");
}

TEST(SearchInput, ReceiptNumbersAndPortNumbers) {
  // Leading spaces and a '+' are accepted, while trailing whitespace, an exponent, blank text and
  // values past the int range all give -1; negative numbers are returned as they are.
  const std::pair<std::string, int> numbers[] = {{"12", 12},
                                                 {" 12", 12},
                                                 {"12 ", -1},
                                                 {"0", 0},
                                                 {"-5", -5},
                                                 {"abc", -1},
                                                 {"", -1},
                                                 {"  ", -1},
                                                 {"1e3", -1},
                                                 {"+7", 7},
                                                 {"12\t", -1},
                                                 {"2147483648", -1},
                                                 {"99999999999999999999", -1}};
  for (const auto& [text, value] : numbers) EXPECT_EQ(RecieptNumberOf(text), value) << text;

  // A missing or non-numeric suffix gives port 1; suffixes above 255 or below zero give -1.
  const std::pair<std::string, int> ports[] = {{"COM12", 12},  {"COM1", 1},    {"COMX", 1},
                                               {"COM", 1},     {"", 1},        {"COM255", 255},
                                               {"COM256", -1}, {"COM300", -1}, {"COM-4", -1}};
  for (const auto& [name, value] : ports) EXPECT_EQ(JournalPortNumber(name), value) << name;
}

TEST(DescribePrinterError, ChoosesTheOperatorTextByCode) {
  const auto english = [](int code) { return "english " + std::to_string(code); };
  // Codes outside the listed groups, such as 205 and 0, get the storno print error followed by
  // "\r" and the second text.
  const std::pair<int, std::string> cases[] = {{101, msgCommError},
                                               {107, msgCommError},
                                               {210, msgNoPaper},
                                               {211, msgFiscalMemoryError},
                                               {214, msgFiscalMemoryError},
                                               {218, msgPrinterHardwareError},
                                               {251, msgPrinterHardwareError},
                                               {224, msgKlenEnd},
                                               {205, msgStornoPrintError + "\renglish 205"},
                                               {0, msgStornoPrintError + "\renglish 0"}};
  for (const auto& [code, text] : cases)
    EXPECT_EQ(DescribePrinterError(code, "plain", english), text) << code;

  EXPECT_EQ(Cp("Моля, заредете хартия в принтера. Няма хартия"), msgNoPaper);
  // Everything after the first "#" follows a "\r\n", including its leading space and any later
  // "#".
  EXPECT_EQ(DescribePrinterError(210, "Cmd failed # PAPER OUT # again", english),
            msgNoPaper + "\r\n PAPER OUT # again");
  // Overflow text in the message adds the partial-storno note after "\r\r".
  EXPECT_EQ(DescribePrinterError(224, "x Overflow of some fields", english),
            msgKlenEnd + "\r\r" + msgPartialStorno);
  // "#" wins over the overflow text.
  EXPECT_EQ(DescribePrinterError(224, "Overflow of some fields #P", english), msgKlenEnd + "\r\nP");
}

TEST(DateTimeText, DayNumbersToDayMonthYear) {
  // Day 0 is midnight of 30.12.1899. Infinite and huge values fall back to that same date.
  EXPECT_EQ(FormatDateTimeDMY(0), "30.12.1899 00:00:00");
  // 2024-03-05 14:07:09 is day 45356 plus the time.
  EXPECT_EQ(FormatDateTimeDMY(45356 + (14 * 3600 + 7 * 60 + 9) / 86400.0), "05.03.2024 14:07:09");
  // Day 46023 is 01.01.2026, so one second less is the last second of 2025.
  EXPECT_EQ(FormatDateTimeDMY(46023 - 1.0 / 86400), "31.12.2025 23:59:59");
  EXPECT_EQ(FormatDateTimeDMY(46023 - 1e-9), "01.01.2026 00:00:00");  // rounds to the ms
  EXPECT_EQ(FormatDateTimeDMY(1.0 / 0.0), "30.12.1899 00:00:00");
  EXPECT_EQ(FormatDateTimeDMY(1e300), "30.12.1899 00:00:00");
}

}  // namespace
