/*
 * Carries out one refund (storno) of a journal receipt on the fiscal printer. It validates the
 * receipt, asks the operator for a reason and any credit note number, then connects and reads the
 * currency mode and cash. Next it fills the TFiskParam that opens the refund receipt, prints every
 * item and payment, and closes. Run fixes the order, and each step reads fields set by earlier
 * ones: header_ by CheckReciept, reason_ and creditNoteText_ by AskOperator, currency_,
 * currencyMode_ and cash_ by ConnectPrinter. Failures throw EUserMsgError with an operator text
 * and a technical text; a declined question throws EStornoStopped.
 */
#include "app/StornoRun.h"

#include <cmath>
#include <limits>

#include "base/CustomMessages.h"
#include "app/DateTimeText.h"
#include "app/FileLogger.h"
#include "app/LetterMappings.h"
#include "app/MainView.h"
#include "app/PrinterErrorText.h"
#include "base/StrResUnit.h"
#include "app/TextUtil.h"
#include "app/UConstUnit.h"
#include "platform/DecimalText.h"
#include "printer/RS232DeviceUnit.h"
#include "receipt/DecimalNumber.h"
#include "receipt/RecieptUnit.h"

namespace {

// Wraps a value in double quotes for the log lines.
std::string Q(const std::string& text) {
  return "\"" + text + "\"";
}
std::string Q(int64_t value) {
  return Q(std::to_string(value));
}

// The dialog text carries the receipt number, then "\r" as a line break, then the question with a
// question mark.
std::string RecieptQuestion(const TRecieptHeader& header, const std::string& question) {
  return msgRecieptNo + ": " + Q(header.RecieptNo) + "\r" + question + "?";
}

// Counts any payment whose PayType is not 1, the type PrintPayment prints every payment as.
bool HasNonCashPayment(const TReciept& reciept) {
  for (const auto& item : reciept.Items)
    if (const auto* pay = dynamic_cast<const TPaymentObject*>(item.get()); pay && pay->PayType != 1)
      return true;
  return false;
}

// Positional aggregate initialisation: the ten fields must stay in the member order of
// printer::TClientInfo.
printer::TClientInfo ClientInfoOf(const TClientData& c) {
  return {c.FirmName, c.Text2,    c.Bulstat, c.Town,  c.Address,
          c.Mol,      c.Customer, c.Text8,   c.Text9, c.Text10};
}

}  // namespace

// The order matters: header_ exists only after CheckReciept, CheckCash compares against the cash
// read by ConnectPrinter, and LogParams and PrepareReceipt read what FillParams wrote.
void TStornoRun::Run() {
  CheckReciept();
  AskOperator();
  LogMessage("Begin storno. Reciept from KLEN: " + reciept_->RawText);
  ConnectPrinter();
  CheckCash();
  FillParams();
  LogParams();
  view_.ShowWait("");
  PrepareReceipt();
  PrintItems();
  CloseReceipt();
}

// header_ is set only after the null and validity checks pass; the type test ignores ASCII case,
// so "Cancel" and "CREDIT" are refused as well.
void TStornoRun::CheckReciept() {
  if (reciept_ == nullptr) throw EUserMsgError(msgNoRecieptSelected, "No reciept selected");
  if (!reciept_->IsValid()) throw EUserMsgError(msgNoItems, "No items found in selected reciept");
  if (printer_ == nullptr)
    throw EUserMsgError(msgPrinterInitError, "Fisc.printer is not initialized");
  header_ = reciept_->Header.get();
  const std::string type = LowerAscii(header_->RecieptType);
  if (type == "cancel") throw EUserMsgError(msgAnnulledReciept, "Annulled reciept can't cancel");
  if (type == "credit") throw EUserMsgError(msgRefundReciept, "Can't cancel refund reciept");
}

