#include "refund/StornoRun.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "base/CustomMessages.h"
#include "base/FileLogger.h"
#include "base/RefundRuleTexts.h"
#include "base/StrResUnit.h"
#include "base/UConstUnit.h"
#include "platform/Clock.h"
#include "platform/DecimalText.h"
#include "printer/RS232DeviceUnit.h"
#include "receipt/DecimalNumber.h"
#include "receipt/RecieptUnit.h"
#include "refund/CashInsufficient.h"
#include "refund/CreditNoteQuestion.h"
#include "refund/DateTimeText.h"
#include "refund/LetterMappings.h"
#include "refund/PlanLinePrinter.h"
#include "refund/PrinterConnection.h"
#include "refund/PrinterErrorText.h"
#include "refund/RefundLedger.h"
#include "refund/RefundPayout.h"
#include "refund/RefundPlanMoney.h"
#include "refund/RefundRules.h"
#include "refund/TestPause.h"
#include "refund/TextUtil.h"

namespace {

std::string Q(const std::string& text) {
  return "\"" + text + "\"";
}
std::string Q(int64_t value) {
  return Q(std::to_string(value));
}

std::string RecieptQuestion(const TRecieptHeader& header, const std::string& question) {
  return msgRecieptNo + ": " + Q(header.RecieptNo) + "\r" + question + "?";
}

bool HasNonCashPayment(const TReciept& reciept) {
  for (const auto& item : reciept.Items)
    if (const auto* pay = dynamic_cast<const TPaymentObject*>(item.get()); pay && pay->PayType != 1)
      return true;
  return false;
}

std::string Money(int64_t cents) {
  return refund_money::MoneyText(cents);
}

TPaymentObject* PaymentItem(const TReciept& reciept, int32_t index) {
  for (const auto& item : reciept.Items)
    if (item->Index == index) return dynamic_cast<TPaymentObject*>(item.get());
  return nullptr;
}

}  // namespace

TStornoRun::TStornoRun(TRefundAnswerer& answerer, printer::TRS32Device* printer, TReciept* reciept,
                       TRefundContext context)
    : answerer_(answerer), printer_(printer), reciept_(reciept), context_(std::move(context)) {}

TStornoRun::~TStornoRun() = default;

void TStornoRun::Run() {
  try {
    Steps();
  } catch (const EUserMsgError& e) {
    // Nothing recorded yet: the error goes on as raised, its type kept for the callers that
    // answer programs (a refusal by the refund rules, for one).
    if (!ledger_) throw;
    throw Failed(e, dynamic_cast<const ERegisterFailure*>(&e) != nullptr);
  }
}

void TStornoRun::Steps() {
  CheckReciept();
  ChooseArticles(false);
  RefuseUnprintable();
  CheckNumberAsked();
  AskOperator();
  LogMessage("Begin storno. Reciept from KLEN: " + reciept_->RawText);
  ConnectPrinter();
  CheckFiscalMemoryNumbers();
  if (RecoverInterrupted()) return;
  // What the recovery resolved of this receipt changes what is left of it.
  if (choiceWaits_ || recoveredThisReceipt_) {
    ChooseArticles(true);
    RefuseUnprintable();
  }
  CheckCash();
  FillParams();
  LogParams();
  answerer_.Busy(true);
  SetOperator();
  PrepareCreditNote();
  CompleteThePlan();
  RefuseUnprintable();
  BeginAttempt();
  CheckRefundsUnchanged();
  OpenReceipt();
  PrintSteps();
  CloseReceipt();
}

