#pragma once

#include <cstdint>
#include <string>

#include "app/RefundPlan.h"
#include "printer/PrinterRecords.h"

class TMainView;
namespace printer {
class TRS32Device;
}

// A declined question: the refund ends quietly.
struct EStornoStopped {};

// One refund of the held receipt on the printer, from the checks to the close and the drawer.
// The refund is planned from the receipt before the printer is touched (TRefundPlan), completed
// with the printer's answers before the refund receipt opens, and sent step by step from the
// plan. Failures raise EUserMsgError, a declined question EStornoStopped. The caller reports,
// drops the receipt after success and disconnects.
class TStornoRun {
 public:
  TStornoRun(TMainView& view, printer::TRS32Device* printer, TReciept* reciept)
      : view_(view), printer_(printer), reciept_(reciept) {}

  void Run();
  // The refund receipt was closed by the printer: from here on the receipt must not be offered
  // for a refund again, whatever else happens.
  bool Closed() const { return closed_; }
  const TRefundPlan& Plan() const { return plan_; }

 private:
  // The printer's sums of the open receipt, in cents.
  struct TPrinterSums {
    int64_t Amount = 0;
    int64_t Tender = 0;
  };

  void CheckReciept();
  void AskOperator();
  void MakePlan();
  void ConnectPrinter();
  void CheckCash();
  void FillParams();
  void LogParams() const;
  void CancelOldReceipts();
  void SetOperator();
  void PrepareCreditNote();
  void CompleteThePlan();
  void OpenReceipt();
  void PrintSteps();
  void PrintSale(const TPlanStep& step);
  void PrintLine(const TPlanStep& step);
  void PrintDiscount(const TPlanStep& step);
  void PrintPayment(const TPlanStep& step);
  void PrintClientData(const TPlanStep& step);
  void CloseReceipt();
  // A payment of the receipt is paid back in cash: its type in the receipt becomes cash, so a
  // retry does not ask the cash-only question again.
  void MarkPaidInCash(const TPlanStep& step);
  void LogPayment(const TPlanStep& step) const;
  TPrinterSums ReadPrinterSums();
  // Before the first payment: a printer total that rounding cannot explain cancels the still
  // unpaid refund receipt and stops the refund.
  void CheckPrinterTotal(const TPlanStep& step, const TPrinterSums& sums);
  // A payment of the amount (hundredths of its currency) that the plan, or for the final cash
  // payment the printer's due, gives it; a figure other than the receipt's is logged, and a
  // payment of nothing is left out.
  void Pay(const TPlanPayment& payment, int64_t cents);
  void SendPayment(const TPlanPayment& payment, double amount);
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
  TRefundPlan plan_;
  int64_t closedInvoiceNo_ = 0;  // the invoice number the close line names
  int64_t creditNoteNo_ = 0;     // the number the credit note gets
  bool totalChecked_ = false;
  bool closed_ = false;
};
