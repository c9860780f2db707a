#include "refund/RefundPreview.h"

#include <algorithm>

#include "base/PreviewTexts.h"
#include "base/StrResUnit.h"
#include "platform/Cp1251.h"
#include "platform/DecimalText.h"
#include "receipt/RecieptUnit.h"
#include "refund/ReceiptRefunds.h"
#include "refund/RefundPayout.h"
#include "refund/RefundPlan.h"
#include "refund/RefundPlanMoney.h"
#include "refund/TextUtil.h"
#include "register/RefundAttempt.h"

namespace {

using refund_money::MoneyText;

const std::string kEuro = " EUR";
const std::string kLeva = platform::Cp(" лв");
const std::string kPartlyRefunded = platform::Cp("Касовата бележка вече е сторнирана частично");
const std::string kNothingChosen = platform::Cp("Не е избран артикул за сторниране.");

std::string Fixed(double value, int decimals) {
  return platform::FormatFixed(value, decimals);
}

std::string Joined(const std::string& first, const std::string& second) {
  if (TrimText(second).empty()) return first;
  return first + " " + second;
}

// Lines of one text, separated by "\r"; "" for none.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\r") + line;
  return text;
}

// A discount as the refund sends it: a percentage, or an amount in euro. What is left of a
// percentage after a part was refunded goes as an amount, and the operator reads it as one.
std::string DiscountDetail(const TPlanDiscount& discount) {
  if (discount.Absolute || discount.DiscType == 3) return Fixed(discount.Value, 2) + kEuro;
  return Fixed(discount.Value, 2) + "%";
}

class TPreviewWriter {
 public:
  TPreviewWriter(const TReciept& reciept, const TRefundPlan& plan)
      : header_(*reciept.Header), plan_(plan) {}

  void Write(TRefundPreview& preview) {
    for (const TPlanStep& step : plan_.Steps) Step(step, preview);
    preview.Total = msgPreviewTotal + ": " + MoneyText(plan_.TotalCents) + kEuro;
    preview.PayBack = msgPreviewPayBack + ": " + PayoutText(PayoutOf(plan_));
    if (plan_.InLeva) {
      preview.Leva = msgPreviewInLeva + ": " + MoneyText(plan_.LevaTotalCents) + kLeva + ", " +
                     msgPreviewRate + " " + Fixed(plan_.LevaPerEuro, 5) + kLeva + " = 1 EUR";
      const std::string differs = ConversionNote(plan_);
      if (!differs.empty()) preview.Leva += "\r" + differs;
    }
    preview.Payments = Lines(NonCashNotes(plan_));
    if (header_.InvoiceNo >= 1)
      preview.Customer =
          msgPreviewCustomer + ": " +
          Joined(header_.ClientData.FirmName, platform::Cp("ЕИК ") + header_.ClientData.Bulstat);
  }

 private:
  std::string Leva(int64_t cents) const { return plan_.InLeva ? MoneyText(cents) + kLeva : ""; }

  void Step(const TPlanStep& step, TRefundPreview& preview) const {
    TPreviewLine line;
    switch (step.Kind) {
      case TPlanStepKind::Sale:
        line.Text = Joined(step.Sale.Numb, step.Sale.Name);
        line.Detail = Fixed(step.Sale.Quantity, 3) + " x " + Fixed(step.Sale.Price, 2);
        line.Amount = MoneyText(step.AmountCents) + " " + std::string(1, step.Sale.TaxLetter);
        break;
      case TPlanStepKind::DiscountLastPlu:
        line.Text = msgPreviewDiscount;
        line.Detail = DiscountDetail(step.Discount);
        break;
      case TPlanStepKind::SubtotalPercent:
      case TPlanStepKind::SubtotalAmount:
        line.Text = msgPreviewSubtotalDiscount;
        line.Detail = DiscountDetail(step.Discount);
        break;
      default:
        return;  // texts, codes, payments and the customer block carry no amount of their own
    }
    if (line.Amount.empty()) line.Amount = MoneyText(step.AmountCents);
    line.Leva = Leva(step.LevaAmountCents);
    preview.Lines.push_back(std::move(line));
  }

  const TRecieptHeader& header_;
  const TRefundPlan& plan_;
};

// The journal lines that cannot be printed, for the operator to find on the receipt.
std::string UnprintableText(const TRefundPlan& plan) {
  std::string lines;
  for (const TPlanProblem& problem : plan.Problems) {
    if (problem.ItemIndex < 0) continue;
    lines += (lines.empty() ? "" : ", ") + std::to_string(problem.ItemIndex + 1);
  }
  return lines.empty() ? msgCannotPrintWhole
                       : msgCannotPrintWhole + "\r" + msgJournalLine + ": " + lines;
}