void TStornoRun::CheckReciept() {
  if (reciept_ == nullptr) throw EUserMsgError(msgNoRecieptSelected, "No reciept selected");
  if (!reciept_->IsValid())
    throw EUserMsgError(msgNoItems, "No items found in selected reciept",
                        TFailureKind::CannotBePrinted);
  if (printer_ == nullptr)
    throw EUserMsgError(msgPrinterInitError, "Fisc.printer is not initialized",
                        TFailureKind::PrinterUnreachable);
  header_ = reciept_->Header.get();
  const std::string type = LowerAscii(header_->RecieptType);
  if (type == "cancel")
    throw EUserMsgError(msgAnnulledReciept, "Annulled reciept can't cancel",
                        TFailureKind::CannotBePrinted);
  if (type == "credit")
    throw EUserMsgError(msgRefundReciept, "Can't cancel refund reciept",
                        TFailureKind::CannotBePrinted);
  if (!IsFiscalMemoryNumber(header_->FMIN))
    throw EUserMsgError(msgJournalFminInvalid + " " + Q(header_->FMIN),
                        "The journal reports no valid FMIN: " + Q(header_->FMIN),
                        TFailureKind::CannotBePrinted);
}

bool TStornoRun::Confirmed(TRefundQuestion question) {
  question.ReceiptNo = header_->RecieptNo;
  return answerer_.Ask(question).Yes;
}

void TStornoRun::AskOperator() {
  if (HasNonCashPayment(*reciept_)) {
    // The operator confirms knowing what was paid otherwise and what the till pays out for it.
    const std::string paid = NonCashPaymentsText(*reciept_, Money(plan_.PaidBackCents) + " EUR");
    TRefundQuestion cashOnly{TQuestionKind::CashOnly,
                             RecieptQuestion(*header_, paid + "\r" + msgCashOnly)};
    cashOnly.NonCash = NonCashPayments(plan_);
    cashOnly.Payout = PayoutOf(plan_);
    if (!Confirmed(std::move(cashOnly))) throw EStornoStopped{};
  }
  TRefundQuestion question{TQuestionKind::Reason, RecieptQuestion(*header_, msgChooseReason)};
  question.ReceiptNo = header_->RecieptNo;
  question.TaxBaseOffered = header_->InvoiceNo >= 1;
  reason_ = answerer_.Ask(question).Reason;
  if (reason_ != 'O' && reason_ != 'R' && reason_ != 'T') throw EStornoStopped{};
  if (reason_ == 'T' && header_->InvoiceNo < 1)
    throw EUserMsgError(msgTaxBaseInvoiceOnly, "Invalid storno reason",
                        TFailureKind::CannotBePrinted);
  CheckOperatorErrorDate();
  if (header_->InvoiceNo < 1) return;
  if (!AskCreditNoteNo(answerer_, creditNoteText_)) throw EStornoStopped{};
}

void TStornoRun::RequireQuery(bool ok, const std::string& userText) {
  if (!ok) throw EUserMsgError(userText, printer_->LastErrorText, TFailureKind::PrinterUnreachable);
}

void TStornoRun::ConnectPrinter() {
  ::ConnectPrinter(*printer_);
  const std::string commError = msgCommError + " " + ComPortName;
  printer::TDiagnosticInfo info{};
  RequireQuery(printer_->ReadDiagnosticInfo(false, info), commError);
  currency_ = "BGN";
  RequireQuery(printer_->ReadCurrencyMode(currencyMode_), commError);
  if (currencyMode_ >= 3) currency_ = "EUR";
  printer::TPaymentAmounts amounts;
  RequireQuery(printer_->ReadPaymentAmounts(amounts), commError);
  cash_ = amounts.Amounts[0];
  // The fiscal memory number and the serial number name the printer in the register.
  printerFmin_ = info[7];
  printerSerial_ = info[6];
}

void TStornoRun::CheckOperatorErrorDate() const {
  if (reason_ != 'O') return;
  const platform::LocalDate receiptDay = DayOf(header_->DateTime);
  const platform::LocalDate today = platform::CurrentClock().Today();
  if (OperatorErrorAllowed(receiptDay, today)) return;
  const platform::LocalDate last = OperatorErrorLastDay(receiptDay);
  throw EUserMsgError(OperatorErrorTooLateText(last),
                      "Operator error refund of a reciept of " + DayText(receiptDay) +
                          " allowed until " + DayText(last) + ", today is " + DayText(today),
                      TFailureKind::CannotBePrinted);
}

