/*
 * Sends a refund plan's payments to the printer and records each one in the ledger. For every
 * step, Pay sets the receipt's payment line to pay type 1 and sends the amount. On the first step
 * only, it first checks the printer's total against the planned one, cancelling and throwing when
 * they differ. The final cash payment pays whatever the printer still shows unpaid. PaymentSending
 * and PaymentAnswered surround each send, so the register knows of it before and after.
 */
#include "refund/RefundPayer.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/CustomMessages.h"
#include "base/FileLogger.h"
#include "base/StrResUnit.h"
#include "platform/DecimalText.h"
#include "printer/RS232DeviceUnit.h"
#include "receipt/RecieptUnit.h"
#include "refund/PlanLinePrinter.h"
#include "refund/RefundLedger.h"
#include "refund/RefundPlanMoney.h"
#include "refund/TextUtil.h"

namespace {

std::string Money(int64_t cents) {
  return refund_money::MoneyText(cents);
}

TPaymentObject* PaymentItem(const TReciept& reciept, int32_t index) {
  for (const auto& item : reciept.Items)
    if (item->Index == index) return dynamic_cast<TPaymentObject*>(item.get());
  return nullptr;
}

void LogPayment(const TPlanPayment& payment) {
  LogMessage("Add payment: Pay type: " + Quoted(std::string(1, payment.Letter)) + ", " +
             "PaySum: " + Quoted(platform::FormatFixed(payment.PaySum, 2)) +
             "Pay course.: " + Quoted(platform::FormatFixed(payment.PayCourse, 5)) + ", " +
             "Curr.abr.: " + Quoted(payment.CurrAbr));
}

}  // namespace

TRefundPayer::TRefundPayer(printer::TRS32Device& printer, TReciept& reciept, TRefundLedger& ledger,
                           int64_t toleranceCents)
    : printer_(printer), reciept_(reciept), ledger_(ledger), toleranceCents_(toleranceCents) {}

void TRefundPayer::Pay(const TPlanStep& step) {
  MarkPaidInCash(step);
  const TPlanPayment& payment = step.Payment;
  LogPayment(payment);
  std::optional<TPrinterSums> sums;
  // totalChecked_ limits the total check to the first payment. Sums read here are reused by a
  // final cash payment in the same step.
  if (!totalChecked_) {
    sums = ReadPrinterSums();
    CheckPrinterTotal(step, *sums);
    totalChecked_ = true;
  }
  int64_t amount = payment.SentCents;
  if (payment.FinalCash) {
    if (!sums) sums = ReadPrinterSums();
    // The amount is the printer's total minus what is already tendered, never below 0: 1250 and
    // 1000 give 250.
    amount = std::max<int64_t>(sums->Amount - sums->Tender, 0);
  }
  PayAmount(payment, amount);
}

void TRefundPayer::MarkPaidInCash(const TPlanStep& step) {
  TPaymentObject* payment = PaymentItem(reciept_, step.ItemIndex);
  if (payment == nullptr || payment->PayType == 1) return;
  payment->PayType = 1;
  LogMessage("Pay type is changed to type 1 by programm settings.");
}

TRefundPayer::TPrinterSums TRefundPayer::ReadPrinterSums() {
  bool open = false;
  int32_t items = 0;
  double amount = 0, tender = 0;
  RequirePrinter(printer_, printer_.ReadReceiptState(true, open, items, amount, tender),
                 "Read receipt state failed: ");
  // The printer's amounts are whole hundredths.
  return {std::llround(amount * 100), std::llround(tender * 100)};
}

void TRefundPayer::CheckPrinterTotal(const TPlanStep& step, const TPrinterSums& sums) {
  // With a tolerance of 2, a printer total of 1001 against a planned 1000 differs by 1 and goes
  // ahead.
  const int64_t difference = std::llabs(sums.Amount - step.TotalCents);
  if (difference <= toleranceCents_) return;
  std::string text = "The printer's total " + Money(sums.Amount) + " differs from the planned " +
                     Money(step.TotalCents) + " by more than rounding explains (" +
                     Money(toleranceCents_) + "); nothing was paid";
  // Nothing is paid out on a total nobody can explain; unpaid, the receipt can still be
  // cancelled.
  cancelled_ = printer_.CancelFiscalReceipt();
  // The throw happens either way; only the text says whether the cancel worked.
  if (cancelled_)
    text += ", the refund receipt was cancelled";
  else
    text += ", cancelling the refund receipt failed: " + printer_.LastErrorText;
  throw EUserMsgError(msgRefundTotalMismatch, text);
}

void TRefundPayer::PayAmount(const TPlanPayment& payment, int64_t cents) {
  // A PaySum that does not convert counts as 0, which only affects the log line below.
  const int64_t receipt = refund_money::CentsOf(payment.PaySum).value_or(0);
  if (cents != receipt)
    LogMessage("Payment adjusted to the printer's total: receipt " + Money(receipt) + ", paid " +
               Money(cents));
  // The total is paid already: the payment is left out, so no change is given.
  if (cents > 0) {
    ledger_.PaymentSending();
    Send(payment, static_cast<double>(cents) / 100);
    // A currency payment records its planned PaidCents rather than the cents sent.
    ledger_.PaymentAnswered(payment.InCurrency ? payment.PaidCents : cents);
  }
  if (payment.FinalCash) ledger_.PaymentsComplete();
}

void TRefundPayer::Send(const TPlanPayment& payment, double amount) {
  char paidCode = 0;
  double change = 0;
  const bool ok =
      payment.InCurrency
          ? printer_.PaymentInCurrency("", "", payment.Letter, amount, payment.PayCourse,
                                       payment.CurrAbr, paidCode, change)
          : printer_.Payment("", "", payment.Letter, amount, paidCode, change);
  RequirePrinter(printer_, ok, "Print payment failed: ");
}
