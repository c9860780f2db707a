// TStornoRun: what makes a refund happen exactly once — the checks before printing, the
// register's record of the attempt, and the recovery of an interrupted one.
#include "base/CustomMessages.h"
#include "base/FileLogger.h"
#include "base/StrResUnit.h"
#include "base/UConstUnit.h"
#include "platform/Identity.h"
#include "printer/ErrorMessages.h"
#include "printer/RS232DeviceUnit.h"
#include "receipt/RecieptUnit.h"
#include "refund/DateTimeText.h"
#include "refund/RefundLedger.h"
#include "refund/RefundOutcomeText.h"
#include "refund/RefundPayer.h"
#include "refund/RefundPayout.h"
#include "refund/RefundPlanMoney.h"
#include "refund/RefundRecovery.h"
#include "refund/StornoRun.h"
#include "refund/TestPause.h"
#include "refund/TextUtil.h"
#include "register/RefundRegister.h"

namespace {

// Lists the ten client fields in the order PackClientBlock receives them; the recorded block
// depends on this order.
std::vector<std::string> ClientFields(const TClientData& c) {
  return {c.FirmName, c.Text2,    c.Bulstat, c.Town,  c.Address,
          c.Mol,      c.Customer, c.Text8,   c.Text9, c.Text10};
}

}  // namespace

void TStornoRun::RefuseUnprintable() const {
  if (plan_.Problems.empty()) return;
  // Only the first problem is named, however many the plan holds.
  const TPlanProblem& first = plan_.Problems.front();
  throw EUserMsgError(msgCannotPrintLine + " " + first.Text,
                      "Reciept cannot be printed whole: " + first.Text,
                      TFailureKind::CannotBePrinted);
}

void TStornoRun::CheckNumberAsked() {
  const int32_t asked = context_.SearchedNo;
  // A searched number of zero or less counts as unknown, and a matching number needs no question.
  if (asked <= 0 || asked == header_->RecieptNo) return;
  LogMessage("Reciept number asked: " + std::to_string(asked) +
             ", in the journal's data: " + std::to_string(header_->RecieptNo));
  const std::string question = msgRecieptNo + ": " + Quoted(std::to_string(asked)) + "\r" +
                               msgNumberInData + ": " + Quoted(std::to_string(header_->RecieptNo)) +
                               "\r" + msgContinueRefund + "?";
  TRefundQuestion mismatch{TQuestionKind::NumberMismatch, question};
  mismatch.SearchedNo = asked;
  if (!Confirmed(std::move(mismatch))) throw EStornoStopped{};
}

std::optional<refreg::RefundAttempt> TStornoRun::ClosedAttempt() const {
  if (!closed_) return std::nullopt;
  // A refund closed by recovery comes first, since the run then began no attempt of its own in the
  // ledger.
  if (recovered_) return recovered_;
  if (!ledger_ || !ledger_->Begun()) return std::nullopt;
  return ledger_->Attempt();
}

bool TStornoRun::RecoverInterrupted() {
  refreg::RefundRegister& store = context_.Store();
  // Recovery is given the connected printer's fiscal memory number and this desk's identity.
  const TRecoveryOutcome outcome =
      ::RecoverInterrupted(*printer_, store, printerFacts_.Fmin, DeskId());
  // An undecided attempt of this receipt stops the run before anything is printed, and the
  // operator is shown how to settle it. Undecided attempts of other receipts are passed over here.
  for (const refreg::RefundAttempt& a : outcome.Undecided)
    if (IsThisReceipt(a))
      throw EUserMsgError(UndecidedText(a.ReceiptNo),
                          "The interrupted refund " + std::to_string(a.Id) +
                              " of this reciept is in doubt: settle it from the paper roll",
                          TFailureKind::OutcomeInDoubt);
  for (const refreg::RefundAttempt& a : outcome.Resolved) {
    const bool same = IsThisReceipt(a);
    const bool closed = a.State == refreg::AttemptState::Closed;
    // Any resolved attempt of this receipt, closed or cancelled, sets this flag, so Steps chooses
    // the articles again against the updated register.
    recoveredThisReceipt_ = recoveredThisReceipt_ || same;
    if (same && closed) {
      // The same request again was a retry of it: that refund is this one's, and nothing more
      // is printed. Another request is not silently taken for it.
      if (!IsRequestOf(a))
        AskAfterOtherRequest(a);
      else {
        recovered_ = a;
        closed_ = true;
      }
    } else if (!same) {
      answerer_.Tell((closed ? msgInterruptedClosed : msgInterruptedCancelled) + " " +
                     std::to_string(a.ReceiptNo));
    }
  }
  if (recovered_)
    LogMessage("The interrupted refund of this reciept was closed: refund reciept " +
               std::to_string(RefundReceiptNo(*recovered_)));
  return recovered_.has_value();
}