// Buttons map to reasons: Yes to 'O', No to 'R', OK to 'T', and anything else stops the refund.
// For an invoice (InvoiceNo >= 1) a credit note number is then asked for. "0" or non-digits are
// rejected, and "12" is accepted.
void TStornoRun::AskOperator() {
  if (HasNonCashPayment(*reciept_) &&
      view_.ConfirmYesNo(RecieptQuestion(*header_, msgCashOnly)) != mrYes)
    throw EStornoStopped{};
  const int choice = view_.MessageDlgWithCaptions(
      RecieptQuestion(*header_, msgChooseReason), TMsgDlgType::mtConfirmation,
      {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel},
      {msgReasonOperError, msgReasonReturn, msgReasonTaxBase, msgReasonCancel});
  switch (choice) {
    case mrYes:
      reason_ = 'O';
      break;
    case mrNo:
      reason_ = 'R';
      break;
    case mrOk:
      reason_ = 'T';
      break;
    default:  // "Отказ", Escape, the close box, or anything unexpected
      throw EStornoStopped{};
  }
  // The tax-base reason is allowed only for an invoice.
  if (reason_ == 'T' && header_->InvoiceNo < 1)
    throw EUserMsgError(msgTaxBaseInvoiceOnly, "Invalid storno reason");
  // A plain receipt asks no credit note number, so creditNoteText_ stays empty.
  if (header_->InvoiceNo < 1) return;
  std::string text;
  if (!view_.InputQuery(msgInvoiceStorno, msgEnterCreditNoteNo, text)) throw EStornoStopped{};
  // Stored before it is checked; a rejected text throws, so the refund never reaches FillParams
  // with it.
  creditNoteText_ = text;
  const auto number = ParseWhole64(text);
  if (!number || *number < 1) throw EUserMsgError(msgInvalidInvoiceNo, "Invalid invoice nom");
}

// Unlike Require, the operator text is given by the caller and only the technical text comes from
// the printer.
void TStornoRun::RequireQuery(bool ok, const std::string& userText) {
  if (!ok) throw EUserMsgError(userText, printer_->LastErrorText);
}

// Reconnects on ComPortName at 115200 baud, dropping any open connection first. The diagnostic
// read serves only as a communication check, since its result is not kept. A currency mode of 3 or
// more switches the currency text from BGN to EUR, and the first payment amount becomes the cash
// CheckCash compares against.
void TStornoRun::ConnectPrinter() {
  printer_->SetPortName(ComPortName);
  printer_->SetBaudRate("115200");
  if (printer_->IsConnected()) printer_->Disconnect();
  RequireQuery(printer_->Connect(), msgConnectError + " " + ComPortName);
  const std::string commError = msgCommError + " " + ComPortName;
  printer::TDiagnosticInfo info{};
  RequireQuery(printer_->ReadDiagnosticInfo(false, info), commError);
  currency_ = "BGN";
  RequireQuery(printer_->ReadCurrencyMode(currencyMode_), commError);
  if (currencyMode_ >= 3) currency_ = "EUR";
  printer::TPaymentAmounts amounts;
  RequireQuery(printer_->ReadPaymentAmounts(amounts), commError);
  cash_ = amounts.Amounts[0];
}

void TStornoRun::CheckCash() {
  const double paid = reciept_->PaidTotal();
  if (paid <= cash_ || SameValue(paid, cash_)) return;
  const std::string question = msgPaidSum + " " + platform::FormatFixed(paid, 2) + " " + currency_ +
                               " " + "\r" + msgExceedsCash + " " + platform::FormatFixed(cash_, 2) +
                               " " + currency_ + "\r" + msgConfirmStorno + "?";
  if (view_.ConfirmYesNo(question) != mrYes) throw EStornoStopped{};
}

// IsInvoice stays false and IsStorno true; Device_FMIN and Strono_FMIN both take the receipt's
// FMIN.
void TStornoRun::FillParams() {
  params_.OperNo = header_->OperNo;
  params_.OperName = header_->OperName;
  params_.UniqueSellNo = header_->UniqueSellNo;
  params_.IsInvoice = false;
  params_.IsStorno = true;
  // -1 when ParseWhole64 gives no value for the stored text.
  params_.PrefInvoiceNo = ParseWhole64(creditNoteText_).value_or(-1);
  params_.Strono_FMIN = header_->FMIN;
  params_.Strono_RecieptNum = header_->RecieptNo;
  params_.Strono_Reason = reason_;
  params_.Strono_Inv_Date = header_->DateTime;
  params_.Stron_InvoiceNo = header_->InvoiceNo;
  params_.Device_FMIN = header_->FMIN;
  params_.Spare.clear();
}

void TStornoRun::LogParams() const {
  LogMessage("Open new storno reciept. Params: OperNo: " + Q(params_.OperNo) + ", " + "OperName: " +
             Q(params_.OperName) + ", " + "UniqueSellNo: " + Q(params_.UniqueSellNo) + ", " +
             "IsStorno: " + Q(BoolToYesNo(params_.IsStorno)) + ", " + "PrefInvoiceNo: " +
             Q(params_.PrefInvoiceNo) + ", " + "Strono_FMIN: " + Q(params_.Strono_FMIN) + ", " +
             "Strono_RecieptNum: " + Q(params_.Strono_RecieptNum) + ", " +
             "Strono_Reason: " + Q(std::string(1, reason_)) + ", " +
             "Strono_Inv_Date: " + Q(FormatDateTimeDMY(params_.Strono_Inv_Date)) + ", " +
             "Stron_InvoiceNo: " + Q(header_->InvoiceNo));
}

