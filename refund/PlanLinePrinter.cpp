/*
 * Turns refund plan steps into printer driver calls. Print picks a handler by step kind, and each
 * handler logs what it sends and then makes one driver call. RequirePrinter converts a refused
 * call into an EUserMsgError built from the printer's LastError and LastErrorText. The printer is
 * held by reference for the object's life, so the caller keeps the device alive and connected
 * while steps are printed.
 */
#include "refund/PlanLinePrinter.h"

#include "base/CustomMessages.h"
#include "base/FileLogger.h"
#include "platform/DecimalText.h"
#include "printer/BaseDeviceUnit.h"
#include "refund/PrinterErrorText.h"
#include "refund/TextUtil.h"

namespace {

printer::TClientInfo ClientInfoOf(const TClientData& c) {
  // Fields are passed by position, so this order must match the member order of
  // printer::TClientInfo.
  return {c.FirmName, c.Text2,    c.Bulstat, c.Town,  c.Address,
          c.Mol,      c.Customer, c.Text8,   c.Text9, c.Text10};
}

}  // namespace

void RequirePrinter(printer::TBaseDevice& printer, bool ok, const std::string& prefix) {
  if (ok) return;
  // The operator text comes from DescribePrinterError, with the driver's English ErrorMessage as
  // the fallback for a code without a text of its own. The prefix marks, in the technical text,
  // which step failed.
  throw EUserMsgError(
      DescribePrinterError(printer.LastError, printer.LastErrorText,
                           [](int code) { return printer::TBaseDevice::ErrorMessage(code, ""); }),
      prefix + printer.LastErrorText);
}

void TPlanLinePrinter::Print(const TPlanStep& step) {
  switch (step.Kind) {
    case TPlanStepKind::Sale:
      return Sale(step.Sale);
    case TPlanStepKind::Text:
    case TPlanStepKind::StyledText:
    case TPlanStepKind::Barcode:
      return Line(step);
    case TPlanStepKind::DiscountLastPlu:
    case TPlanStepKind::SubtotalPercent:
    case TPlanStepKind::SubtotalAmount:
      return Discount(step);
    case TPlanStepKind::ClientData:
      return ClientData(step.Client);
    case TPlanStepKind::Payment:
      // Payments are left to the caller, so a payment step sends nothing here.
      break;
  }
}

void TPlanLinePrinter::Sale(const TPlanSale& sale) {
  LogMessage("Add plu: Numb: " + Quoted(sale.Numb) + ", " + "Name: " + Quoted(sale.Name) + ", " +
             "TaxGrp: " + Quoted(std::string(1, sale.TaxLetter)) + ", " +
             "Price: " + Quoted(platform::FormatFixed(sale.Price, 2)) + ", " +
             "Quant: " + Quoted(platform::FormatFixed(sale.Quantity, 3)));
  // The log line comes before the call, so a failure follows the line that was being sold.
  RequirePrinter(
      printer_,
      printer_.SellItem(sale.Numb, sale.Name, sale.TaxLetter, sale.Price, sale.Quantity, 0),
      "Print plu failed: ");
}

void TPlanLinePrinter::Line(const TPlanStep& step) {
  const TPlanLine& line = step.Line;
  LogMessage("Add text line: Command: " + Quoted(line.Command) + ", " +
             "Line: " + Quoted(line.Text));
  if (step.Kind == TPlanStepKind::StyledText) {
    RequirePrinter(printer_, printer_.PrintStyledText(line.Text, line.Style),
                   "Print line failed: ");
  } else if (step.Kind == TPlanStepKind::Barcode) {
    // The flag only selects which wording the log line uses.
    const bool qr = line.BarcodeType == 6;
    // A code the printer will not print does not stop the refund.
    if (!printer_.PrintBarcode(line.BarcodeType, line.Text, true))
      LogMessage(std::string("Failed print barcode: ") +
                 (qr ? "Print qrcode failed: " : "Print barcode failed: ") +
                 printer_.LastErrorText);
  } else {
    RequirePrinter(printer_, printer_.PrintText(line.Text), "Print line failed: ");
  }
}

void TPlanLinePrinter::Discount(const TPlanStep& step) {
  const TPlanDiscount& discount = step.Discount;
  LogMessage("Add discount: DiscType: " + Quoted(discount.DiscType) + ", " +
             "DiscValue: " + Quoted(platform::FormatFixed(discount.Value, 2)) +
             (discount.Absolute ? " (amount)" : ""));
  // Subtotal reports the subtotal and the VAT sums through these; the discount needs neither, so
  // they are dropped.
  double subtotal = 0;
  printer::TVatSums sums{};
  switch (step.Kind) {
    case TPlanStepKind::DiscountLastPlu:
      RequirePrinter(printer_, printer_.DiscountLastPlu(discount.Absolute, discount.Value),
                     "Print discount last plu failed: ");
      break;
    case TPlanStepKind::SubtotalPercent:
      RequirePrinter(printer_,
                     printer_.Subtotal(true, false, false, subtotal, sums, discount.Value),
                     "Print discount stl perc. failed: ");
      break;
    // Only SubtotalAmount reaches here from Print; this call differs from the percent call only in
    // its second flag.
    default:
      RequirePrinter(printer_, printer_.Subtotal(true, true, false, subtotal, sums, discount.Value),
                     "Print discount stl abs failed: ");
      break;
  }
}

void TPlanLinePrinter::ClientData(const TClientData& client) {
  const std::string X = "\"";
  LogMessage("Customer info: FirmName: " + Quoted(client.FirmName) + ", " +
             "Bulstat: " + Quoted(client.Bulstat) + X + ", " + "Town: " + Quoted(client.Town) + X +
             ", " + "Address: " + Quoted(client.Address) + X + ", " + "Mol: " + Quoted(client.Mol) +
             X + ", " + "Customer: " + Quoted(client.Customer) + X);
  // A refused block throws like any other step, unlike a barcode.
  RequirePrinter(printer_, printer_.PrintClientData(ClientInfoOf(client)),
                 "Print invoice data failed: ");
}
