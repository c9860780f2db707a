#pragma once

#include <string>

#include "refund/RefundPlan.h"

namespace printer {
class TBaseDevice;
}

// Throws the printer's failure when `ok` is false: the operator text from its LastError, the
// technical text `prefix` + its LastErrorText.
void RequirePrinter(printer::TBaseDevice& printer, bool ok, const std::string& prefix);

// Sends the steps of a refund plan that come before the money leaves the till: sales, text lines
// and codes, discounts and the customer block of a credit note, each logged as it goes. A code
// the printer will not print is logged and left out; any other refusal throws (RequirePrinter).
// The payments and the close stay with the run, which records each before it is sent.
class TPlanLinePrinter {
 public:
  explicit TPlanLinePrinter(printer::TBaseDevice& printer) : printer_(printer) {}

  // Any step but a payment.
  void Print(const TPlanStep& step);

 private:
  void Sale(const TPlanSale& sale);
  void Line(const TPlanStep& step);
  void Discount(const TPlanStep& step);
  void ClientData(const TClientData& client);

  printer::TBaseDevice& printer_;
};
