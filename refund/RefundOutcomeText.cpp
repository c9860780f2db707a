/*
 * Composes the information box shown after a successful refund. It names the receipt, the articles
 * of a part refund, the credit note and refund receipt numbers, and the amount paid back. That
 * amount is written per currency when a recorded payout or the plan agrees with the register's
 * euro amount, and as plain euro otherwise.
 */
#include "refund/RefundOutcomeText.h"

#include "base/StrResUnit.h"
#include "refund/ReceiptRefunds.h"
#include "refund/RefundPayout.h"
#include "refund/RefundPlan.h"
#include "refund/RefundPlanMoney.h"
#include "register/RefundAttempt.h"

namespace {

// "1:2.000;3:0.500" as the operator reads it: "1 x 2.000, 3 x 0.500".
std::string ArticlesForOperator(const std::string& articles) {
  std::string text;
  for (char c : articles)
    text += c == ';' ? std::string(", ") : c == ':' ? " x " : std::string(1, c);
  return text;
}

std::string SuccessText(const refreg::RefundAttempt& a, const std::string& paidBack) {
  std::string text = msgStornoOk + " No:" + std::to_string(a.ReceiptNo);
  // The articles are listed only when Part is 1.
  if (a.Part == 1) text += "\r" + msgRefundWasPart + " " + ArticlesForOperator(a.Articles);
  if (a.CreditNoteNo > 0) text += "\r" + msgCreditNoteNo + ": " + std::to_string(a.CreditNoteNo);
  const int32_t refundNo = RefundReceiptNo(a);
  // The line is left out when the number is not positive.
  if (refundNo > 0) text += "\r" + msgRefundReceiptNo + ": " + std::to_string(refundNo);
  return text + "\r" + msgPaidBack + ": " + paidBack;
}

}  // namespace

std::string RefundSuccessText(const refreg::RefundAttempt& a) {
  // The payout the register recorded, when it adds up to what was paid back.
  const std::vector<TPayout> recorded = PayoutOfRecord(a.Payout);
  int64_t euro = 0;
  for (const TPayout& p : recorded) euro += p.EuroCents;
  // The recorded payout is used only when it is not empty and its euro cents add up exactly to
  // PaidBackCents.
  if (!recorded.empty() && euro == a.PaidBackCents) return SuccessText(a, PayoutText(recorded));
  return SuccessText(a, refund_money::MoneyText(a.PaidBackCents) + " EUR");
}

std::string RefundSuccessText(const refreg::RefundAttempt& a, const TRefundPlan& plan) {
  // The plan is trusted only when its euro total equals the register's; otherwise the register's
  // figure is used.
  if (plan.PaidBackCents != a.PaidBackCents) return RefundSuccessText(a);
  return SuccessText(a, PayoutText(PayoutOf(plan)));
}
