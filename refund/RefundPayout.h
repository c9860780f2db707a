#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "refund/RefundPlan.h"
#include "register/RefundAttempt.h"

// What a refund pays out of the till, in each currency: a payment the receipt took in another
// currency is paid back in that currency, so the operator counts out dollars, not their euro
// value. Every place that shows the amount paid back (the preview, the plan text, the success
// box, the service's answers) shows it from here.
struct TPayout {
  std::string Currency;   // "EUR", or the receipt's currency
  int64_t Cents = 0;      // in hundredths of Currency
  double Course = 0;      // euro per unit of a currency; 0 for euro
  int64_t EuroCents = 0;  // what it pays of the refund's total
  bool operator==(const TPayout&) const = default;
};

// The plan's payments summed per currency (and course), in the order they are paid. Euro first
// appears where the receipt's own payments have it; a plan that pays nothing gives nothing.
std::vector<TPayout> PayoutOf(const TRefundPlan& plan);

// The payout as the register keeps it (RefundAttempt::Payout): "USD 1000 92000 920;EUR 50 0 50",
// each currency with its hundredths, its course in hundred-thousandths and its euro cents. Whole
// numbers only, so that no locale's decimal mark can change it; and back (nothing for a record
// that is not one).
std::string PayoutRecord(const std::vector<TPayout>& payout);
std::vector<TPayout> PayoutOfRecord(const std::string& record);

// "4.90 EUR", "10.00 USD (курс 0.92000 = 9.20 EUR)", several joined by " + "; "0.00 EUR" for
// none. cp1251.
std::string PayoutText(const std::vector<TPayout>& payout);

// The payments of the receipt that were not cash, which the refund pays back in cash.
std::vector<TPlanPayment> NonCashPayments(const TRefundPlan& plan);

// Each payment of the receipt that was not cash, as it is paid back: "платено с карта 24.90
// EUR, връща се в брой". cp1251.
std::vector<std::string> NonCashNotes(const TRefundPlan& plan);

// A receipt in leva whose refund total is not its own total converted: both figures and why
// (each price is converted on its own, so the rounding differs); "" when they agree. cp1251.
std::string ConversionNote(const TRefundPlan& plan);

// What the closed refunds paid back together, in euro cents.
int64_t PaidBackTotal(const std::vector<refreg::RefundAttempt>& closed);

// The closed refunds as the operator reads them (cp1251), one a line: a heading, each refund's
// receipt number, date and amount paid back, and their total; none without a refund.
std::vector<std::string> EarlierRefundsLines(const std::vector<refreg::RefundAttempt>& closed);
