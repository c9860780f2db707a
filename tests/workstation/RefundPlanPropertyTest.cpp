// Generated receipts, planned and run request by request through the simulated printer's own
// arithmetic (in-process, no line): the printer computes the totals the plan computed, and the
// refund's payments come to exactly its total. Refunded in random parts until nothing is left,
// the parts add up to exactly the refund of all of the receipt, and no article goes beyond its
// quantity, on a printer that rounds half away from zero and on one that rounds half to even.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "devsim/PrinterSimArithmetic.h"
#include "receipt/RecieptUnit.h"
#include "refund/RefundArticles.h"
#include "refund/RefundPlan.h"
#include "refund/RefundPlanMoney.h"

namespace {

using Verdict = devsim::ReceiptArithmetic::Verdict;
using devsim::Rounding;

std::string Fixed(int64_t units, int decimals) {
  const bool negative = units < 0;
  std::string digits = std::to_string(negative ? -units : units);
  if (digits.size() <= static_cast<size_t>(decimals))
    digits.insert(0, static_cast<size_t>(decimals) + 1 - digits.size(), '0');
  digits.insert(digits.size() - static_cast<size_t>(decimals), ".");
  return (negative ? "-" : "") + digits;
}

// A receipt as a cash desk prints it: articles, discounts, and payments (net of the change
// given) that add up to its total in its own currency. In a receipt before 2026 that currency
// is the lev; some payments are in euro or in dollars. With `wholePieces`, every quantity is a
// number of whole pieces.
class ReceiptGenerator {
 public:
  explicit ReceiptGenerator(uint64_t seed, bool wholePieces = false)
      : rng_(seed), wholePieces_(wholePieces) {}

  std::string Next(int number) {
    const int year = Uniform(2024, 2027);
    inLeva_ = year < 2026;
    journal_ = devsim::ReceiptArithmetic();  // the receipt's own printer, in its own currency
    text_ = "r_fiscal," + std::to_string(year) + "-" + Two(Uniform(1, 12)) + "-" +
            Two(Uniform(1, 28)) + "T" + Two(Uniform(0, 23)) + ":" + Two(Uniform(0, 59)) + "," +
            std::to_string(number) + "\nheader,1,1,Op@DT000001-0001-0000001\n";
    const int articles = Uniform(1, 30);
    for (int i = 0; i < articles; ++i) Article(i);
    if (Chance(30)) SubtotalPercent();
    if (Chance(30)) SubtotalAmount();
    Payments();
    return text_;
  }

