#pragma once

#include <string>

namespace refreg {
struct RefundAttempt;
}

// The information box after a successful refund (cp1251, lines separated by "\r"): the receipt
// refunded, for an invoice the credit note's number (the one the printer used), the refund
// receipt's number and the amount paid back in cash.
std::string RefundSuccessText(const refreg::RefundAttempt& attempt);