// The operator text comes from DescribePrinterError over LastError and LastErrorText, with
// TBaseDevice::ErrorMessage as the lookup for codes. The technical text is prefix + LastErrorText.
void TStornoRun::Require(bool ok, const std::string& prefix) {
  if (ok) return;
  throw EUserMsgError(
      DescribePrinterError(printer_->LastError, printer_->LastErrorText,
                           [](int code) { return printer::TBaseDevice::ErrorMessage(code, ""); }),
      prefix + printer_->LastErrorText);
}

// Open receipts are cancelled first so the refund opens on an idle printer. A failed operator name
// is only logged. For an invoice refund the printer's invoice range decides the credit note
// number. With current 100 and end 200 the range is kept and 100 is used. With current equal to
// end, the range is reset to PrefInvoiceNo..PrefInvoiceNo+1, for example 57..58.
void TStornoRun::PrepareReceipt() {
  Require(printer_->CancelOpenReceipts(), "Failed cancel old reciepts: ");
  if (!printer_->SetOperatorName(static_cast<uint16_t>(params_.OperNo), "", params_.OperName))
    LogMessage("Cant't set oper.name " + Q(params_.OperName) +
               " for oper  No: " + Q(params_.OperNo) + " ");
  // Starts as the refunded invoice's number and is overwritten only when the printer's range
  // continues; for a plain receipt it keeps the header's value below 1.
  closedInvoiceNo_ = header_->InvoiceNo;
  if (params_.Stron_InvoiceNo >= 1) {
    int64_t start = 0, end = 0, current = 0;
    Require(printer_->ReadInvoiceRange(true, start, end, current), "Failed get inv.range: ");
    if (current < end) {
      // The printer's range goes on; the credit note takes its current number. The refunded
      // invoice's own number stays in the receipt, so a retry still quotes the right invoice.
      LogMessage("Cant't set new range for credit inv. Old range not exhausted");
      closedInvoiceNo_ = current;
    } else {
      start = params_.PrefInvoiceNo;
      // A number at the top of the 64-bit range is refused by the printer; it must not wrap.
      end = start < std::numeric_limits<int64_t>::max() ? start + 1 : start;
      Require(printer_->SetInvoiceRange(true, start, end), "Failed set new inv.range: ");
    }
  }
  int32_t all = 0, fisc = 0;
  // The receipt counters returned by the open are not used.
  Require(printer_->OpenStornoReceipt(params_, all, fisc), "Failed print reciept: ");
}

// Dispatches on the dynamic type of each item in receipt order; an item of any other type prints
// nothing. The payment is taken non-const because PrintPayment changes it.
void TStornoRun::PrintItems() {
  for (const auto& item : reciept_->Items) {
    if (const auto* plu = dynamic_cast<const TPluObject*>(item.get()))
      PrintPlu(*plu);
    else if (const auto* line = dynamic_cast<const TLineObject*>(item.get()))
      PrintLine(*line);
    else if (const auto* discount = dynamic_cast<const TDiscountObject*>(item.get()))
      PrintDiscount(*discount);
    else if (auto* payment = dynamic_cast<TPaymentObject*>(item.get()))
      PrintPayment(*payment);
  }
}

// The tax group is printed as its letter; the last argument to SellItem is 0.
void TStornoRun::PrintPlu(const TPluObject& plu) {
  const char letter = TaxGroupLetter(plu.TaxGrp);
  LogMessage("Add plu: Numb: " + Q(plu.Numb) + ", " + "Name: " + Q(plu.Name) + ", " + "TaxGrp: " +
             Q(std::string(1, letter)) + ", " + "Price: " + Q(platform::FormatFixed(plu.Price, 2)) +
             ", " + "Quant: " + Q(platform::FormatFixed(plu.Quant, 3)));
  Require(printer_->SellItem(plu.Numb, plu.Name, letter, plu.Price, plu.Quant, 0),
          "Print plu failed: ");
}