 private:
  int64_t Uniform(int64_t lo, int64_t hi) {
    return std::uniform_int_distribution<int64_t>(lo, hi)(rng_);
  }
  bool Chance(int percent) { return Uniform(1, 100) <= percent; }
  static std::string Two(int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

  void Article(int i) {
    const int64_t price = Chance(30) ? Uniform(1, 100) : Uniform(1, 20000);
    const int64_t quantity = wholePieces_ || Chance(50) ? 1000 * Uniform(1, 5) : Uniform(1, 20000);
    const std::string priceText = Fixed(price, 2), quantityText = Fixed(quantity, 3);
    text_ += "plu,1," + quantityText + "," + priceText + "," + std::to_string(Uniform(1, 8)) +
             ",A" + std::to_string(i) + "\n";
    journal_.Sell("\t\xC0" + priceText + "*" + quantityText);
    if (Chance(15)) {
      const std::string percent = Fixed(-Uniform(1, 3000), 2);
      text_ += "mod,1,prc," + percent + "\n";
      journal_.DiscountLast("P," + percent);
    }
  }

  void SubtotalPercent() {
    const std::string percent = Fixed(-Uniform(1, 2000), 2);
    text_ += "mod,1,st_prc," + percent + "\n";
    journal_.Subtotal("10," + percent);
  }

  void SubtotalAmount() {
    const int64_t most = journal_.Total() / 10;
    if (most < 1) return;
    const std::string amount = Fixed(-Uniform(1, most), 2);
    text_ += "mod,1,st_abs," + amount + "\n";
    journal_.Subtotal("10;" + amount);
  }

  // Splits the total into one to three payments; each but the last may be in euro (on a receipt
  // in leva) or in dollars, the last cash one may be handed over rounded up, with change.
  void Payments() {
    int64_t rest = journal_.Total();
    const int count = rest >= 300 ? static_cast<int>(Uniform(1, 3)) : 1;
    for (int i = 0; i < count; ++i) {
      const bool last = i == count - 1;
      const int64_t share = last ? rest : Uniform(rest / 10, rest / 2);
      rest -= share;
      const int kind = static_cast<int>(Uniform(0, 3));
      if (kind == 1 && inLeva_)
        InCurrency(share, "EUR", 1955830);
      else if (kind == 2)
        InCurrency(share, "USD", inLeva_ ? Uniform(1500000, 1900000) : Uniform(800000, 990000));
      else
        Own(share, last && Chance(50));
    }
  }

  void Own(int64_t share, bool withChange) {
    const int64_t change = withChange ? Uniform(1, 2000) : 0;
    text_ += "pt," + std::to_string(Uniform(0, 3)) + "," + Fixed(share + change, 2) + ",1.00000," +
             (inLeva_ ? "BGN" : "EUR") + ",0," + Fixed(-change, 2) + "\n";
  }

  // Handed over in a currency at a course (the receipt's currency for one unit, in millionths
  // here), as much as the share buys.
  void InCurrency(int64_t share, const std::string& currency, int64_t courseMicro) {
    const int64_t amount = share * 1000000 / courseMicro;
    text_ += "pt,0," + Fixed(amount, 2) + "," + Fixed(courseMicro / 10, 5) + "," + currency +
             ",0,0.00\n";
  }

  std::mt19937_64 rng_;
  bool wholePieces_;
  bool inLeva_ = false;
  devsim::ReceiptArithmetic journal_;
  std::string text_;
};

// Sends the plan's requests to the printer's arithmetic as the refund does; the final cash
// payment pays what the printer has due. `printed` is the printer's total. A plan that sends
// percentages to a printer that rounds half to even may come out up to its tolerance away from
// the plan (the refund of all of a receipt in one go); every other plan comes out exactly.
void RunThroughPrinter(const TRefundPlan& plan, const std::string& receipt,
                       Rounding rounding = Rounding::HalfAwayFromZero, int64_t* printed = nullptr) {
  const bool exact = rounding == Rounding::HalfAwayFromZero ||
                     std::none_of(plan.Steps.begin(), plan.Steps.end(), [](const TPlanStep& s) {
                       return s.Kind == TPlanStepKind::SubtotalPercent ||
                              (s.Kind == TPlanStepKind::DiscountLastPlu && !s.Discount.Absolute);
                     });
  devsim::ReceiptArithmetic printer(rounding);
  bool paymentSeen = false;
  for (const TPlanStep& step : plan.Steps) {
    devsim::ReceiptArithmetic::Outcome outcome;
    switch (step.Kind) {
      case TPlanStepKind::Sale:
        outcome = printer.Sell(step.Request);
        break;
      case TPlanStepKind::DiscountLastPlu:
        outcome = printer.DiscountLast(step.Request);
        break;
      case TPlanStepKind::SubtotalPercent:
      case TPlanStepKind::SubtotalAmount:
        outcome = printer.Subtotal(step.Request);
        break;
      case TPlanStepKind::Payment: {
        if (!paymentSeen) {
          ASSERT_LE(std::llabs(printer.Total() - step.TotalCents), exact ? 0 : plan.ToleranceCents)
              << receipt;
        }
        paymentSeen = true;
        const TPlanPayment& p = step.Payment;
        const int64_t sent = p.FinalCash ? std::max<int64_t>(printer.Due(), 0) : p.SentCents;
        if (exact) {
          ASSERT_EQ(sent, p.SentCents) << receipt;  // the plan foresaw the printer's due
        }
        if (sent == 0) continue;
        outcome = p.FinalCash ? printer.Pay("\tP" + Fixed(sent, 2)) : printer.Pay(step.Request);
        if (exact) {
          ASSERT_EQ(outcome.amount, p.PaidCents) << receipt << step.Request;
        }
        break;
      }
      default:
        continue;  // texts, codes and the customer block leave the sums alone
    }
    ASSERT_EQ(outcome.verdict, Verdict::kDone) << receipt << step.Request;
    if (step.Kind != TPlanStepKind::Payment && exact) {
      ASSERT_EQ(printer.Total(), step.TotalCents) << receipt << step.Request;
    }
  }
  ASSERT_LE(std::llabs(printer.Total() - plan.TotalCents), exact ? 0 : plan.ToleranceCents)
      << receipt;
  ASSERT_EQ(printer.Paid(), printer.Total()) << receipt;
  ASSERT_EQ(plan.PaidBackCents, plan.TotalCents) << receipt;
  if (printed != nullptr) *printed = printer.Total();
}

TEST(RefundPlanProperty, ThePrinterComputesThePlansTotalAndThePaymentsEqualIt) {
  ReceiptGenerator generator(20260101);
  int inLeva = 0, withAdjustment = 0;
  for (int i = 1; i <= 12000; ++i) {
    const std::string text = generator.Next(i);
    TReciept reciept;
    ASSERT_NO_THROW(reciept.LoadFromText(text)) << text;
    reciept.Header->FMIN = "50123456";
    TRefundPlan plan = PlanRefund(reciept);
    // Half the printers take currencies; the others are paid everything in their own money.
    CompletePlan(plan, i % 2 == 0 ? 3 : 0, 0);
    ASSERT_TRUE(plan.Problems.empty()) << text << plan.Problems[0].Text;
    RunThroughPrinter(plan, text);
    if (::testing::Test::HasFatalFailure()) return;
    inLeva += plan.InLeva;
    for (const TPlanStep& step : plan.Steps)
      if (step.Kind == TPlanStepKind::Payment && !step.Payment.Added &&
          step.Payment.SentCents != std::llround(step.Payment.PaySum * 100)) {
        ++withAdjustment;
        break;
      }
  }
  // Both sides of the change of currency, and payments that needed adjusting, were exercised.
  EXPECT_GT(inLeva, 4000);
  EXPECT_LT(inLeva, 8000);
  EXPECT_GT(withAdjustment, 1000);
}

// Chooses the next part to refund: each article still refundable with a chance, all of what is
// left, whole pieces of it or (unless `wholePieces`) any part; from the sixth refund on,
// everything left.
class PartChooser {
 public:
  PartChooser(uint64_t seed, bool wholePieces) : rng_(seed), wholePieces_(wholePieces) {}

