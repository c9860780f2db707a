#pragma once

#include <string_view>

#include "receipt/DecimalNumber.h"

class TRecieptHeader;

// A payment record as the journal wrote it.
struct TJournalPayment {
  DecimalNumber amount;       // in the payment's currency
  DecimalNumber course;       // the receipt's own currency for one unit of the payment's
  DecimalNumber change;       // change given back (negative), in the receipt's own currency
  std::string_view currency;  // empty for the receipt's own currency
};

// The payment as the refund repeats it: in euro, or in its foreign currency with the course of
// that currency in euro. The sum is net of the change given back.
struct TRefundPayment {
  DecimalNumber sum;
  DecimalNumber course;
};

// A receipt in leva has its leva payments converted to euro; a payment in euro keeps its amount
// and is the printer's own currency (course 1); a foreign currency keeps its amount and gets its
// course converted from leva to euro. Change is recorded in the receipt's own currency, so it is
// brought into the payment's currency before it comes off.
TRefundPayment RefundPaymentOf(const TRecieptHeader& header, const TJournalPayment& payment);
