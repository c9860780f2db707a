#include "refund/HistoryList.h"

#include <cstdio>
#include <map>
#include <utility>

#include "base/StrResUnit.h"
#include "platform/Cp1251.h"
#include "refund/ReceiptRefunds.h"
#include "refund/RefundHistory.h"
#include "refund/RefundPayout.h"
#include "refund/RefundPlanMoney.h"
#include "register/RefundAttempt.h"

using platform::Cp;

namespace {

bool IsDigits(const std::string& text, std::size_t from, std::size_t count) {
  for (std::size_t i = from; i < from + count; ++i)
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
  return true;
}

bool IsIsoDay(const std::string& text) {
  return text.size() >= 10 && IsDigits(text, 0, 4) && text[4] == '-' && IsDigits(text, 5, 2) &&
         text[7] == '-' && IsDigits(text, 8, 2);
}

std::string IsoDay(const platform::LocalDate& day) {
  if (day.Year <= 0) return "";
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.Year, day.Month, day.Day);
  return text;
}

using TReceiptKey = std::pair<std::string, int32_t>;

TReceiptKey KeyOf(const refreg::RefundAttempt& a) {
  return {a.ReceiptFmin, a.ReceiptNo};
}

// Refunds that count against their receipt the way the search counts them: closed, or unfinished
// (they may have been printed). A repeat takes all of the receipt again and is no part.
bool CountsAsPart(const refreg::RefundAttempt& a) {
  return !a.IsRepeat && (a.State == refreg::AttemptState::Closed || refreg::IsUnfinished(a.State));
}

}  // namespace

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

std::string LocalDateText(const std::string& iso) {
  if (!IsIsoDay(iso)) return iso;
  return iso.substr(8, 2) + "." + iso.substr(5, 2) + "." + iso.substr(0, 4) + iso.substr(10);
}

THistoryList MakeHistoryList(const std::vector<refreg::RefundAttempt>& attempts,
                             const platform::LocalDate& today) {
  THistoryList list;
  list.Headings = {Cp("Дата"),      Cp("Бележка"),           Cp("Основание"),
                   Cp("Сторно No"), Cp("Кредитно известие"), Cp("Оператор"),
                   Cp("Цяла/част"), Cp("Върнато"),           Cp("Състояние")};
  list.Empty = msgNoRefundsYet;
  list.Today = IsoDay(today);

  std::map<TReceiptKey, int> parts;
  for (const refreg::RefundAttempt& a : attempts)
    if (CountsAsPart(a)) ++parts[KeyOf(a)];

  for (const refreg::RefundAttempt& a : attempts) {
    THistoryRow row;
    row.RecieptNo = a.ReceiptNo;
    row.StartedAt = a.StartedAt;
    row.Day = IsIsoDay(a.StartedAt) ? a.StartedAt.substr(0, 10) : "";
    row.Reason = a.Reason;
    row.RefundReceiptNo = RefundReceiptNo(a);
    row.CreditNoteNo = a.CreditNoteNo;
    // The register says whether the refund took a part; for one recorded before it did, another
    // refund of the same receipt beside it means the receipt went in parts.
    const auto counted = parts.find(KeyOf(a));
    const int others = (counted == parts.end() ? 0 : counted->second) - (CountsAsPart(a) ? 1 : 0);
    row.Part = a.Part >= 0 ? a.Part == 1 : !a.IsRepeat && others > 0;
    // Paid out in one currency as the register recorded it (dollars as dollars); in euro when
    // it was several, or before the register kept it.
    const std::vector<TPayout> payout = PayoutOfRecord(a.Payout);
    row.PaidBackCents = a.PaidBackCents;
    if (payout.size() == 1 && payout[0].EuroCents == a.PaidBackCents) {
      row.PaidBackCents = payout[0].Cents;
      row.Currency = payout[0].Currency;
    }
    row.Closed = a.State == refreg::AttemptState::Closed;

    std::string state = StateText(a.State);
    if (a.IsRepeat) state += Cp(" (повторно)");
    row.Cells = {LocalDateText(a.StartedAt),
                 std::to_string(a.ReceiptNo),
                 ReasonText(a.Reason),
                 row.RefundReceiptNo > 0 ? std::to_string(row.RefundReceiptNo) : "-",
                 a.CreditNoteNo > 0 ? std::to_string(a.CreditNoteNo) : "",
                 a.OsUser,
                 row.Part ? Cp("част") : Cp("цяла"),
                 refund_money::MoneyText(row.PaidBackCents) + " " + row.Currency,
                 state};
    list.Rows.push_back(std::move(row));
  }
  if (!attempts.empty()) list.Total = HistoryTotalText(attempts);
  return list;
}