  std::vector<TRefundItem> Next(const TArticleQuantities& left, int round) {
    std::vector<TRefundItem> items;
    if (round >= 5) return items;
    for (std::size_t k = 0; k < left.size(); ++k) {
      if (left[k] == 0 || Uniform(1, 100) > 40) continue;
      const int64_t l = left[k];
      const int kind = static_cast<int>(Uniform(0, 2));
      int64_t q = 0;  // all that is left
      if ((kind == 1 || (kind == 2 && wholePieces_)) && l >= 2000)
        q = 1000 * Uniform(1, l / 1000 - 1);
      if (kind == 2 && !wholePieces_) q = Uniform(1, l);
      items.push_back({static_cast<int32_t>(k + 1), q});
    }
    return items;
  }
  int64_t Uniform(int64_t lo, int64_t hi) {
    return std::uniform_int_distribution<int64_t>(lo, hi)(rng_);
  }

 private:
  std::mt19937_64 rng_;
  bool wholePieces_;
};

struct PartsCount {
  int refunds = 0, belowZero = 0, amountsSent = 0, capped = 0;
};

// Refunds generated receipts in random parts until nothing is left, each part run through a
// printer that rounds as `rounding` says: the parts pay back exactly what the plan of all of the
// receipt pays back, no part pays back more than is left of that, and no article goes beyond its
// quantity.
void RefundInRandomParts(Rounding rounding, bool wholePieces, uint64_t seed, int receipts,
                         PartsCount& count) {
  ReceiptGenerator generator(seed, wholePieces);
  PartChooser chooser(17, wholePieces);
  for (int i = 1; i <= receipts; ++i) {
    const std::string text = generator.Next(i);
    TReciept reciept;
    ASSERT_NO_THROW(reciept.LoadFromText(text)) << text;
    reciept.Header->FMIN = "50123456";
    // A printer that rounds half to even would round a payment in another currency so too.
    const int32_t mode = i % 2 == 0 && rounding == Rounding::HalfAwayFromZero ? 3 : 0;
    const TArticleQuantities sold = SoldQuantities(ReceiptArticles(reciept));
    const TRefundPlan whole = PlanRefund(reciept);
    TEarlierRefunds earlier;
    earlier.Taken.assign(sold.size(), 0);
    TArticleQuantities refunded(sold.size(), 0);
    int64_t total = 0, levaTotal = 0;
    for (int round = 0;; ++round) {
      const TArticleQuantities left = Remaining(sold, earlier);
      if (NothingIn(left)) break;
      // More than is left of an article is refused.
      const std::size_t some = static_cast<std::size_t>(
          std::find_if(left.begin(), left.end(), [](int64_t q) { return q > 0; }) - left.begin());
      ASSERT_EQ(ChooseArticles(left, {{static_cast<int32_t>(some + 1), left[some] + 1}}).Result,
                TArticleChoice::Verdict::AboveRemaining);
      const TArticleChoice choice = ChooseArticles(left, chooser.Next(left, round));
      ASSERT_EQ(choice.Result, TArticleChoice::Verdict::Ok);
      TRefundPlan plan = PlanRefund(reciept, earlier, choice.Quantities);
      CompletePlan(plan, mode, 0);
      ASSERT_EQ(PlannedQuantities(plan), choice.Quantities);
      for (const TPlanStep& step : plan.Steps) {
        if (step.Kind == TPlanStepKind::Sale)
          refunded[static_cast<std::size_t>(step.Article - 1)] +=
              *refund_money::MilliOf(step.Sale.Quantity);
        count.amountsSent += step.Discount.Absolute;
        count.capped += step.Kind == TPlanStepKind::SubtotalAmount && step.ItemIndex < 0;
        ASSERT_FALSE(plan.Partial &&
                     (step.Kind == TPlanStepKind::Text || step.Kind == TPlanStepKind::Barcode ||
                      step.Kind == TPlanStepKind::SubtotalPercent ||
                      (step.Kind == TPlanStepKind::DiscountLastPlu && !step.Discount.Absolute)));
      }
      ++count.refunds;
      int64_t printed = plan.TotalCents;
      if (plan.TotalCents < 0) {
        // Each part rounded on its own paid back more than the rest is worth: refused, never
        // printed, yet counted here so that the sum shows where the cents went.
        ++count.belowZero;
        ASSERT_FALSE(plan.Problems.empty());
      } else {
        ASSERT_TRUE(plan.Problems.empty()) << text << plan.Problems[0].Text;
        RunThroughPrinter(plan, text, rounding, &printed);
        if (::testing::Test::HasFatalFailure()) return;
        if (plan.Partial) {
          ASSERT_LE(printed, whole.TotalCents - total) << text;
        }
      }
      // The refund of all of the receipt in one go is printed as it always was: with its
      // percentages, rounded by the printer.
      total += plan.Partial ? printed : whole.TotalCents;
      levaTotal += plan.LevaTotalCents;
      CountRefund(earlier, sold, choice.Quantities, false);
    }
    ASSERT_EQ(refunded, sold) << text;
    ASSERT_EQ(total, whole.TotalCents) << text;
    ASSERT_EQ(levaTotal, whole.LevaTotalCents) << text;
  }
}

TEST(RefundPlanProperty, PartsAddUpToTheWholeRefundAndNoArticleGoesBeyondItsQuantity) {
  PartsCount count;
  RefundInRandomParts(Rounding::HalfAwayFromZero, false, 20260317, 3000, count);
  EXPECT_GT(count.refunds, 6000);
  EXPECT_GT(count.amountsSent, 1000);
  EXPECT_LT(count.belowZero, count.refunds / 1000 + 1) << "of " << count.refunds;
}

// Whole pieces only: the printer computes every part's articles exactly, and the discounts,
// sent as amounts, leave it nothing to round.
TEST(RefundPlanProperty, PartsAddUpToTheWholeRefundOnAPrinterThatRoundsHalfToEven) {
  PartsCount count;
  RefundInRandomParts(Rounding::HalfEven, true, 20260318, 3000, count);
  EXPECT_GT(count.refunds, 6000);
  EXPECT_GT(count.amountsSent, 1000);
  EXPECT_EQ(count.belowZero, 0);
  EXPECT_EQ(count.capped, 0);  // the planned parts add up exactly: nothing to cap
}

// 3 x 0.05 less 10 % (of the last article, or of the subtotal) is 0.13. Its three pieces refunded
// one by one pay back 0.04, 0.05 and 0.04 on either printer: each part sends its share of the
// 0.02, never "-10 %" that each printer would round on its own (to 0.00 half to even).
TEST(RefundPlanProperty, ThreePiecesOfAReceiptWithAPercentageDiscountPayBackItsTotal) {
  for (const char* discount : {"mod,1,prc,-10.00\n", "mod,1,st_prc,-10.00\n"}) {
    for (const Rounding rounding : {Rounding::HalfAwayFromZero, Rounding::HalfEven}) {
      const std::string text =
          "r_fiscal,2026-03-01T10:00,5\nheader,1,1,Op@DT000001-0001-0000005\n"
          "plu,1,3.000,0.05,2,Klamer\n" +
          std::string(discount) + "pt,0,0.13,1.00000,EUR,0,0.00\n";
      SCOPED_TRACE(text + (rounding == Rounding::HalfEven ? "half to even" : "half away"));
      TReciept reciept;
      reciept.LoadFromText(text);
      reciept.Header->FMIN = "50123456";
      TEarlierRefunds earlier;
      std::vector<int64_t> printed;
      for (int part = 0; part < 3; ++part) {
        TRefundPlan plan = PlanRefund(reciept, earlier, {1000});
        CompletePlan(plan, 0, 0);
        printed.push_back(0);
        RunThroughPrinter(plan, text, rounding, &printed.back());
        CountRefund(earlier, {3000}, {1000}, false);
      }
      EXPECT_EQ(printed, (std::vector<int64_t>{4, 5, 4}));
      TRefundPlan whole = PlanRefund(reciept);
      CompletePlan(whole, 0, 0);
      int64_t all = 0;
      RunThroughPrinter(whole, text, rounding, &all);
      EXPECT_EQ(all, 13);
    }
  }
}

}  // namespace
