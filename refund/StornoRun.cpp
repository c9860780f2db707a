/*
 * Drives one refund of a held receipt from its checks to the printed close. Run calls Steps, whose
 * order matters: the receipt checks, the article choice and the operator's questions all come
 * before the printer is connected, and interrupted refunds are recovered next. The attempt is then
 * recorded in the register before the refund receipt is opened, printed step by step from the
 * plan, and closed. Fields such as header_, reason_, plan_ and ledger_ are set by earlier steps
 * and read by later ones.
 */
#include "refund/StornoRun.h"

#include "base/CustomMessages.h"
#include "base/FileLogger.h"
#include "base/StrResUnit.h"
#include "base/UConstUnit.h"
#include "platform/Clock.h"
#include "printer/RS232DeviceUnit.h"
#include "receipt/RecieptUnit.h"
#include "refund/PlanLinePrinter.h"
#include "refund/RefundLedger.h"
#include "refund/RefundPayer.h"
#include "refund/RefundPayout.h"
#include "refund/RefundPlanMoney.h"
#include "refund/RefundRules.h"
#include "refund/StornoParams.h"
#include "refund/TestPause.h"
#include "refund/TextUtil.h"

namespace {

std::string RecieptQuestion(const TRecieptHeader& header, const std::string& question) {
  return msgRecieptNo + ": " + Quoted(header.RecieptNo) + "\r" + question + "?";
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

}  // namespace

TStornoRun::TStornoRun(TRefundAnswerer& answerer, printer::TRS32Device* printer, TReciept* reciept,
                       TRefundContext context)
    : answerer_(answerer), printer_(printer), reciept_(reciept), context_(std::move(context)) {}

TStornoRun::~TStornoRun() = default;

void TStornoRun::Run() {
  // Only EUserMsgError and types derived from it are caught; any other exception passes through
  // unchanged.
  try {
    Steps();
  } catch (const EUserMsgError& e) {
    // Nothing recorded yet: the error goes on as raised, its type kept for the callers that
    // answer programs (a refusal by the refund rules, for one).
    if (!ledger_) throw;
    // Once an attempt is recorded, Failed ends it in the register and its returned error replaces
    // this one. A register failure is flagged so that the text says the register did not record
    // it.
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
  // The printer is first touched here, after every check and question that does not need it.
  printerFacts_ = ConnectForRefund(*printer_);
  CheckFiscalMemoryNumbers();
  // True only when recovery closed this receipt's refund for this same request; Closed() then
  // holds and nothing is printed.
  if (RecoverInterrupted()) return;
  // What the recovery resolved of this receipt changes what is left of it.
  if (choiceWaits_ || recoveredThisReceipt_) {
    // With final set, a choice that is still unmet is refused instead of waiting again.
    ChooseArticles(true);
    RefuseUnprintable();
  }
  // Uses the plan's payout, so it must come after the last ChooseArticles.
  RequireCashHeld(reason_, plan_.PaidBackCents, printerFacts_.Cash, printerFacts_.Currency);
  params_ = StornoParams(*header_, reason_, creditNoteText_);
  LogStornoParams(params_);
  answerer_.Busy(true);
  SetOperator();
  creditNote_ =
      PrepareCreditNote(*printer_, answerer_, params_, creditNoteText_, header_->RecieptNo);
  // Completing the plan with the printer's currency mode and the credit-note number can add
  // problems, which is why the plan is checked again right after.
  CompletePlan(plan_, printerFacts_.CurrencyMode, creditNote_.CreditNoteNo);
  RefuseUnprintable();
  // The attempt is recorded before the register is read again, so no other desk can start one
  // meanwhile. It is also recorded before the open, so every later failure reaches Failed with a
  // ledger.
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
  // header_ is set only after the null and validity checks, and every later step dereferences it.
  header_ = reciept_->Header.get();
  const std::string type = LowerAscii(header_->RecieptType);
  if (type == "cancel")
    throw EUserMsgError(msgAnnulledReciept, "Annulled reciept can't cancel",
                        TFailureKind::CannotBePrinted);
  if (type == "credit")
    throw EUserMsgError(msgRefundReciept, "Can't cancel refund reciept",
                        TFailureKind::CannotBePrinted);
  if (!IsFiscalMemoryNumber(header_->FMIN))
    throw EUserMsgError(msgJournalFminInvalid + " " + Quoted(header_->FMIN),
                        "The journal reports no valid FMIN: " + Quoted(header_->FMIN),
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
  // Any other reason character, none included, is treated as a declined question.
  if (reason_ != 'O' && reason_ != 'R' && reason_ != 'T') throw EStornoStopped{};
  if (reason_ == 'T' && header_->InvoiceNo < 1)
    throw EUserMsgError(msgTaxBaseInvoiceOnly, "Invalid storno reason",
                        TFailureKind::CannotBePrinted);
  RequireOperatorErrorInTime(reason_, header_->DateTime, platform::CurrentClock().Today());
  // Only an invoice receipt asks for a credit-note number, and declining that question stops the
  // run.
  if (header_->InvoiceNo < 1) return;
  if (!AskCreditNoteNo(answerer_, creditNoteText_)) throw EStornoStopped{};
}

void TStornoRun::SetOperator() {
  // A failure to set the operator's name is only logged, and the refund goes on.
  if (!printer_->SetOperatorName(static_cast<uint16_t>(params_.OperNo), "", params_.OperName))
    LogMessage("Cant't set oper.name " + Quoted(params_.OperName) +
               " for oper  No: " + Quoted(params_.OperNo) + " ");
}

void TStornoRun::OpenReceipt() {
  int32_t all = 0, fisc = 0;
  // openSent_ is set before the command and openAnswered_ only after RequirePrinter passes. A
  // failure between the two leaves Failed treating the printer as possibly holding the refund.
  openSent_ = true;
  RequirePrinter(*printer_, printer_->OpenStornoReceipt(params_, all, fisc),
                 "Failed print reciept: ");
  openAnswered_ = true;
  ledger_->Opened(all, fisc);
  TestPausePoint("after-open");
}

void TStornoRun::PrintSteps() {
  TPlanLinePrinter lines(*printer_);
  // payer_ exists from here on, which lets Failed ask whether a payment cancelled the printer's
  // receipt.
  payer_ = std::make_unique<TRefundPayer>(*printer_, *reciept_, *ledger_, plan_.ToleranceCents);
  for (const TPlanStep& step : plan_.Steps) {
    if (step.Kind == TPlanStepKind::Payment)
      payer_->Pay(step);
    else
      lines.Print(step);
  }
}

void TStornoRun::CloseReceipt() {
  int32_t all = 0, fisc = 0;
  RequirePrinter(*printer_, printer_->CloseFiscalReceipt(all, fisc),
                 "Close storno reciept failed: ");
  // closed_ is set as soon as the printer confirms, before the ledger records the close, so a
  // register failure afterwards still leaves Closed() true.
  closed_ = true;
  closeAll_ = all;
  ledger_->Closed(all, fisc);
  LogMessage("Reciept closed. Inv No: " + std::to_string(creditNote_.ClosedInvoiceNo) +
             ", Reciept No: " + std::to_string(all));
  if (OpenDrawerAfterRefund && !printer_->OpenCashDrawer(15))
    LogMessage("Failed to open cash drw: " + printer_->LastErrorText);
}