void TStornoRun::CheckCash() {
  // Ordinance N-18, art. 31: a refund for operator error is not bound by the cash held.
  if (reason_ == 'O') return;
  // What this refund pays back (a part only its own), every payment in the printer's currency;
  // the printer reports its cash in whole hundredths.
  const int64_t payout = plan_.PaidBackCents;
  const int64_t cash = std::llround(cash_ * 100);
  if (payout <= cash) return;
  throw ECashInsufficient(payout, cash, currency_);
}

void TStornoRun::FillParams() {
  params_.OperNo = header_->OperNo;
  params_.OperName = header_->OperName;
  params_.UniqueSellNo = header_->UniqueSellNo;
  params_.IsInvoice = false;
  params_.IsStorno = true;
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

void TStornoRun::Require(bool ok, const std::string& prefix) {
  RequirePrinter(*printer_, ok, prefix);
}

void TStornoRun::SetOperator() {
  if (!printer_->SetOperatorName(static_cast<uint16_t>(params_.OperNo), "", params_.OperName))
    LogMessage("Cant't set oper.name " + Q(params_.OperName) +
               " for oper  No: " + Q(params_.OperNo) + " ");
}

void TStornoRun::PrepareCreditNote() {
  closedInvoiceNo_ = header_->InvoiceNo;
  if (params_.Stron_InvoiceNo < 1) return;
  int64_t start = 0, end = 0, current = 0;
  Require(printer_->ReadInvoiceRange(true, start, end, current), "Failed get inv.range: ");
  if (current < end) {
    // The printer's range goes on; the credit note takes its current number. The refunded
    // invoice's own number stays in the receipt, so a retry still quotes the right invoice.
    LogMessage("Cant't set new range for credit inv. Old range not exhausted");
    AskPrinterCreditNoteNo(current);
    closedInvoiceNo_ = creditNoteNo_ = current;
    return;
  }
  start = creditNoteNo_ = params_.PrefInvoiceNo;
  // A number at the top of the 64-bit range is refused by the printer; it must not wrap.
  end = start < std::numeric_limits<int64_t>::max() ? start + 1 : start;
  Require(printer_->SetInvoiceRange(true, start, end), "Failed set new inv.range: ");
}

void TStornoRun::AskPrinterCreditNoteNo(int64_t current) {
  if (current == params_.PrefInvoiceNo) return;
  const std::string question = msgCreditNoteByPrinter + ": " + std::to_string(current) + "\r" +
                               msgCreditNoteNotTyped + " " + creditNoteText_ + "\r" +
                               msgContinueRefund + "?";
  TRefundQuestion asked{TQuestionKind::PrinterCreditNoteNo, question};
  asked.Typed = creditNoteText_;
  asked.PrinterCreditNoteNo = current;
  // Asked before anything is printed; the wait window would stand in front of the box.
  answerer_.Busy(false);
  if (!Confirmed(std::move(asked))) {
    LogMessage("The printer's credit-note number " + std::to_string(current) + " declined");
    throw EStornoStopped{};
  }
  answerer_.Busy(true);
}

void TStornoRun::CompleteThePlan() {
  CompletePlan(plan_, currencyMode_, creditNoteNo_);
}

void TStornoRun::OpenReceipt() {
  int32_t all = 0, fisc = 0;
  openSent_ = true;
  Require(printer_->OpenStornoReceipt(params_, all, fisc), "Failed print reciept: ");
  openAnswered_ = true;
  ledger_->Opened(all, fisc);
  TestPausePoint("after-open");
}

void TStornoRun::PrintSteps() {
  TPlanLinePrinter lines(*printer_);
  for (const TPlanStep& step : plan_.Steps) {
    if (step.Kind == TPlanStepKind::Payment)
      PrintPayment(step);
    else
      lines.Print(step);
  }
}

void TStornoRun::MarkPaidInCash(const TPlanStep& step) {
  TPaymentObject* payment = PaymentItem(*reciept_, step.ItemIndex);
  if (payment == nullptr || payment->PayType == 1) return;
  payment->PayType = 1;
  LogMessage("Pay type is changed to type 1 by programm settings.");
}

void TStornoRun::LogPayment(const TPlanStep& step) const {
  const TPlanPayment& payment = step.Payment;
  LogMessage("Add payment: Pay type: " + Q(std::string(1, payment.Letter)) + ", " +
             "PaySum: " + Q(platform::FormatFixed(payment.PaySum, 2)) +
             "Pay course.: " + Q(platform::FormatFixed(payment.PayCourse, 5)) + ", " +
             "Curr.abr.: " + Q(payment.CurrAbr));
}

void TStornoRun::PrintPayment(const TPlanStep& step) {
  MarkPaidInCash(step);
  LogPayment(step);
  const TPlanPayment& payment = step.Payment;
  std::optional<TPrinterSums> sums;
  if (!totalChecked_) {
    sums = ReadPrinterSums();
    CheckPrinterTotal(step, *sums);
    totalChecked_ = true;
  }
  int64_t amount = payment.SentCents;
  if (payment.FinalCash) {
    // Exactly what the printer still has due, so that the refund closes with nothing due and
    // no change.
    if (!sums) sums = ReadPrinterSums();
    amount = std::max<int64_t>(sums->Amount - sums->Tender, 0);
  }
  Pay(payment, amount);
}

TStornoRun::TPrinterSums TStornoRun::ReadPrinterSums() {
  bool open = false;
  int32_t items = 0;
  double amount = 0, tender = 0;
  Require(printer_->ReadReceiptState(true, open, items, amount, tender),
          "Read receipt state failed: ");
  // The printer's amounts are whole hundredths.
  return {std::llround(amount * 100), std::llround(tender * 100)};
}

void TStornoRun::CheckPrinterTotal(const TPlanStep& step, const TPrinterSums& sums) {
  const int64_t difference = std::llabs(sums.Amount - step.TotalCents);
  if (difference <= plan_.ToleranceCents) return;
  std::string text = "The printer's total " + Money(sums.Amount) + " differs from the planned " +
                     Money(step.TotalCents) + " by more than rounding explains (" +
                     Money(plan_.ToleranceCents) + "); nothing was paid";
  // Nothing is paid out on a total nobody can explain; unpaid, the receipt can still be
  // cancelled.
  cancelledHere_ = printer_->CancelFiscalReceipt();
  if (cancelledHere_)
    text += ", the refund receipt was cancelled";
  else
    text += ", cancelling the refund receipt failed: " + printer_->LastErrorText;
  throw EUserMsgError(msgRefundTotalMismatch, text);
}

void TStornoRun::Pay(const TPlanPayment& payment, int64_t cents) {
  const int64_t receipt = refund_money::CentsOf(payment.PaySum).value_or(0);
  if (cents != receipt)
    LogMessage("Payment adjusted to the printer's total: receipt " + Money(receipt) + ", paid " +
               Money(cents));
  // The total is paid already: the payment is left out, so no change is given.
  if (cents > 0) {
    ledger_->PaymentSending();
    SendPayment(payment, static_cast<double>(cents) / 100);
    ledger_->PaymentAnswered(payment.InCurrency ? payment.PaidCents : cents);
  }
  if (payment.FinalCash) ledger_->PaymentsComplete();
}

void TStornoRun::SendPayment(const TPlanPayment& payment, double amount) {
  char paidCode = 0;
  double change = 0;
  const bool ok =
      payment.InCurrency
          ? printer_->PaymentInCurrency("", "", payment.Letter, amount, payment.PayCourse,
                                        payment.CurrAbr, paidCode, change)
          : printer_->Payment("", "", payment.Letter, amount, paidCode, change);
  Require(ok, "Print payment failed: ");
}

void TStornoRun::CloseReceipt() {
  int32_t all = 0, fisc = 0;
  Require(printer_->CloseFiscalReceipt(all, fisc), "Close storno reciept failed: ");
  closed_ = true;
  closeAll_ = all;
  ledger_->Closed(all, fisc);
  LogMessage("Reciept closed. Inv No: " + std::to_string(closedInvoiceNo_) +
             ", Reciept No: " + std::to_string(all));
  if (OpenDrawerAfterRefund && !printer_->OpenCashDrawer(15))
    LogMessage("Failed to open cash drw: " + printer_->LastErrorText);
}
