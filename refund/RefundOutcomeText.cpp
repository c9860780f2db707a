#include "refund/RefundOutcomeText.h"

#include "base/StrResUnit.h"
#include "refund/ReceiptRefunds.h"
#include "refund/RefundPayout.h"
#include "refund/RefundPlan.h"
#include "refund/RefundPlanMoney.h"
#include "register/RefundAttempt.h"

namespace {

std::string SuccessText(const refreg::RefundAttempt& a, const std::string& paidBack) {
  std::string text = msgStornoOk + " No:" + std::to_string(a.ReceiptNo);
  if (a.CreditNoteNo > 0) text += "\r" + msgCreditNoteNo + ": " + std::to_string(a.CreditNoteNo);
  const int32_t refundNo = RefundReceiptNo(a);
  if (refundNo > 0) text += "\r" + msgRefundReceiptNo + ": " + std::to_string(refundNo);
  return text + "\r" + msgPaidBack + ": " + paidBack;
}

}  // namespace

std::string RefundSuccessText(const refreg::RefundAttempt& a) {
  return SuccessText(a, refund_money::MoneyText(a.PaidBackCents) + " EUR");
}

std::string RefundSuccessText(const refreg::RefundAttempt& a, const TRefundPlan& plan) {
  if (plan.PaidBackCents != a.PaidBackCents) return RefundSuccessText(a);
  return SuccessText(a, PayoutText(PayoutOf(plan)));
}
