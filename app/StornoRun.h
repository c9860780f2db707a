#pragma once

#include <cstdint>
#include <string>

#include "printer/PrinterRecords.h"

class TMainView;
class TReciept;
class TRecieptHeader;
class TPluObject;
class TLineObject;
class TDiscountObject;
class TPaymentObject;
namespace printer {
class TRS32Device;
}

// A declined question: the refund ends quietly.
struct EStornoStopped {};

// One refund of the held receipt on the printer, from the checks to the close and the drawer.
// Failures raise EUserMsgError, a declined question EStornoStopped. The caller reports, drops the
// receipt after success and disconnects.
class TStornoRun {
 public:
  TStornoRun(TMainView& view, printer::TRS32Device* printer, TReciept* reciept)
      : view_(view), printer_(printer), reciept_(reciept) {}

  void Run();
  // The refund receipt was closed by the printer: from here on the receipt must not be offered
  // for a refund again, whatever else happens.
  bool Closed() const { return closed_; }

 private:
  void CheckReciept();
  void AskOperator();
  void ConnectPrinter();
  void CheckCash();
  void FillParams();
  void LogParams() const;
  void PrepareReceipt();
  void PrintItems();
  void PrintPlu(const TPluObject& plu);
  void PrintLine(const TLineObject& line);
  void PrintDiscount(const TDiscountObject& discount);
  void PrintPayment(TPaymentObject& payment);
  void CloseReceipt();
  // Throws the printer failure when ok is false: the operator text from the printer's error,
  // the technical text prefix + LastErrorText.
  void Require(bool ok, const std::string& prefix);
  // Throws EUserMsgError(userText, LastErrorText) when ok is false.
  void RequireQuery(bool ok, const std::string& userText);

  TMainView& view_;
  printer::TRS32Device* printer_;
  TReciept* reciept_;
  TRecieptHeader* header_ = nullptr;
  char reason_ = 0;
  std::string creditNoteText_;
  std::string currency_ = "BGN";
  int32_t currencyMode_ = 0;
  double cash_ = 0;
  printer::TFiskParam params_;
  int64_t closedInvoiceNo_ = 0;  // the invoice number the close line names
  bool closed_ = false;
};