// The command is trimmed and lowercased. Styles are 2 for dbwidth, 1 for dbstrike and 3 for bold,
// and barcodes use type 4 with qrcode as type 6. A command that is none of these, and not empty,
// is only logged, not printed.
void TStornoRun::PrintLine(const TLineObject& line) {
  LogMessage("Add text line: Command: " + Q(line.Command) + ", " + "Line: " + Q(line.Line));
  const std::string command = LowerAscii(TrimText(line.Command));
  if (command == "dbwidth" || command == "dbstrike" || command == "bold") {
    const uint8_t style = command == "dbwidth" ? 2 : command == "dbstrike" ? 1 : 3;
    Require(printer_->PrintStyledText(line.Line, style), "Print line failed: ");
  } else if (command == "barcode" || command == "qrcode") {
    const bool qr = command == "qrcode";
    // A code the printer will not print does not stop the refund.
    if (!printer_->PrintBarcode(qr ? 6 : 4, line.Line, true))
      LogMessage(std::string("Failed print barcode: ") +
                 (qr ? "Print qrcode failed: " : "Print barcode failed: ") +
                 printer_->LastErrorText);
  } else if (command.empty()) {
    Require(printer_->PrintText(line.Line), "Print line failed: ");
  }
}

// DiscType 1 discounts the last sale, and 2 and 3 discount the subtotal as a percentage or an
// absolute sum, told apart by the second flag. Any other type is logged and skipped. The subtotal
// and VAT sums the printer returns are not used.
void TStornoRun::PrintDiscount(const TDiscountObject& discount) {
  LogMessage("Add discount: DiscType: " + Q(discount.DiscType) + ", " +
             "DiscValue: " + Q(platform::FormatFixed(discount.DiscValue, 2)));
  double subtotal = 0;
  printer::TVatSums sums{};
  switch (discount.DiscType) {
    case 1:
      Require(printer_->DiscountLastPlu(false, discount.DiscValue),
              "Print discount last plu failed: ");
      break;
    case 2:
      Require(printer_->Subtotal(true, false, false, subtotal, sums, discount.DiscValue),
              "Print discount stl perc. failed: ");
      break;
    case 3:
      Require(printer_->Subtotal(true, true, false, subtotal, sums, discount.DiscValue),
              "Print discount stl abs failed: ");
      break;
    default:
      break;
  }
}

// Every payment is changed to type 1 in the receipt itself before printing. It goes through
// PaymentInCurrency only when the printer has a currency mode above 0 and the course is neither
// about 1 nor about 0, and also either names a currency or is negative. A course of 1.0 always
// takes the plain Payment.
void TStornoRun::PrintPayment(TPaymentObject& payment) {
  if (payment.PayType != 1) {
    payment.PayType = 1;
    LogMessage("Pay type is changed to type 1 by programm settings.");
  }
  const char letter = PayTypeLetter(payment.PayType);
  LogMessage("Add payment: Pay type: " + Q(std::string(1, letter)) + ", " +
             "PaySum: " + Q(platform::FormatFixed(payment.PaySum, 2)) +
             "Pay course.: " + Q(platform::FormatFixed(payment.PayCourse, 5)) + ", " +
             "Curr.abr.: " + Q(payment.CurrAbr));
  const double course = payment.PayCourse;
  const bool inCurrency = currencyMode_ > 0 && std::fabs(course - 1) > 1e-6 &&
                          std::fabs(course) > 1e-6 && (!payment.CurrAbr.empty() || course < 0);
  char paidCode = 0;
  double change = 0;
  const bool ok = inCurrency ? printer_->PaymentInCurrency("", "", letter, payment.PaySum, course,
                                                           payment.CurrAbr, paidCode, change)
                             : printer_->Payment("", "", letter, payment.PaySum, paidCode, change);
  Require(ok, "Print payment failed: ");
}

// Client data is printed only for an invoice refund, before the close. closed_ is set as soon as
// the printer closes the receipt, so a later drawer failure, which is only logged, leaves the
// refund counted as done. The first counter from the close is logged as the receipt number.
void TStornoRun::CloseReceipt() {
  const TClientData& client = header_->ClientData;
  if (params_.Stron_InvoiceNo >= 1) {
    const std::string X = "\"";
    LogMessage("Customer info: FirmName: " + Q(client.FirmName) + ", " +
               "Bulstat: " + Q(client.Bulstat) + X + ", " + "Town: " + Q(client.Town) + X + ", " +
               "Address: " + Q(client.Address) + X + ", " + "Mol: " + Q(client.Mol) + X + ", " +
               "Customer: " + Q(client.Customer) + X);
    Require(printer_->PrintClientData(ClientInfoOf(client)), "Print invoice data failed: ");
  }
  int32_t all = 0, fisc = 0;
  Require(printer_->CloseFiscalReceipt(all, fisc), "Close storno reciept failed: ");
  closed_ = true;
  LogMessage("Reciept closed. Inv No: " + std::to_string(closedInvoiceNo_) +
             ", Reciept No: " + std::to_string(all));
  if (OpenDrawerAfterRefund && !printer_->OpenCashDrawer(15))
    LogMessage("Failed to open cash drw: " + printer_->LastErrorText);
}