std::string RefundedText(const std::string& first, const refreg::RefundAttempt& a) {
  return first + "\r" + msgRefundDate + ": " + a.EndedAt + "\r" + msgRefundReceiptNo + ": " +
         std::to_string(RefundReceiptNo(a));
}

bool SomethingLeft(const TRefundPlan& plan) {
  return std::any_of(plan.Articles.begin(), plan.Articles.end(),
                     [](const TPlanArticle& a) { return a.RefundableMilli > 0; });
}

// A receipt refunded already says so, with its newest refund; one refunded in part too, and what
// is left of it is in the articles.
std::string RefundedNotice(const TRefundPlan& plan,
                           const std::vector<refreg::RefundAttempt>& closed, bool registerRead) {
  if (!registerRead) return msgRegisterUnread;
  if (closed.empty()) return "";
  return RefundedText(SomethingLeft(plan) ? kPartlyRefunded : msgAlreadyRefunded, closed.back());
}

// The closed refunds used the receipt up: nothing of what was sold is left, or a receipt without
// an article to count (refunded whole) has a closed refund.
bool UsedUp(const TRefundPlan& plan, const std::vector<refreg::RefundAttempt>& closed) {
  if (closed.empty()) return false;
  return std::none_of(plan.Articles.begin(), plan.Articles.end(),
                      [](const TPlanArticle& a) { return a.RefundableMilli > 0; });
}

std::vector<TPreviewArticle> PreviewArticles(const TRefundPlan& plan) {
  std::vector<TPreviewArticle> articles;
  for (const TPlanArticle& a : plan.Articles)
    // With nothing left the refund is a repeat of all of the receipt: no article is chosen.
    articles.push_back({a.Number, Joined(a.Numb, a.Name), a.SoldMilli, a.RefundableMilli,
                        a.RefundableMilli > 0 ? a.RefundMilli : 0});
  return articles;
}

}  // namespace

std::string RefusalBeforePlan(const TReciept& reciept) {
  if (!reciept.IsValid()) return msgNoItems;
  const std::string type = LowerAscii(reciept.Header->RecieptType);
  if (type == "cancel") return msgAnnulledReciept;
  if (type == "credit") return msgRefundReciept;
  return "";
}

TRefundPreview MakeRefundPreview(const TReciept& reciept, const TRefundPlan* plan,
                                 const std::vector<refreg::RefundAttempt>& closed,
                                 bool registerRead, bool unfinished) {
  TRefundPreview preview;
  if (!reciept.Header) {
    preview.Refusal = msgNoItems;
    return preview;
  }
  const TRecieptHeader& header = *reciept.Header;
  preview.Title = header.InvoiceNo >= 1
                      ? msgPreviewCreditNote + " " + std::to_string(header.InvoiceNo)
                      : msgPreviewRefund + " " + std::to_string(header.RecieptNo);
  preview.Refusal = RefusalBeforePlan(reciept);
  if (plan == nullptr || !preview.Refusal.empty()) {
    if (preview.Refusal.empty()) preview.Refusal = msgNoItems;
    return preview;
  }
  preview.Articles = PreviewArticles(*plan);
  preview.Earlier = Lines(EarlierRefundsLines(closed));
  if (plan->Steps.empty() && SomethingLeft(*plan)) {
    // The operator unticked every article: there is nothing to print and nothing to pay back.
    preview.Refusal = kNothingChosen;
    preview.Notice = RefundedNotice(*plan, closed, registerRead);
    return preview;
  }
  if (!unfinished && UsedUp(*plan, closed)) {
    // The plan is what a repeat would print; this refund prints and pays nothing.
    preview.Refusal = msgNothingToRefund + ": " + msgRefundedInFull;
    preview.PayBack = msgPreviewPayBack + ": " + PayoutText({});
    preview.Notice = RefundedNotice(*plan, closed, registerRead);
    preview.RepeatAllowed = plan->Problems.empty();
    return preview;
  }
  TPreviewWriter(reciept, *plan).Write(preview);
  if (!plan->Problems.empty()) {
    preview.Refusal = UnprintableText(*plan);
    preview.PayBack.clear();  // nothing will be paid back
    return preview;
  }
  preview.Notice = RefundedNotice(*plan, closed, registerRead);
  preview.RefundAllowed = true;
  return preview;
}

TRefundPreview NoticePreview(const std::string& notice) {
  TRefundPreview preview;
  preview.Notice = notice;
  return preview;
}

std::string NothingChosenText() {
  return kNothingChosen;
}
