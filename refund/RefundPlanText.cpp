/*
 * Renders a refund plan as CRLF-separated text lines. TPlanWriter keeps the plan and the closed
 * earlier refunds and appends lines to one string. Write goes through the article table, the
 * earlier refunds, each step and the totals, and Step turns each step kind into lines. When
 * nothing is left after closed refunds, the text says so and shows any steps only as what a repeat
 * would print.
 */
#include "refund/RefundPlanText.h"

#include "base/PreviewTexts.h"
#include "platform/DecimalText.h"
#include "refund/RefundPayout.h"
#include "refund/RefundPlanMoney.h"
#include "refund/TextUtil.h"

namespace {

using refund_money::CentsOf;
using refund_money::MoneyText;

constexpr std::size_t kWidth = 36;  // as wide as the receipt's own text

std::string Columns(const std::string& left, const std::string& right) {
  const std::size_t used = left.size() + right.size();
  // When both parts fill the width, one space still separates them and the line runs past kWidth.
  // Parts of 10 and 6 characters get 20 spaces.
  return left + std::string(used < kWidth ? kWidth - used : 1, ' ') + right;
}

std::string Fixed(double value, int decimals) {
  return platform::FormatFixed(value, decimals);
}

std::string Percent(const TPlanDiscount& d) {
  return Fixed(d.Value, 2) + "%";
}

class TPlanWriter {
 public:
  TPlanWriter(const TRefundPlan& plan, const std::vector<refreg::RefundAttempt>& closed)
      : plan_(plan), closed_(closed) {}

  std::string Write() {
    Line("------------------------------------");
    Articles();
    Line("------------------------------------");
    for (const std::string& line : EarlierRefundsLines(closed_)) Line(line);
    Line("REFUND PLAN");
    // Nothing left after closed refunds: this refund pays nothing; what a deliberate repeat
    // (--again) would print is shown apart, so that its total is never read as what is due.
    const bool usedUp = NothingLeft() && !closed_.empty();
    // With steps but no closed refunds, the plan refunds everything again. With no steps or closed
    // refunds, it is plainly nothing.
    if (NothingLeft())
      Line(plan_.Steps.empty() || usedUp ? "nothing left to refund"
                                         : "nothing left to refund; refunded again, all of it:");
    if (usedUp) {
      Line(msgNothingToRefund + ": " + msgRefundedInFull);
      Line("paid back in cash: " + PayoutText({}));
      // Used up and without steps: the text ends after the zero payout.
      if (plan_.Steps.empty()) return text_;
      Line("------------------------------------");
      Line("a repeat (--again) would refund all of it again:");
    }
    // Any other plan without steps stops after the headings.
    if (plan_.Steps.empty()) return text_;
    if (plan_.Partial) Line("part of the receipt: its text lines and codes are left out");
    for (const TPlanStep& step : plan_.Steps) Step(step);
    Line("------------------------------------");
    Line(Columns("TOTAL", MoneyText(plan_.TotalCents) + " EUR"));
    Line(std::string(usedUp ? "a repeat would pay back in cash: " : "paid back in cash: ") +
         PayoutText(PayoutOf(plan_)));
    if (plan_.InLeva) {
      Line("converted from leva at " + Fixed(plan_.LevaPerEuro, 5) +
           " BGN = 1 EUR; receipt total " + MoneyText(plan_.LevaTotalCents) + " BGN");
      const std::string differs = ConversionNote(plan_);
      if (!differs.empty()) Line(differs);
    }
    for (const TPlanProblem& problem : plan_.Problems) Line("cannot be printed: " + problem.Text);
    return text_;
  }

 private:
  void Line(const std::string& line) { text_ += line + "\r\n"; }

  // The receipt's articles by number, with what was sold and what is still refundable.
  void Articles() {
    Line(Columns("ARTICLES", "sold / refundable"));
    for (const TPlanArticle& a : plan_.Articles)
      Line(Columns(std::to_string(a.Number) + ". " + a.Numb,
                   MilliText(a.SoldMilli) + " / " + MilliText(a.RefundableMilli)));
  }

