#include "refund/HistoryList.h"

#include "base/StrResUnit.h"
#include "platform/Cp1251.h"
#include "refund/RefundHistory.h"
#include "refund/RefundPlanMoney.h"
#include "register/RefundAttempt.h"

using platform::Cp;

namespace {

std::string ReasonText(char reason) {
  switch (reason) {
    case 'O':
      return msgReasonOperError;
    case 'R':
      return msgReasonReturn;
    case 'T':
      return msgReasonTaxBase;
    default:
      return std::string(1, reason);
  }
}

std::string RefundReceiptText(const refreg::RefundAttempt& a) {
  if (a.CloseAllReceipt > 0) return std::to_string(a.CloseAllReceipt);
  if (a.OpenAllReceipt > 0) return std::to_string(a.OpenAllReceipt);
  return "-";
}

}  // namespace

THistoryList MakeHistoryList(const std::vector<refreg::RefundAttempt>& attempts) {
  THistoryList list;
  list.Headings = {Cp("Дата"),      Cp("Бележка"), Cp("Основание"),
                   Cp("Сторно No"), Cp("Върнато"), Cp("Състояние")};
  list.Empty = msgNoRefundsYet;
  for (const refreg::RefundAttempt& a : attempts) {
    std::string state = StateText(a.State);
    if (a.IsRepeat) state += Cp(" (повторно)");
    list.Rows.push_back(
        {{a.StartedAt, std::to_string(a.ReceiptNo), ReasonText(a.Reason), RefundReceiptText(a),
          refund_money::MoneyText(a.PaidBackCents) + " EUR", state},
         a.ReceiptNo});
  }
  if (!attempts.empty()) list.Total = HistoryTotalText(attempts);
  return list;
}
