#pragma once

#include <cstdint>
#include <string>

namespace printer {
class TRS32Device;
}

// Opens the printer on the port of this run (ComPortName) at the printer's speed, closing a
// connection it held before. Throws EUserMsgError (TFailureKind::PrinterUnreachable) with the
// operator's text naming the port and, where known, why it did not open.
void ConnectPrinter(printer::TRS32Device& printer);

// What a refund reads of its printer before anything is printed.
struct TPrinterFacts {
  // The fiscal memory number and the serial number name the printer in the register.
  std::string Fmin;
  std::string Serial;
  int32_t CurrencyMode = 0;
  std::string Currency = "BGN";  // the printer's currency: "EUR" from currency mode 3
  double Cash = 0;               // the cash the printer holds, in its currency
};

// Connects (ConnectPrinter) and reads the facts. A query the printer does not answer throws
// EUserMsgError (TFailureKind::PrinterUnreachable) naming the port.
TPrinterFacts ConnectForRefund(printer::TRS32Device& printer);