  // Something was sold, and nothing of it is left.
  bool NothingLeft() const {
    bool sold = false;
    for (const TPlanArticle& a : plan_.Articles) {
      // Returns false as soon as any article is still refundable. An empty article list also gives
      // false, because nothing was sold.
      if (a.RefundableMilli > 0) return false;
      sold = sold || a.SoldMilli > 0;
    }
    return sold;
  }

  // The leva figure of a step, for a receipt in leva.
  std::string Leva(int64_t cents) const {
    // Gives an empty string outside leva, so callers can append it unconditionally.
    return plan_.InLeva ? " (" + MoneyText(cents) + " BGN)" : "";
  }

  void Step(const TPlanStep& step) {
    switch (step.Kind) {
      case TPlanStepKind::Sale:
        return Sale(step);
      case TPlanStepKind::Text:
        return Line("  " + step.Line.Text);
      case TPlanStepKind::StyledText:
        return Line("  " + step.Line.Text + " [" + step.Line.Command + "]");
      case TPlanStepKind::Barcode:
        return Line("  [" + std::string(step.Line.BarcodeType == 6 ? "QR code" : "barcode") + "] " +
                    step.Line.Text);
      case TPlanStepKind::DiscountLastPlu:
        return Line(Columns("  discount " + (step.Discount.Absolute ? std::string("rest")
                                                                    : Percent(step.Discount)),
                            MoneyText(step.AmountCents)) +
                    Leva(step.LevaAmountCents));
      case TPlanStepKind::SubtotalPercent:
        return Line(
            Columns("subtotal discount " + Percent(step.Discount), MoneyText(step.AmountCents)) +
            Leva(step.LevaAmountCents));
      case TPlanStepKind::SubtotalAmount:
        return Line(Columns("subtotal discount", MoneyText(step.AmountCents)) +
                    Leva(step.LevaAmountCents));
      case TPlanStepKind::Payment:
        return Payment(step.Payment);
      case TPlanStepKind::ClientData:
        return Line("customer: " + step.Client.FirmName + ", EIK " + step.Client.Bulstat);
    }
  }

  void Sale(const TPlanStep& step) {
    const TPlanSale& sale = step.Sale;
    Line(std::to_string(step.Article) + ". " + sale.Numb);
    if (!sale.Name.empty()) Line("  " + sale.Name);
    const std::string quantity = Fixed(sale.Quantity, 3);
    Line(Columns("  " + quantity + " x " + Fixed(sale.Price, 2),
                 MoneyText(step.AmountCents) + " " + std::string(1, sale.TaxLetter)));
    if (plan_.InLeva)
      Line("  leva: " + quantity + " x " + Fixed(sale.JournalPrice, 2) + " = " +
           MoneyText(step.LevaAmountCents) + " BGN");
  }

  void Payment(const TPlanPayment& p) {
    const int64_t receipt = CentsOf(p.PaySum).value_or(0);
    std::string line;
    if (p.Added) {
      // An added cash payment with nothing left to pay gets no line.
      if (p.PaidCents == 0) return;  // nothing is left for it: it is not sent
      line = Columns("rest in cash", MoneyText(p.PaidCents) + " EUR");
    } else if (p.InCurrency) {
      line = Columns(
          "cash " + MoneyText(p.SentCents) + " " + p.CurrAbr + " at " + Fixed(p.PayCourse, 5),
          MoneyText(p.PaidCents) + " EUR");
    } else {
      line = Columns("cash", MoneyText(p.PaidCents) + " EUR");
    }
    // Shows the receipt's figure when the plan sends another amount: a 50.00 payment capped to
    // 30.00 due adds "(receipt 50.00)".
    if (!p.Added && p.SentCents != receipt) line += " (receipt " + MoneyText(receipt) + ")";
    Line(line);
    if (plan_.InLeva && !p.Added)
      Line("  receipt: " + Fixed(p.JournalSum, 2) + " " + (p.CurrAbr.empty() ? "BGN" : p.CurrAbr) +
           ", change " + Fixed(-p.JournalChange, 2) + " BGN");
  }

  const TRefundPlan& plan_;
  const std::vector<refreg::RefundAttempt>& closed_;
  std::string text_;
};

}  // namespace

std::string RefundPlanText(const TRefundPlan& plan,
                           const std::vector<refreg::RefundAttempt>& closed) {
  return TPlanWriter(plan, closed).Write();
}
