// The simulated printer's receipt arithmetic, request by request, without a line.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>

#include "devsim/PrinterSim.h"
#include "devsim/PrinterSimArithmetic.h"

namespace {

using devsim::ReceiptArithmetic;
using devsim::Rounding;
using Verdict = ReceiptArithmetic::Verdict;

TEST(ReceiptArithmetic, ValuesAreExactAndRoundedToTheCentHalfAwayFromZero) {
  struct Case {
    const char* request;
    int64_t amount;
  };
  const Case sales[] = {
      {"Bread\t\xC1"
       "0.66*3.000",
       198},
      {"\t\xC0"
       "0.01*0.500",
       1},  // 0.005
      {"\t\xC0"
       "0.01*0.499",
       0},  // 0.00499
      {"\t\xC0"
       "1.25*0.333",
       42},  // 0.41625
      {"\t\xC0"
       "-1.25*0.333",
       -42},  // half away from zero, also below it
      {"\t\xC7"
       "1.07*2.500",
       268},  // 2.675 exactly: no binary fraction in the way
      {"\t\xC0"
       "10.00*2.000,-10.00",
       1800},
  };
  for (const Case& c : sales) {
    // A fresh receipt for each case, so its total equals the one sale's amount.
    ReceiptArithmetic sums;
    const auto outcome = sums.Sell(c.request);
    ASSERT_EQ(outcome.verdict, Verdict::kDone) << c.request;
    EXPECT_EQ(outcome.amount, c.amount) << c.request;
    EXPECT_EQ(sums.Total(), c.amount) << c.request;
  }
}

TEST(ReceiptArithmetic, DiscountsApplyToTheLastArticleOrTheSubtotal) {
  ReceiptArithmetic sums;
  // A discount with no article before it is not allowed.
  EXPECT_EQ(sums.DiscountLast("P,-10.00").verdict, Verdict::kNotAllowed);  // no article yet
  sums.Sell(
      "\t\xC1"
      "2.50*2.000");
  EXPECT_EQ(sums.DiscountLast("P,-10.00").amount, -50);
  sums.Sell(
      "\t\xC1"
      "3.00");
  EXPECT_EQ(sums.Subtotal("10").amount, 0);
  // -5 % of the 7.50 subtotal is -0.375, which rounds to -38. The "10;" form in the next line
  // takes a fixed amount instead of a percentage.
  EXPECT_EQ(sums.Subtotal("10,-5.00").amount, -38);  // -0.375 of 7.50
  EXPECT_EQ(sums.Subtotal("10;-1.00").amount, -100);
  // 500 + 300 - 50 - 38 - 100 = 612.
  EXPECT_EQ(sums.Total(), 612);
  // Group 1 holds 800 sold less the 50 article discount. Subtotal adjustments are not counted in
  // it, and Items counts only the sales.
  EXPECT_EQ(sums.ByGroup()[1], 750);
  EXPECT_EQ(sums.Items(), 2);
}

TEST(ReceiptArithmetic, PaymentsCountInThePrintersCurrency) {
  ReceiptArithmetic sums;
  sums.Sell(
      "\t\xC1"
      "9.20");
  EXPECT_FALSE(sums.HasPayment());
  // 5.00 at a rate of 0.919 is 4.595, which rounds to 460 and leaves 920 - 460 = 460 due.
  EXPECT_EQ(sums.Pay("\tP+5.00,0.919,USD").amount, 460);  // 4.595
  EXPECT_TRUE(sums.HasPayment());
  EXPECT_EQ(sums.Due(), 460);
  EXPECT_EQ(sums.Pay("\tP+4.00").amount, 400);
  EXPECT_EQ(sums.Pay("\tP+1.00,L").amount, 100);
  // 460 - 400 - 100 = -40, so a negative Due means change.
  EXPECT_EQ(sums.Due(), -40);  // change
  EXPECT_EQ(sums.Pay("\tP-1.00").verdict, Verdict::kRefused);
  EXPECT_EQ(sums.Paid(), 960);
}

// Every value the printer derives follows its rounding; only exact halves tell the two apart.
TEST(ReceiptArithmetic, APrinterThatRoundsHalfToEvenDoesSoWhereverItRounds) {
  struct Case {
    const char* what;
    int64_t awayFromZero, halfEven;
  };
  const auto sell = [](ReceiptArithmetic& s, const char* figures) {
    return s.Sell(std::string("\t\xC0") + figures).amount;
  };
  // Each run is applied to two fresh instances, one for each rounding mode. The expected table
  // below lists the results in the same order.
  const std::function<int64_t(ReceiptArithmetic&)> runs[] = {
      [&](ReceiptArithmetic& s) { return sell(s, "0.01*0.500"); },   // 0.005
      [&](ReceiptArithmetic& s) { return sell(s, "0.03*0.500"); },   // 0.015
      [&](ReceiptArithmetic& s) { return sell(s, "-0.01*0.500"); },  // -0.005
      [&](ReceiptArithmetic& s) { return sell(s, "1.25*0.333"); },   // 0.41625: no half
      [&](ReceiptArithmetic& s) { return sell(s, "0.05,-10.00"); },  // 0.05 less 0.005
      [&](ReceiptArithmetic& s) {  // 0.05 less 10 % of the last article: -0.005
        sell(s, "0.05");
        return s.DiscountLast("P,-10.00").amount;
      },
      [&](ReceiptArithmetic& s) {  // 0.15 less 10 % off the subtotal: -0.015
        sell(s, "0.05*3.000");
        return s.Subtotal("10,-10.00").amount;
      },
      [&](ReceiptArithmetic& s) {  // an amount is taken as it is
        sell(s, "0.05*3.000");
        return s.Subtotal("10;-0.01").amount;
      },
      [&](ReceiptArithmetic& s) {  // 5.00 USD at 0.9190: 4.595
        sell(s, "9.20");
        return s.Pay("\tP+5.00,0.919,USD").amount;
      },
  };
  // Each adjustment is rounded on its own before it is applied. For 0.05 less 10 %, the -0.005
  // becomes -0.01 away from zero (total 4) but 0 half-even (total 5). 4.595 gives 460 in both
  // modes because 459.5 rounds to the even 460.
  const Case expected[] = {{"0.005", 1, 0},      {"0.015", 2, 2},   {"-0.005", -1, 0},
                           {"0.41625", 42, 42},  {"0.045", 4, 5},   {"-0.005 %", -1, 0},
                           {"-0.015 %", -2, -2}, {"-0.01", -1, -1}, {"4.595", 460, 460}};
  static_assert(std::size(runs) == std::size(expected));
  for (std::size_t i = 0; i < std::size(runs); ++i) {
    ReceiptArithmetic away, even(Rounding::HalfEven);
    EXPECT_EQ(runs[i](away), expected[i].awayFromZero) << expected[i].what;
    EXPECT_EQ(runs[i](even), expected[i].halfEven) << expected[i].what;
  }
  // A receipt found open keeps the printer's rounding.
  ReceiptArithmetic even(Rounding::HalfEven);
  even.Preset(5, 0, 1);
  // 0 is the half-even result for -0.005, while half away from zero would give -1.
  EXPECT_EQ(even.DiscountLast("P,-10.00").amount, 0);
}

// The simulated printer opens its receipts with the rounding it is set to.
TEST(ReceiptArithmetic, ThePrintersRoundingSettingReachesItsReceipts) {
  devsim::PrinterSim printer;
  printer.OpenFiscalReceipt(100, 0, true, false);
  // A receipt opened before SetRounding uses half away from zero. After SetRounding, the next
  // receipt opened uses half-even.
  EXPECT_EQ(printer.OpenReceipt()->sums.RoundingMode(), Rounding::HalfAwayFromZero);
  printer.SetRounding(Rounding::HalfEven);
  printer.OpenFiscalReceipt(100, 0, true, false);
  EXPECT_EQ(printer.OpenReceipt()->sums.RoundingMode(), Rounding::HalfEven);
}

TEST(ReceiptArithmetic, MalformedRequestsAreRefusedAndChangeNothing) {
  const char* sales[] = {
      "x\tA1.00",  // tax letter outside the groups
      "\t\xC0"
      "1.001",  // more decimals than the printer takes
      "\t\xC0"
      "1.00*0.000",  // nothing sold
      "\t\xC0"
      "1.00*1.0000",
      "\t\xC0",
      "no tab",
      "\t\xC0"
      "1234567890123.00",  // beyond the printer's digits
  };
  for (const char* request : sales) {
    // A fresh instance for each request confirms that a refused sale leaves the total and item
    // count at zero.
    ReceiptArithmetic sums;
    EXPECT_EQ(sums.Sell(request).verdict, Verdict::kSyntaxError) << request;
    EXPECT_EQ(sums.Total(), 0) << request;
    EXPECT_EQ(sums.Items(), 0) << request;
  }
  ReceiptArithmetic sums;
  for (const char* payment :
       {"\tS+1.00", "\tP+1.00,1.5", "\tP+1.00,0,USD", "\tP+1.00,x,USD", "P+1"})
    EXPECT_EQ(sums.Pay(payment).verdict, Verdict::kSyntaxError) << payment;
  for (const char* discount : {"X,1.00", "P,", "P,1.001", "P"})
    EXPECT_EQ(sums.DiscountLast(discount).verdict, Verdict::kSyntaxError) << discount;
  EXPECT_EQ(sums.Subtotal("1").verdict, Verdict::kSyntaxError);
  EXPECT_EQ(sums.Subtotal("10:5").verdict, Verdict::kSyntaxError);
  // No refused payment counts as a payment.
  EXPECT_FALSE(sums.HasPayment());
}

}  // namespace
