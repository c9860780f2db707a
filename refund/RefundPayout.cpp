/*
 * Turns a refund plan's payments into what the till pays out per currency, then into operator text
 * and into a whole-number register record that PayoutOfRecord reads back. PayoutOf(plan) groups
 * the payments by currency and course. PayoutText and PayoutRecord both work from that grouping.
 * The other functions build operator notes: receipt payments that were not cash and are paid back
 * in cash, a leva-to-euro rounding difference, and earlier closed refunds with their sum.
 */
#include "refund/RefundPayout.h"

#include <cmath>
#include <sstream>

#include "base/PreviewTexts.h"
#include "platform/Cp1251.h"
#include "platform/DecimalText.h"
#include "refund/RefundPlanMoney.h"

namespace {

using refund_money::MoneyText;

constexpr int32_t kCash = 1;
constexpr int32_t kCard = 2;

bool IsPayment(const TPlanStep& step) {
  return step.Kind == TPlanStepKind::Payment;
}

// A payment goes in its own currency only when the printer takes it so; otherwise the printer
// pays it in euro.
TPayout PayoutOf(const TPlanPayment& p) {
  // A payment not sent in its own currency counts its planned euro cents both as its amount and as
  // its euro figure, with course 0.
  if (!p.InCurrency) return {"EUR", p.PaidCents, 0, p.PaidCents};
  // A missing currency abbreviation shows as "?". A non-positive course becomes 0, so CurrencyText
  // prints no course part for it.
  return {p.CurrAbr.empty() ? "?" : p.CurrAbr, p.SentCents, p.PayCourse > 0 ? p.PayCourse : 0,
          p.PaidCents};
}

std::string CurrencyText(const TPayout& p) {
  std::string text = MoneyText(p.Cents) + " " + p.Currency;
  if (p.Currency == "EUR" || p.Course <= 0) return text;
  return text + " (" + msgCourse + " " + platform::FormatFixed(p.Course, 5) + " = " +
         MoneyText(p.EuroCents) + " EUR)";
}

}  // namespace

std::vector<TPayout> PayoutOf(const TRefundPlan& plan) {
  std::vector<TPayout> payout;
  for (const TPlanStep& step : plan.Steps) {
    // Payments with nothing planned and nothing sent are skipped, so a plan that pays nothing
    // gives an empty payout.
    if (!IsPayment(step) || (step.Payment.PaidCents == 0 && step.Payment.SentCents == 0)) continue;
    const TPayout one = PayoutOf(step.Payment);
    bool added = false;
    // Entries merge only when both currency and course match exactly: two USD payments at 0.92 sum
    // into one entry, while one at 0.93 stays separate. Entries keep the order in which each first
    // appears.
    for (TPayout& p : payout)
      if (p.Currency == one.Currency && p.Course == one.Course) {
        p.Cents += one.Cents;
        p.EuroCents += one.EuroCents;
        added = true;
      }
    if (!added) payout.push_back(one);
  }
  return payout;
}

std::string PayoutText(const std::vector<TPayout>& payout) {
  if (payout.empty()) return MoneyText(0) + " EUR";
  std::string text;
  for (const TPayout& p : payout) text += (text.empty() ? "" : " + ") + CurrencyText(p);
  return text;
}

std::string PayoutRecord(const std::vector<TPayout>& payout) {
  std::string record;
  for (const TPayout& p : payout) {
    if (!record.empty()) record += ";";
    // The course is rounded to hundred-thousandths, so 0.92 is stored as 92000 and divided back on
    // reading.
    record += p.Currency + " " + std::to_string(p.Cents) + " " +
              std::to_string(std::llround(p.Course * 100000)) + " " + std::to_string(p.EuroCents);
  }
  return record;
}

std::vector<TPayout> PayoutOfRecord(const std::string& record) {
  std::vector<TPayout> payout;
  std::istringstream entries(record);
  std::string entry;
  while (std::getline(entries, entry, ';')) {
    std::istringstream fields(entry);
    TPayout p;
    long long course = 0;
    std::string rest;
    // Any entry with a missing field, an extra field or a negative course makes the whole record
    // give an empty payout.
    if (!(fields >> p.Currency >> p.Cents >> course >> p.EuroCents) || (fields >> rest) ||
        course < 0)
      return {};
    p.Course = static_cast<double>(course) / 100000;
    payout.push_back(p);
  }
  return payout;
}

std::vector<TPlanPayment> NonCashPayments(const TRefundPlan& plan) {
  std::vector<TPlanPayment> payments;
  for (const TPlanStep& step : plan.Steps)
    if (IsPayment(step) && !step.Payment.Added && step.Payment.PayType != kCash)
      payments.push_back(step.Payment);
  return payments;
}

std::vector<std::string> NonCashNotes(const TRefundPlan& plan) {
  std::vector<std::string> notes;
  for (const TPlanPayment& p : NonCashPayments(plan)) {
    const std::string how =
        p.PayType == kCard ? msgPaidByCard : msgPaidByType + " " + std::to_string(p.PayType - 1);
    notes.push_back(how + " " + PayoutText({PayoutOf(p)}) + ", " + msgPaidBackInCash);
  }
  return notes;
}

std::string ConversionNote(const TRefundPlan& plan) {
  if (!plan.InLeva || plan.Steps.empty()) return "";
  const auto rate = refund_money::MicroOf(plan.LevaPerEuro);
  if (!rate || *rate <= 0) return "";
  const auto converted =
      refund_money::RoundedQuotient(static_cast<__int128>(plan.LevaTotalCents) * 1000000, *rate);
  if (!converted || *converted == plan.TotalCents) return "";
  return msgReceiptTotal + " " + MoneyText(plan.LevaTotalCents) + platform::Cp(" лв") + " = " +
         MoneyText(*converted) + " EUR, " + msgRefundTotal + " " + MoneyText(plan.TotalCents) +
         " EUR: " + msgEachPriceConverted;
}

int64_t PaidBackTotal(const std::vector<refreg::RefundAttempt>& closed) {
  int64_t total = 0;
  for (const refreg::RefundAttempt& a : closed) total += a.PaidBackCents;
  return total;
}

std::vector<std::string> EarlierRefundsLines(const std::vector<refreg::RefundAttempt>& closed) {
  if (closed.empty()) return {};
  std::vector<std::string> lines{msgEarlierRefunds + ":"};
  for (const refreg::RefundAttempt& a : closed) {
    // The close's counter, else the open's (a refund found closed after its close answer was lost).
    const int32_t number = a.CloseAllReceipt > 0 ? a.CloseAllReceipt : a.OpenAllReceipt;
    lines.push_back(msgRefundNoShort + " " + std::to_string(number) + ", " + a.EndedAt + ", " +
                    MoneyText(a.PaidBackCents) + " EUR");
  }
  lines.push_back(msgRefundedTotal + ": " + MoneyText(PaidBackTotal(closed)) + " EUR");
  return lines;
}
