// TStornoRun: what makes a refund happen exactly once — the checks before printing, the
// register's record of the attempt, and the recovery of an interrupted one.
#include "app/DateTimeText.h"
#include "app/FileLogger.h"
#include "app/MainView.h"
#include "app/RefundLedger.h"
#include "app/RefundOutcomeText.h"
#include "app/RefundRecovery.h"
#include "app/StornoRun.h"
#include "app/TestPause.h"
#include "app/UConstUnit.h"
#include "base/CustomMessages.h"
#include "base/StrResUnit.h"
#include "platform/Identity.h"
#include "printer/ErrorMessages.h"
#include "printer/RS232DeviceUnit.h"
#include "receipt/RecieptUnit.h"
#include "register/RefundRegister.h"

namespace {

// Wraps text in double quotes for the log and dialog lines.
std::string Q(const std::string& text) {
  return "\"" + text + "\"";
}

// The ten client fields in a fixed order, packed into the register's client block.
std::vector<std::string> ClientFields(const TClientData& c) {
  return {c.FirmName, c.Text2,    c.Bulstat, c.Town,  c.Address,
          c.Mol,      c.Customer, c.Text8,   c.Text9, c.Text10};
}

}  // namespace

// Does nothing for a plan without problems; otherwise only the first problem is named, to the
// operator and in the technical text.
void TStornoRun::RefuseUnprintable() const {
  if (plan_.Problems.empty()) return;
  const TPlanProblem& first = plan_.Problems.front();
  throw EUserMsgError(msgCannotPrintLine + " " + first.Text,
                      "Reciept cannot be printed whole: " + first.Text);
}

// A searched number of 0 or below, or one equal to the journal's, asks nothing; a mismatch is
// logged and needs a Yes to go on.
void TStornoRun::CheckNumberAsked() {
  const int32_t asked = context_.SearchedNo;
  if (asked <= 0 || asked == header_->RecieptNo) return;
  LogMessage("Reciept number asked: " + std::to_string(asked) +
             ", in the journal's data: " + std::to_string(header_->RecieptNo));
  const std::string question = msgRecieptNo + ": " + Q(std::to_string(asked)) + "\r" +
                               msgNumberInData + ": " + Q(std::to_string(header_->RecieptNo)) +
                               "\r" + msgContinueRefund + "?";
  if (view_.ConfirmYesNo(question) != mrYes) throw EStornoStopped{};
}

// Nothing until the refund is closed. An adopted recovered attempt is preferred over the ledger,
// and the ledger counts only once its attempt has begun.
std::optional<refreg::RefundAttempt> TStornoRun::ClosedAttempt() const {
  if (!closed_) return std::nullopt;
  if (recovered_) return recovered_;
  if (!ledger_ || !ledger_->Begun()) return std::nullopt;
  return ledger_->Attempt();
}

// Goes through every attempt the recovery returns, matching this receipt by FMIN and number. A
// closed match is adopted as this refund when a choice waits or its articles text equals the
// current plan's. Attempts of other receipts, and closed matches not adopted, are shown to the
// operator; an unclosed match of this receipt shows nothing. recoveredThisReceipt_ remembers any
// match at all.
bool TStornoRun::RecoverInterrupted() {
  refreg::RefundRegister& store = context_.Store();
  for (const refreg::RefundAttempt& a : ::RecoverInterrupted(*printer_, store, printerFmin_)) {
    const bool same = a.ReceiptFmin == header_->FMIN && a.ReceiptNo == header_->RecieptNo;
    const bool closed = a.State == refreg::AttemptState::Closed;
    recoveredThisReceipt_ = recoveredThisReceipt_ || same;
    // The same request again (or one the interrupted refund left no room for) was a retry of
    // it: that refund is this one's, and nothing more is printed.
    if (same && closed && (choiceWaits_ || a.Articles == ArticlesText(PlannedQuantities(plan_)))) {
      recovered_ = a;
      closed_ = true;
    } else if (!same || closed) {
      view_.ShowInfo((closed ? msgInterruptedClosed : msgInterruptedCancelled) + " " +
                     std::to_string(a.ReceiptNo));
    }
  }
  if (recovered_)
    LogMessage("The interrupted refund of this reciept was closed: refund reciept " +
               std::to_string(RefundReceiptNo(*recovered_)));
  return recovered_.has_value();
}

// The record gets the client block only for an invoice. A new ledger replaces any earlier one, and
// Begin runs between the two test pause points.
void TStornoRun::BeginAttempt() {
  refreg::RefundAttempt a;
  a.PrinterFmin = printerFmin_;
  a.PrinterSerial = printerSerial_;
  a.ReceiptFmin = header_->FMIN;
  a.ReceiptNo = header_->RecieptNo;
  a.UniqueSaleNo = header_->UniqueSellNo;
  a.ReceiptDate = FormatDateTimeDMY(header_->DateTime);
  a.Reason = reason_;
  a.CreditNoteNo = creditNoteNo_;
  a.ArticlesTotalCents = plan_.TotalCents;
  a.Articles = ArticlesText(PlannedQuantities(plan_));
  a.OsUser = platform::OsUserName();
  a.Host = platform::HostName();
  a.ProgramVersion = GetVersionText("");
  a.IsRepeat = repeat_;
  if (header_->InvoiceNo >= 1) a.ClientBlock = PackClientBlock(ClientFields(header_->ClientData));
  TestPausePoint("before-begin");
  ledger_ = std::make_unique<TRefundLedger>(context_.Store());
  ledger_->Begin(std::move(a));
  TestPausePoint("after-begin");
}

// Printer error codes from peComNotActive to peLength, inclusive, count as no answer.
bool TStornoRun::NoAnswer() const {
  const int32_t code = printer_->LastError;
  return code >= printer::peComNotActive && code <= printer::peLength;
}

// Without a ledger the error passes through unchanged. Before the open was sent the attempt ends
// as Failed, and after a cancel made here as Cancelled. Otherwise it ends as InDoubt only when the
// printer gave no answer, and in every remaining case the operator text gains the in-doubt notice.
EUserMsgError TStornoRun::Failed(const EUserMsgError& error) {
  if (!ledger_) return error;
  if (!openSent_) {
    ledger_->End(refreg::AttemptState::Failed, error.Message());
    return error;
  }
  if (cancelledHere_) {
    ledger_->End(refreg::AttemptState::Cancelled, error.Message());
    return error;
  }
  // The printer may hold this refund, in part or whole: the next attempt finishes or cancels it.
  if (NoAnswer()) ledger_->End(refreg::AttemptState::InDoubt, error.Message());
  const std::string user =
      error.UserMsg().empty() ? msgRefundInDoubt : error.UserMsg() + "\r\r" + msgRefundInDoubt;
  return EUserMsgError(user, error.Message());
}

// An adopted recovered attempt is reported in place of the ledger's.
std::string TStornoRun::SuccessText() const {
  return RefundSuccessText(recovered_ ? *recovered_ : ledger_->Attempt());
}
