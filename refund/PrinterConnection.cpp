/*
 * Opens the fiscal printer on the configured port and reads, in a fixed order, what a refund needs
 * of it. Each failure becomes an EUserMsgError of kind PrinterUnreachable.
 */
#include "refund/PrinterConnection.h"

#include "base/CustomMessages.h"
#include "base/StrResUnit.h"
#include "base/UConstUnit.h"
#include "printer/RS232DeviceUnit.h"
#include "refund/DeviceFailureText.h"

void ConnectPrinter(printer::TRS32Device& printer) {
  printer.SetPortName(ComPortName);
  printer.SetBaudRate("115200");
  // Dropping an earlier connection first makes Connect start afresh with the port and speed just
  // set.
  if (printer.IsConnected()) printer.Disconnect();
  if (!printer.Connect())
    throw EUserMsgError(ConnectFailureText(ComPortName, printer.LastErrorText),
                        printer.LastErrorText, TFailureKind::PrinterUnreachable);
}

TPrinterFacts ConnectForRefund(printer::TRS32Device& printer) {
  ConnectPrinter(printer);
  const std::string commError = msgCommError + " " + ComPortName;
  const auto require = [&](bool ok) {
    if (!ok)
      throw EUserMsgError(commError, printer.LastErrorText, TFailureKind::PrinterUnreachable);
  };
  TPrinterFacts facts;
  printer::TDiagnosticInfo info{};
  require(printer.ReadDiagnosticInfo(false, info));
  require(printer.ReadCurrencyMode(facts.CurrencyMode));
  // Any lower mode keeps the default BGN.
  if (facts.CurrencyMode >= 3) facts.Currency = "EUR";
  printer::TPaymentAmounts amounts;
  require(printer.ReadPaymentAmounts(amounts));
  // Index 0 of the payment amounts is taken as the cash.
  facts.Cash = amounts.Amounts[0];
  facts.Fmin = info[7];
  facts.Serial = info[6];
  return facts;
}
