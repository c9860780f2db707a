#pragma once

#include <string>

// The operator messages of the refund preview and of what a refund pays back, Bulgarian, as
// cp1251 bytes. "\r" inside a text is one carriage return.

// Nothing of the receipt is left to refund: the reason follows after ": ".
extern const std::string msgNothingToRefund;
extern const std::string msgRefundedInFull;
// The register's closed refunds of the receipt, each with its number, date and amount, and
// what they paid back together.
extern const std::string msgEarlierRefunds;
extern const std::string msgRefundedTotal;
extern const std::string msgRefundNoShort;  // "No" before a refund receipt's number
// A payment in another currency: "10.00 USD (курс 0.92000 = 9.20 EUR)".
extern const std::string msgCourse;
// A payment not in cash: "платено с карта 24.90 EUR, връща се в брой".
extern const std::string msgPaidByCard;
extern const std::string msgPaidByType;  // followed by the payment type's number
extern const std::string msgPaidBackInCash;
// A receipt in leva whose refund differs from its total converted.
extern const std::string msgReceiptTotal;
extern const std::string msgRefundTotal;
extern const std::string msgEachPriceConverted;
// The window's repeat refund.
extern const std::string msgRepeatRefund;
extern const std::string msgRepeatNoReceipt;
extern const std::string msgRepeatNotRefunded;
extern const std::string msgRepeatSomethingLeft;