std::string TStornoRun::DeskId() const {
  return context_.DeskId ? context_.DeskId() : std::string();
}

bool TStornoRun::IsThisReceipt(const refreg::RefundAttempt& a) const {
  // The receipt is matched by the journal's fiscal memory number and receipt number; the printer's
  // own number is not compared.
  return a.ReceiptFmin == header_->FMIN && a.ReceiptNo == header_->RecieptNo;
}

bool TStornoRun::IsRequestOf(const refreg::RefundAttempt& a) {
  const TArticleQuantities sold = SoldQuantities(ReceiptArticles(*reciept_));
  // A receipt without counted articles matches only a request that named no articles.
  if (NothingIn(sold)) return context_.Items.empty();
  // What this request takes as it would have before the interrupted refund.
  const TReceiptRefunds before = ReadReceiptRefunds(context_.Store(), *reciept_, a.Id);
  // Example: 3 of article 1 were sold, an earlier refund took 1, and the attempt took 2. The
  // register read without the attempt leaves 2, a request for everything chooses 2, and equal
  // article texts make it the same request.
  const TArticleChoice choice = ::ChooseArticles(Remaining(sold, before.Earlier), context_.Items);
  // A choice that cannot be met counts as the same request only when the attempt was a repeat and
  // this request names no articles.
  if (choice.Result != TArticleChoice::Verdict::Ok) return a.IsRepeat && context_.Items.empty();
  return ArticlesText(choice.Quantities) == a.Articles;
}

void TStornoRun::AskAfterOtherRequest(const refreg::RefundAttempt& a) {
  const std::string said = msgInterruptedClosed + " " + std::to_string(a.ReceiptNo) + "\r" +
                           msgRefundReceiptNo + " " + std::to_string(RefundReceiptNo(a)) + ": " +
                           a.Articles + ", " + refund_money::MoneyText(a.PaidBackCents) + "\r" +
                           msgInterruptedOther;
  LogMessage("The interrupted refund of this reciept (" + a.Articles +
             ") was completed; the request differs and was not printed");
  // Without AskRepeat, the differing request is refused as already refunded instead of being asked
  // about.
  if (!context_.AskRepeat)
    throw EUserMsgError(said,
                        "The interrupted refund " + std::to_string(a.Id) +
                            " was completed; this request differs and was not printed",
                        TFailureKind::AlreadyRefunded);
  TRefundQuestion other{TQuestionKind::OtherRequest, said + "\r" + msgRefundRequestedToo + "?"};
  other.Settled = a;
  if (!Confirmed(std::move(other))) throw EStornoStopped{};
}

bool IsFiscalMemoryNumber(const std::string& fmin) {
  // Requires exactly eight ASCII digits; any other length, the empty text included, fails.
  return fmin.size() == 8 && fmin.find_first_not_of("0123456789") == std::string::npos;
}

std::string UndecidedText(int32_t receiptNo) {
  const std::string n = std::to_string(receiptNo);
  // For receipt 42 the commands read "storno settle 42 --printed" and "storno settle 42
  // --not-printed", each followed by its explanation.
  return msgRefundUndecided + "\rstorno settle " + n + " --printed  (" + msgSettlePrinted +
         ")\rstorno settle " + n + " --not-printed  (" + msgSettleNotPrinted + ")";
}

