#include "app/RefundOutcomeText.h"

#include "app/RefundPlanMoney.h"
#include "base/StrResUnit.h"
#include "register/RefundAttempt.h"

std::string RefundSuccessText(const refreg::RefundAttempt& a) {
  std::string text = msgStornoOk + " No:" + std::to_string(a.ReceiptNo);
  if (a.CreditNoteNo > 0) text += "\r" + msgCreditNoteNo + ": " + std::to_string(a.CreditNoteNo);
  // The close's counter, else the open's (a refund found closed after its close answer was lost).
  const int32_t refundNo = a.CloseAllReceipt > 0 ? a.CloseAllReceipt : a.OpenAllReceipt;
  if (refundNo > 0) text += "\r" + msgRefundReceiptNo + ": " + std::to_string(refundNo);
  return text + "\r" + msgPaidBack + ": " + refund_money::MoneyText(a.PaidBackCents) + " EUR";
}
