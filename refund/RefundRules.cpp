/*
 * Checks and texts for two rules a refund keeps before it prints. A refund for operator error must
 * come by the seventh of the month after the receipt's month. Any other refund may not pay back
 * more cash than the printer holds. Receipt dates go through the date-time text into a LocalDate,
 * and dates compare as one YYYYMMDD number. A broken rule throws EUserMsgError or
 * ECashInsufficient, each carrying an operator text and a log text.
 */
#include "refund/RefundRules.h"

#include <cmath>
#include <cstdio>

#include "base/RefundRuleTexts.h"
#include "platform/DecimalText.h"
#include "receipt/RecieptUnit.h"
#include "refund/CashInsufficient.h"
#include "refund/DateTimeText.h"
#include "refund/RefundPlanMoney.h"

// The operator text names the payout, the cash held and the difference to put in first: a payout
// of 12000 cents against 9050 held asks for 2950 more.
ECashInsufficient::ECashInsufficient(int64_t payoutCents, int64_t cashCents, std::string currency)
    : EUserMsgError(msgCashPayout + " " + refund_money::MoneyText(payoutCents) + " " + currency +
                        " " + msgCashAboveHeld + " (" + refund_money::MoneyText(cashCents) + " " +
                        currency + ").\r" + msgCashPutInFirst + " " +
                        refund_money::MoneyText(payoutCents - cashCents) + " " + currency + " " +
                        msgCashThenAgain,
                    "The refund pays back " + refund_money::MoneyText(payoutCents) + " " +
                        currency + ", the printer holds " + refund_money::MoneyText(cashCents) +
                        " " + currency + " in cash: refused (Ordinance N-18, art. 31)",
                    TFailureKind::CashInsufficient),
      PayoutCents(payoutCents),
      CashCents(cashCents),
      Currency(std::move(currency)) {}

// Reads the day, month and year out of the "d.m.y" text; any field sscanf cannot read keeps its
// default.
platform::LocalDate DayOf(double dateTime) {
  // The date-time text already knows the calendar; its day part is all this needs.
  platform::LocalDate day;
  std::sscanf(FormatDateTimeDMY(dateTime).c_str(), "%d.%d.%d", &day.Day, &day.Month, &day.Year);
  return day;
}

std::string DayText(const platform::LocalDate& day) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", day.Day, day.Month, day.Year);
  return text;
}

// A month of 12 or more rolls over to 7 January of the next year; any other month gives the 7th of
// the month after.
platform::LocalDate OperatorErrorLastDay(const platform::LocalDate& receiptDay) {
  if (receiptDay.Month >= 12) return {receiptDay.Year + 1, 1, 7};
  return {receiptDay.Year, receiptDay.Month + 1, 7};
}

// The key makes dates compare as integers, and the last day itself still counts as in time.
bool OperatorErrorAllowed(const platform::LocalDate& receiptDay, const platform::LocalDate& today) {
  const platform::LocalDate last = OperatorErrorLastDay(receiptDay);
  const auto key = [](const platform::LocalDate& d) {
    return (d.Year * 100 + d.Month) * 100 + d.Day;
  };
  return key(today) <= key(last);
}

std::string OperatorErrorTooLateText(const platform::LocalDate& lastDay) {
  return msgOperErrorLate + " " + DayText(lastDay) + " " + msgOperErrorLateEnd;
}

namespace {

// The receipt's payment types are the journal's numbers plus one: 1 cash, 2 card (as the journal's
// own receipt text calls it). The others carry no name in the journal's data, so they are named
// by the journal's number.
std::string PaymentName(int32_t payType) {
  // Type 2 is the card; any other type is named by the journal's number, so type 4 reads as kind
  // 3.
  if (payType == 2) return msgPayCard;
  return msgPayKind + " " + std::to_string(payType - 1);
}

}  // namespace

std::string NonCashPaymentsText(const TReciept& reciept, const std::string& paidBackText) {
  std::string paid;
  for (const auto& item : reciept.Items) {
    const auto* pay = dynamic_cast<const TPaymentObject*>(item.get());
    // Items that are not payments are skipped, and so is cash (type 1).
    if (pay == nullptr || pay->PayType == 1) continue;
    paid += (paid.empty() ? msgPaidWith + " " : ", ") + PaymentName(pay->PayType) + " " +
            platform::FormatFixed(pay->PaySum, 2) +
            (pay->CurrAbr.empty() ? "" : " " + pay->CurrAbr);
  }
  // With no non-cash payment, the text starts directly with "; ".
  return paid + "; " + msgBackInCash + " " + paidBackText + ".";
}

void RequireOperatorErrorInTime(char reason, double receiptDateTime,
                                const platform::LocalDate& today) {
  // Only an operator-error refund has a time limit.
  if (reason != 'O') return;
  const platform::LocalDate receiptDay = DayOf(receiptDateTime);
  if (OperatorErrorAllowed(receiptDay, today)) return;
  const platform::LocalDate last = OperatorErrorLastDay(receiptDay);
  throw EUserMsgError(OperatorErrorTooLateText(last),
                      "Operator error refund of a reciept of " + DayText(receiptDay) +
                          " allowed until " + DayText(last) + ", today is " + DayText(today),
                      TFailureKind::CannotBePrinted);
}

void RequireCashHeld(char reason, int64_t payoutCents, double cash, const std::string& currency) {
  if (reason == 'O') return;
  // Cash is rounded to cents, so 49.995 counts as 5000 cents; a payout equal to the cash held
  // passes.
  const int64_t cashCents = std::llround(cash * 100);
  if (payoutCents <= cashCents) return;
  throw ECashInsufficient(payoutCents, cashCents, currency);
}