void TStornoRun::CheckFiscalMemoryNumbers() const {
  if (!IsFiscalMemoryNumber(printerFacts_.Fmin))
    throw EUserMsgError(msgPrinterFminInvalid + " " + Quoted(printerFacts_.Fmin),
                        "The printer reports no valid FMIN: " + Quoted(printerFacts_.Fmin));
}

void TStornoRun::BeginAttempt() {
  // The attempt carries what recovery and the later checks match on: the printer's identity, the
  // receipt's fiscal memory number and number, the planned articles' text, and whether it is a
  // repeat.
  refreg::RefundAttempt a;
  a.PrinterFmin = printerFacts_.Fmin;
  a.PrinterSerial = printerFacts_.Serial;
  a.DeskId = DeskId();
  a.RequestId = context_.RequestId;
  a.ReceiptFmin = header_->FMIN;
  a.ReceiptNo = header_->RecieptNo;
  a.UniqueSaleNo = header_->UniqueSellNo;
  a.ReceiptDate = FormatDateTimeDMY(header_->DateTime);
  a.Reason = reason_;
  a.CreditNoteNo = creditNote_.CreditNoteNo;
  a.ArticlesTotalCents = plan_.TotalCents;
  a.Articles = ArticlesText(PlannedQuantities(plan_));
  a.OsUser = platform::OsUserName();
  a.Host = platform::HostName();
  a.ProgramVersion = GetVersionText("");
  a.IsRepeat = repeat_;
  a.Payout = PayoutRecord(PayoutOf(plan_));
  a.Part = plan_.Partial ? 1 : 0;
  if (header_->InvoiceNo >= 1) a.ClientBlock = PackClientBlock(ClientFields(header_->ClientData));
  TestPausePoint("before-begin");
  // The ledger exists only from here on, so Run passes earlier failures on without recording them.
  ledger_ = std::make_unique<TRefundLedger>(context_.Store());
  ledger_->Begin(std::move(a));
  TestPausePoint("after-begin");
}

bool TStornoRun::NoAnswer() const {
  const int32_t code = printer_->LastError;
  // True when the printer's last error code lies in the inclusive range from peComNotActive to
  // peLength.
  return code >= printer::peComNotActive && code <= printer::peLength;
}

EUserMsgError TStornoRun::Failed(const EUserMsgError& error, bool registerFailed) {
  // Before the open command went out, the printer holds nothing of this refund, so the attempt
  // ends Failed and the error goes on unchanged.
  if (!openSent_) {
    ledger_->End(refreg::AttemptState::Failed, error.Message());
    return error;
  }
  if (payer_ && payer_->CancelledReceipt()) {
    ledger_->End(refreg::AttemptState::Cancelled, error.Message());
    return error;
  }
  // The printer may hold this refund, in part or whole: the next attempt finishes or cancels it.
  if (NoAnswer() || registerFailed) ledger_->End(refreg::AttemptState::InDoubt, error.Message());
  // The register's own text says nothing was printed, which after the open is not known.
  const std::string cause =
      registerFailed ? msgRegisterNotRecorded + " " + context_.Store().Describe() : error.UserMsg();
  const std::string outcome = OutcomeText();
  // The cause and the outcome are joined by two carriage returns, and an empty cause leaves the
  // outcome alone.
  return EUserMsgError(cause.empty() ? outcome : cause + "\r\r" + outcome, error.Message(),
                       TFailureKind::OutcomeInDoubt);
}

std::string TStornoRun::OutcomeText() const {
  // The cases are checked in order: a printed close, then all payments sent, then opened with no
  // payment sent, and otherwise unknown.
  if (closed_) return msgOutcomeClosed + " " + std::to_string(closeAll_);
  const refreg::RefundAttempt& a = ledger_->Attempt();
  if (a.PaymentsComplete) return msgOutcomeClosing;
  if (openAnswered_ && a.PaymentsSent == 0) return msgOutcomeNotPaid;
  return msgRefundInDoubt;
}

std::string TStornoRun::SuccessText() const {
  // A refund closed by recovery is reported from the recovered attempt, and otherwise from the
  // ledger's attempt.
  return RefundSuccessText(recovered_ ? *recovered_ : ledger_->Attempt());
}
