#pragma once

#include <cstdint>
#include <string>

#include "refund/RefundPlan.h"

class TReciept;
class TRefundLedger;
namespace printer {
class TRS32Device;
}

// The payments of an open refund receipt, one plan step at a time. Before the first one the
// printer's total is held against the plan: a difference rounding cannot explain cancels the
// still unpaid receipt. Every payment is committed to the ledger before it is sent and counted
// once answered; the final cash payment is exactly what the printer still has due, so the refund
// closes with nothing due and no change. Failures raise EUserMsgError.
class TRefundPayer {
 public:
  TRefundPayer(printer::TRS32Device& printer, TReciept& reciept, TRefundLedger& ledger,
               int64_t toleranceCents);

  void Pay(const TPlanStep& step);
  // The payer cancelled the refund receipt itself, before any payment left the till.
  bool CancelledReceipt() const { return cancelled_; }

 private:
  // The printer's sums of the open receipt, in cents.
  struct TPrinterSums {
    int64_t Amount = 0;
    int64_t Tender = 0;
  };

  // A payment of the receipt is paid back in cash: its type in the receipt becomes cash, so a
  // retry does not ask the cash-only question again.
  void MarkPaidInCash(const TPlanStep& step);
  TPrinterSums ReadPrinterSums();
  void CheckPrinterTotal(const TPlanStep& step, const TPrinterSums& sums);
  // A payment of the amount (hundredths of its currency); a figure other than the receipt's is
  // logged, and a payment of nothing is left out.
  void PayAmount(const TPlanPayment& payment, int64_t cents);
  void Send(const TPlanPayment& payment, double amount);

  printer::TRS32Device& printer_;
  TReciept& reciept_;
  TRefundLedger& ledger_;
  int64_t toleranceCents_;
  bool totalChecked_ = false;
  bool cancelled_ = false;
};
