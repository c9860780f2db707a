#pragma once

#include <string>

struct TRefundPlan;
namespace refreg {
struct RefundAttempt;
}

// The information box after a successful refund (cp1251, lines separated by "\r"): the receipt
// refunded, for an invoice the credit note's number (the one the printer used), the refund
// receipt's number and the amount paid back in cash.
std::string RefundSuccessText(const refreg::RefundAttempt& attempt);

// The same with the amount paid back as `plan` pays it, in each currency ("10.00 USD (курс
// 0.92000 = 9.20 EUR)"), when the plan is what the refund paid (its euro figure is the
// register's); in euro otherwise.
std::string RefundSuccessText(const refreg::RefundAttempt& attempt, const TRefundPlan& plan);
