// The commands that print a refund receipt, in the order the workflow sends them.
#include <cmath>

#include "printer/AnswerFields.h"
#include "printer/BaseDeviceUnit.h"
#include "printer/CmdException.h"
#include "printer/ErrorMessages.h"
#include "printer/NumberFormat.h"
#include "printer/StatusBits.h"
#include "printer/TextFields.h"

namespace printer {
namespace {

// Text2 goes on a second line only when it is non-empty, so a lone Text1 gets no newline; if only
// Text2 is given, the request starts with the newline.
void AppendTwoLines(const std::string& text1, const std::string& text2, TDataBuffer& data) {
  if (!text1.empty()) TBaseDevice::AppendText(EscapeText(text1), data);
  if (!text2.empty()) {
    TBaseDevice::AppendChar('\n', data);
    TBaseDevice::AppendText(EscapeText(text2), data);
  }
}

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// Appends the storno reference as ",S,<FMIN>,<reason>,<receipt no>". When the referenced FMIN is
// another device's, reason 'O' is refused and the date and invoice number are added after it, each
// only when positive.
void BuildStornoReferences(const TFiskParam& p, TDataBuffer& data) {
  TBaseDevice::AppendText(",S," + p.Strono_FMIN + ",", data);
  char reason = p.Strono_Reason;
  // Only 'O', 'R' and 'T' are accepted; anything else throws before the reason is appended, so the
  // printer is never sent a request with a bad reason.
  if (reason != 'O' && reason != 'R' && reason != 'T') {
    throw ECmdException(peInvalidInput, "Invalid reason " + Quoted(std::string(1, reason)));
  }
  TBaseDevice::AppendChar(static_cast<uint8_t>(reason), data);
  if (p.Strono_RecieptNum <= 0) {
    throw ECmdException(peInvalidInput,
                        "Invalid reciept num  " + Quoted(std::to_string(p.Strono_RecieptNum)));
  }
  TBaseDevice::AppendText("," + std::to_string(p.Strono_RecieptNum), data);
  // A storno of this device's own receipt stops at the receipt number; the checks and fields below
  // apply only to another device's receipts.
  if (p.Strono_FMIN == p.Device_FMIN) return;
  if (reason == 'O')
    throw ECmdException(peInvalidInput, "Reason " + Quoted("O") + " is invalid for this device.");
  if (p.Strono_Inv_Date > 0)
    TBaseDevice::AppendText("," + FormatIsoDateTime(p.Strono_Inv_Date), data);
  if (p.Stron_InvoiceNo > 0) TBaseDevice::AppendText("," + std::to_string(p.Stron_InvoiceNo), data);
}

}  // namespace

// Sends the operator, the unique sale number and, for an invoice, ",I" or, for a storno, its
// references. On success it returns the total and fiscal receipt counters from the answer.
bool TBaseDevice::OpenStornoReceipt(const TFiskParam& Params, int32_t& AllReceipt,
                                    int32_t& FiscReceipt) {
  TDataBuffer data;
  TDataBuffer status;
  try {
    AppendText(Params.OperName, data);
    AppendChar(',', data);
    // A blank sale number throws before anything is sent, and the catch below reports it as
    // invalid input.
    if (IsBlank(Params.UniqueSellNo)) throw ECmdException(peInvalidInput, "[UniqueSellNo]");
    AppendText(Params.UniqueSellNo, data);
    if (Params.IsInvoice) {
      AppendText(",I", data);
    } else if (Params.IsStorno) {
      BuildStornoReferences(Params, data);
    }
    // A false return from Exchange goes straight back to the caller, without CommandFailed or the
    // log text below.
    if (!Exchange(0x90, data, status)) return false;
    TestStatusBits(status, {{2, 0, peNoPaper},
                            {0, 4, pePrinterFault},
                            {2, 5, peCommentReceiptOpen},
                            {2, 3, peNoFiscalReceipt, true},
                            {4, 0, peFiscalMemoryError},
                            {4, 4, peFiscalMemoryFull},
                            {5, 2, peFiscalMemoryLastEntry},
                            {5, 0, peFiscalMemoryLocked},
                            {0, 2, peClockNotSet},
                            {1, 6, peTaxTerminal},
                            {2, 2, peJournalEnd}});
    printer::CheckStatus(status);
    // By here bit [2/3] is known to be set, because the list above throws when it is clear, so an
    // empty answer is what raises this error.
    if (data.empty() && printer::TestBit(status, 2, 3))
      throw ECmdException(peFiscalReceiptOpen, "[2/3]");
    AnswerFields fields(BytesToText(data));
    fields.RequireAtLeast(2);
    AllReceipt = fields.NextInt32("[AllReceipt]");
    FiscReceipt = fields.NextInt32("[FiscReceipt]");
    return true;
  } catch (const ECmdException&) {
    CommandFailed(status, "");
    // The request built so far, or the printer's answer, helps whoever reads the log.
    std::string text = StripErrorMarks(BytesToText(data));
    if (!text.empty()) LastErrorText += "# " + text;
    return false;
  } catch (...) {
    return CommandFailed(status, "");
  }
}

// Sends an article as its text, a TAB, the tax-group byte and the price. The quantity is added
// only when it is not 1, as "*" with three decimals, and the percent only when it is non-zero, as
// "," with two.
bool TBaseDevice::SellItem(const std::string& Text1, const std::string& Text2, char VatGroup,
                           double Price, double Quantity, double Percent) {
  TDataBuffer data;
  TDataBuffer status;
  try {
    auto group = static_cast<uint8_t>(VatGroup);
    // The group must be one of the eight bytes 0xC0 to 0xC7, matching the eight VAT sums that
    // Subtotal reads back; it is checked before any text is built.
    if (group < 0xC0 || group > 0xC7) throw ECmdException(peInvalidInput, "[VatGrp]");
    AppendTwoLines(Text1, Text2, data);
    AppendChar('\t', data);
    AppendChar(group, data);
    AppendText(FormatFixed(Price, 2), data);
    if (Quantity != 1) AppendText("*" + FormatFixed(Quantity, 3), data);
    if (Percent != 0) AppendText("," + FormatFixed(Percent, 2), data);
    if (!Exchange(0x31, data, status)) return false;
    TestStatusBits(status, {{2, 0, peNoPaper},
                            {0, 4, pePrinterFault},
                            {2, 5, peCommentReceiptOpen},
                            {2, 3, peNoFiscalReceipt, true},
                            {2, 2, peJournalEnd}});
    printer::CheckStatus(status);
    return true;
  } catch (...) {
    return CommandFailed(status, "");
  }
}

// Sends "A,<value>" for an absolute discount or "P,<value>" for a percent one, each with two
// decimals.
bool TBaseDevice::DiscountLastPlu(bool IsAbsolute, double Value) {
  TDataBuffer data;
  TDataBuffer status;
  bool exchanged = false;
  try {
    AppendText(std::string(IsAbsolute ? "A" : "P") + "," + FormatFixed(Value, 2), data);
    if (!Exchange(0x91, data, status)) return false;
    exchanged = true;
    TestStatusBits(
        status, {{2, 0, peNoPaper}, {2, 3, peNoFiscalReceipt, true}, {2, 5, peCommentReceiptOpen}});
    printer::CheckStatus(status);
    return true;
  } catch (...) {
    // The answer text goes to CommandFailed only after Exchange has succeeded. Before that, the
    // buffer still holds the request.
    return CommandFailed(status, exchanged ? BytesToText(data) : "");
  }
}

// The request is two digits from Flag1 and Flag2. When Value is non-zero it is followed by ';' for
// an absolute value or ',' for a percent.
bool TBaseDevice::Subtotal(bool Flag1, bool IsAbsolute, bool Flag2, double& SubTotal,
                           TVatSums& VatSums, double Value) {
  TDataBuffer data;
  TDataBuffer status;
  try {
    AppendText(std::string(Flag1 ? "1" : "0") + (Flag2 ? "1" : "0"), data);
    if (Value != 0) AppendText((IsAbsolute ? ";" : ",") + FormatFixed(Value, 2), data);
    // SubTotal is zeroed before the exchange, so any failure after this point leaves it at 0.
    SubTotal = 0;
    if (!Exchange(0x33, data, status)) return false;
    TestStatusBits(status, {{2, 0, peNoPaper},
                            {0, 4, pePrinterFault},
                            {2, 5, peCommentReceiptOpen},
                            {2, 3, peNoFiscalReceipt, true}});
    printer::CheckStatus(status);
    AnswerFields fields(BytesToText(data));
    fields.RequireAtLeast(8);
    SubTotal = fields.NextHundredths("[SubTotal]");
    // After the subtotal, the answer gives up to eight VAT sums, read only while fields remain.
    // Entries of VatSums past the end of the answer keep their previous values.
    for (int n = 1; n <= 8 && fields.HasMore(); ++n) {
      VatSums[n - 1] = fields.NextHundredths("[VatGRP" + std::to_string(n) + "]");
    }
    return true;
  } catch (...) {
    return CommandFailed(status, "");
  }
}

// Style 0 sends the escaped text bare. Styles 1 to 3 put their mark from kStyleOn before it, and
// "^#2;" after it.
bool TBaseDevice::PrintStyledText(const std::string& Text, uint8_t Style) {
  static const char* const kStyleOn[] = {"", "^#4;", "^#3;", "^#5;"};
  TDataBuffer data;
  if (Style <= 3) AppendText(kStyleOn[Style], data);
  AppendText(printer::EscapeText(Text), data);
  if (Style != 0) AppendText("^#2;", data);
  return StatusOnlyCommand(0x36, data, [](const TDataBuffer& status) {
    TestStatusBits(status, {{2, 0, peNoPaper},
                            {2, 5, peCommentReceiptOpen},
                            {0, 4, pePrinterFault},
                            {2, 3, peNoFiscalReceipt, true}});
    printer::CheckStatus(status);
  });
}

bool TBaseDevice::PrintText(const std::string& Text) {
  TDataBuffer data;
  AppendText(printer::EscapeText(Text), data);
  return StatusOnlyCommand(0x36, data, [](const TDataBuffer& status) {
    TestStatusBits(status, {{2, 0, peNoPaper},
                            {0, 4, pePrinterFault},
                            {2, 5, peCommentReceiptOpen},
                            {2, 3, peNoFiscalReceipt, true}});
    printer::CheckStatus(status);
  });
}

// The type is checked to be 1 to 6 before any request is built. Comma picks ',' or ';' as the
// separator before the barcode data, which is sent unescaped.
bool TBaseDevice::PrintBarcode(int BarcodeType, const std::string& Data, bool Comma) {
  if (BarcodeType < 1 || BarcodeType > 6) {
    return Refuse(peInvalidInput, "[BarcodeType]");
  }
  TDataBuffer data;
  AppendText(std::to_string(BarcodeType) + (Comma ? "," : ";"), data);
  AppendText(Data, data);
  return StatusOnlyCommand(0x54, data, [](const TDataBuffer& status) {
    TestStatusBits(status, {{2, 0, peNoPaper}, {0, 4, pePrinterFault}});
    printer::CheckStatus(status);
  });
}

// Shared by Payment and PaymentInCurrency, which differ only in the suffix added after the amount.
// The first character of the answer is the payment code, and any rest is the second amount.
bool TBaseDevice::SendPayment(const std::string& Text1, const std::string& Text2, char PaidMode,
                              double Amount, const std::string& suffix, char& PaidCode,
                              double& Amount2) {
  TDataBuffer data;
  TDataBuffer status;
  try {
    AppendTwoLines(Text1, Text2, data);
    AppendChar('\t', data);
    if (std::string("CDIJKLMNPQR").find(PaidMode) == std::string::npos || PaidMode == 0) {
      throw ECmdException(peInvalidInput, "[PaidMode]");
    }
    AppendChar(static_cast<uint8_t>(PaidMode), data);
    // A non-negative amount gets an explicit '+' before it.
    AppendText((Amount >= 0 ? "+" : "") + FormatFixed(Amount, 2) + suffix, data);
    if (!Exchange(0x35, data, status)) return false;
    // Amount2 is reset only once the exchange has succeeded, so an Exchange failure leaves it
    // unchanged.
    Amount2 = 0;
    TestStatusBits(status,
                   {{2, 0, peNoPaper}, {0, 4, pePrinterFault}, {2, 5, peCommentReceiptOpen}});
    printer::CheckStatus(status);
    std::string answer = BytesToText(data);
    if (answer.empty()) throw ECmdException(peAnswerLength, "");
    PaidCode = answer[0];
    // Drops the code and the one character after it, so the next field is where the amount starts.
    answer.erase(0, 2);
    // Codes 'E', 'F' and 'I' are answers the printer gives to a payment it did not accept. The
    // code is still stored in PaidCode before the throw.
    if (PaidCode == 'E' || PaidCode == 'F' || PaidCode == 'I') {
      throw ECmdException(pePayment, "[" + std::string(1, PaidCode) + "]");
    }
    // Amount2 arrives in hundredths; AnswerFields divides.
    if (!answer.empty()) Amount2 = AnswerFields(answer).NextHundredths("[Amount2]");
    return true;
  } catch (...) {
    return CommandFailed(status, "");
  }
}

bool TBaseDevice::Payment(const std::string& Text1, const std::string& Text2, char PaidMode,
                          double Amount, char& PaidCode, double& Amount2) {
  return SendPayment(Text1, Text2, PaidMode, Amount, "", PaidCode, Amount2);
}

// Chooses the suffix. A negative Rate sends ",L"; a rate above 0.000001 sends
// ",<rate>,<currency>". A rate of about zero sends no suffix, which makes the call the same as
// Payment.
bool TBaseDevice::PaymentInCurrency(const std::string& Text1, const std::string& Text2,
                                    char PaidMode, double Amount, double Rate,
                                    const std::string& Currency, char& PaidCode, double& Amount2) {
  std::string suffix;
  if (Rate < 0) {
    suffix = ",L";
  } else if (std::fabs(Rate) > 0.000001) {
    suffix = "," + FormatRate(Rate) + "," + TrimText(Currency);
  }
  return SendPayment(Text1, Text2, PaidMode, Amount, suffix, PaidCode, Amount2);
}

// The client fields are TAB-separated in a fixed order: Bulstat, Text10, Customer, FirmName and
// Text2. Only the customer, firm, town and address are escaped.
bool TBaseDevice::PrintClientData(const TClientInfo& Client) {
  if (IsBlank(Client.Bulstat)) {
    return Refuse(peInvalidInput, "EIK");
  }
  TDataBuffer data;
  AppendText(Client.Bulstat + "\t" + Client.Text10 + "\t", data);
  AppendText(printer::EscapeText(Client.Customer) + "\t", data);
  AppendText(printer::EscapeText(Client.FirmName) + "\t" + Client.Text2, data);
  // With a town, the address follows it on a new line in the same field. Without a town, the
  // address takes that field alone.
  if (!Client.Town.empty()) {
    AppendText("\t" + printer::EscapeText(Client.Town), data);
    if (!Client.Address.empty()) AppendText("\n" + printer::EscapeText(Client.Address), data);
  } else if (!Client.Address.empty()) {
    AppendText("\t" + printer::EscapeText(Client.Address), data);
  }
  return StatusOnlyCommand(0x39, data, [](const TDataBuffer& status) {
    TestStatusBits(
        status, {{2, 0, peNoPaper}, {2, 3, peNoFiscalReceipt, true}, {2, 5, peCommentReceiptOpen}});
    printer::CheckStatus(status);
  });
}

bool TBaseDevice::CloseFiscalReceipt(int32_t& AllReceipt, int32_t& FiscReceipt) {
  TDataBuffer data;
  TDataBuffer status;
  try {
    if (!Exchange(0x38, data, status)) return false;
    TestStatusBits(status,
                   {{2, 0, peNoPaper}, {0, 4, pePrinterFault}, {2, 5, peCommentReceiptOpen}});
    printer::CheckStatus(status);
    AnswerFields fields(BytesToText(data));
    fields.RequireAtLeast(2);
    AllReceipt = fields.NextInt32("[AllReceipt]");
    FiscReceipt = fields.NextInt32("[FiscReceipt]");
    return true;
  } catch (...) {
    return CommandFailed(status, "");
  }
}

bool TBaseDevice::OpenCashDrawer(uint16_t Value) {
  // There is no bit list of its own, so CheckStatus itself is the status checker.
  return StatusOnlyCommand(0x6A, std::to_string(Value), printer::CheckStatus);
}

}  // namespace printer
