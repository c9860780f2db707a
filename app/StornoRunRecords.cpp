// TStornoRun: what makes a refund happen exactly once — the checks before printing, the
// register's record of the attempt, and the recovery of an interrupted one.
#include "app/DateTimeText.h"
#include "app/FileLogger.h"
#include "app/MainView.h"
#include "app/RefundLedger.h"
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

std::string Q(const std::string& text) {
  return "\"" + text + "\"";
}

// The refund receipt's number: the close's counter, else the open's (a refund found closed
// after its close answer was lost).
int32_t RefundReceiptNo(const refreg::RefundAttempt& a) {
  return a.CloseAllReceipt > 0 ? a.CloseAllReceipt : a.OpenAllReceipt;
}

std::vector<std::string> ClientFields(const TClientData& c) {
  return {c.FirmName, c.Text2,    c.Bulstat, c.Town,  c.Address,
          c.Mol,      c.Customer, c.Text8,   c.Text9, c.Text10};
}

}  // namespace

void TStornoRun::RefuseUnprintable() const {
  if (plan_.Problems.empty()) return;
  const TPlanProblem& first = plan_.Problems.front();
  throw EUserMsgError(msgCannotPrintLine + " " + first.Text,
                      "Reciept cannot be printed whole: " + first.Text);
}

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

void TStornoRun::CheckAlreadyRefunded() {
  refreg::RefundRegister& store = context_.Store();
  std::optional<refreg::RefundAttempt> closed;
  RecordOrStop(store, [&] { closed = store.LastClosed(header_->FMIN, header_->RecieptNo); });
  if (!closed) return;
  const std::string said = msgAlreadyRefunded + "\r" + msgRefundDate + ": " + closed->EndedAt +
                           "\r" + msgRefundReceiptNo + ": " +
                           std::to_string(RefundReceiptNo(*closed));
  LogMessage("Reciept " + std::to_string(header_->RecieptNo) + " already refunded on " +
             closed->EndedAt + " by refund reciept " + std::to_string(RefundReceiptNo(*closed)));
  if (context_.AskRepeat) {
    if (view_.ConfirmYesNo(said + "\r" + msgRefundAgain + "?") != mrYes) throw EStornoStopped{};
  } else if (!context_.AllowRepeat) {
    throw EUserMsgError(said, "Reciept already refunded");
  }
  repeat_ = true;
}

bool TStornoRun::RecoverInterrupted() {
  refreg::RefundRegister& store = context_.Store();
  for (const refreg::RefundAttempt& a : ::RecoverInterrupted(*printer_, store, printerFmin_)) {
    const bool same = a.ReceiptFmin == header_->FMIN && a.ReceiptNo == header_->RecieptNo;
    const bool closed = a.State == refreg::AttemptState::Closed;
    if (same && closed) {
      recovered_ = a;
      closed_ = true;
    } else if (!same) {
      view_.ShowInfo((closed ? msgInterruptedClosed : msgInterruptedCancelled) + " " +
                     std::to_string(a.ReceiptNo));
    }
  }
  if (recovered_)
    LogMessage("The interrupted refund of this reciept was closed: refund reciept " +
               std::to_string(RefundReceiptNo(*recovered_)));
  return recovered_.has_value();
}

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
  a.OsUser = platform::OsUserName();
  a.Host = platform::HostName();
  a.ProgramVersion = GetVersionText("");
  a.IsRepeat = repeat_;
  if (header_->InvoiceNo >= 1) a.ClientBlock = PackClientBlock(ClientFields(header_->ClientData));
  TestPausePoint("before-begin");
  ledger_ = std::make_unique<TRefundLedger>(context_.Store());
  ledger_->Begin(std::move(a));
  TestPausePoint("after-begin");
  // Another desk may have closed a refund of this receipt since it was checked; its attempt was
  // unfinished until then, and no two can be at once, so asking again now settles it.
  if (repeat_) return;
  refreg::RefundRegister& store = context_.Store();
  std::optional<refreg::RefundAttempt> closed;
  RecordOrStop(store, [&] { closed = store.LastClosed(header_->FMIN, header_->RecieptNo); });
  if (!closed) return;
  ledger_->End(refreg::AttemptState::Failed, "Refunded meanwhile at another desk");
  throw EUserMsgError(msgAlreadyRefunded + "\r" + msgRefundDate + ": " + closed->EndedAt + "\r" +
                          msgRefundReceiptNo + ": " + std::to_string(RefundReceiptNo(*closed)),
                      "Reciept refunded meanwhile at another desk");
}

bool TStornoRun::NoAnswer() const {
  const int32_t code = printer_->LastError;
  return code >= printer::peComNotActive && code <= printer::peLength;
}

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

std::string TStornoRun::SuccessText() const {
  std::string text = msgStornoOk + " No:" + std::to_string(header_->RecieptNo);
  if (recovered_)
    text += "\r" + msgRefundReceiptNo + ": " + std::to_string(RefundReceiptNo(*recovered_));
  return text;
}
