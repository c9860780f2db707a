/*
 * Does the service's work on the device: reading a receipt from the journal, refunding it on the
 * printer, and asking the printer who it is. Lookup reads the receipt through Search and adds its
 * plan and refunds from the register. Refund reads the receipt, checks the request's creditNote
 * and again fields, then runs TStornoRun with a TServiceAnswerer built from the request, and turns
 * each way the run can end into a TRefundOutcome. The printer object lives as long as the desk and
 * is disconnected after each call.
 */
#include "app/service/ServiceDesk.h"

#include "app/service/ServiceAnswerer.h"
#include "base/CustomMessages.h"
#include "base/FileLogger.h"
#include "base/StrResUnit.h"
#include "base/UConstUnit.h"
#include "journal/UTarvikDeviceKlUnit.h"
#include "platform/Cp1251.h"
#include "printer/RS232DeviceUnit.h"
#include "receipt/RecieptUnit.h"
#include "refund/CashInsufficient.h"
#include "refund/PrinterConnection.h"
#include "refund/StornoRun.h"
#include "register/RefundRegister.h"

namespace {

// creditNote arrives as a number and is answered as text; fields the request left out stay empty,
// so the answerer can report them as missing.
TServiceAnswers AnswersOf(const TRefundRequestBody& r) {
  TServiceAnswers answers;
  answers.Reason = r.Reason;
  if (r.CreditNote) answers.CreditNote = std::to_string(*r.CreditNote);
  answers.CashOnlyConfirmed = r.CashOnlyConfirmed;
  answers.NumberMismatchConfirmed = r.NumberMismatchConfirmed;
  return answers;
}

// A missing field is reported before a declined one.
TServiceError StoppedError(const TServiceAnswerer& answerer) {
  if (!answerer.MissingField().empty())
    return ServiceError("question_unanswered",
                        "the refund asks a question that " + answerer.MissingField() + " answers",
                        answerer.MissingField());
  return ServiceError("question_declined",
                      "the refund stopped at the question that " + answerer.DeclinedField() +
                          " (false) answers; nothing was printed",
                      answerer.DeclinedField());
}

// A receipt that could not be read, as the window's search reports it: the operator's text of the
// failure (the journal, the line, the data the parser refused); any other fault as bad data.
TServiceError SearchFailure(const std::exception& e) {
  // A core error keeps its own operator text; any other exception becomes a receipt-data error
  // carrying what() as its detail.
  if (const auto* user = dynamic_cast<const EUserMsgError*>(&e)) {
    LogError("Search reciept failed: " + user->Message());
    return CoreFailure(*user);
  }
  LogError("Search reciept failed: " + std::string(e.what()));
  return CoreFailure(TFailureKind::CannotBePrinted, msgRecieptDataError, e.what());
}

// A return above the cash held, with both amounts for the program and the operator's text.
TServiceError CashInsufficientError(const ECashInsufficient& e) {
  // The code and detail come from the exception's own text, and the message is then replaced by
  // the core's operator text.
  TServiceError error =
      ServiceError("cash_insufficient", e.Message() + "; put cash in the till first");
  error.Message = CoreFailure(e).Message;
  return error;
}

}  // namespace

TServiceDesk::TServiceDesk(refreg::RefundRegister& store, std::string deskId)
    : store_(store),
      deskId_(std::move(deskId)),
      printer_(std::make_unique<printer::TRS32Device>()) {}

// Defined here, where TRS32Device is a complete type, because the header only declares it and
// unique_ptr has to delete it.
TServiceDesk::~TServiceDesk() = default;

TReceiptLookup TServiceDesk::Search(int32_t recieptNo) {
  journal::TTarvikDeviceKl reader;
  LogMessage("Serach for reciept: " + std::to_string(recieptNo));
  const TJournalReceipt journal = ReadJournalReceipt(reader, recieptNo);
  TReceiptLookup found;
  found.DisplayText = journal.DisplayText;
  found.Reciept = LoadJournalReceipt(journal);
  return found;
}

void TServiceDesk::AddPlan(TReceiptLookup& found) {
  const TReciept& reciept = *found.Reciept;
  // The register is handed over as a getter, the same form TRefundContext.Store takes.
  found.Refunds = SearchedRefunds(reciept, [this]() -> refreg::RefundRegister& { return store_; });
  found.Preview = SearchedPreview(reciept, found.Refunds);
}

// Every std::exception becomes an error value, so a failed read never leaves Lookup.
std::variant<TReceiptLookup, TServiceError> TServiceDesk::Lookup(int32_t recieptNo) {
  try {
    TReceiptLookup found = Search(recieptNo);
    AddPlan(found);
    return found;
  } catch (const std::exception& e) {
    return SearchFailure(e);
  }
}

std::optional<TServiceError> TServiceDesk::StaleRepeat(const TReciept& reciept, int32_t seen) {
  const TRecieptHeader& header = *reciept.Header;
  std::optional<refreg::RefundAttempt> newest;
  try {
    // A register that cannot be read refuses the repeat with RegisterUnavailable instead of
    // letting it through.
    newest = store_.LastClosed(header.FMIN, header.RecieptNo);
  } catch (const std::exception& e) {
    return CoreFailure(TFailureKind::RegisterUnavailable, msgRegisterUnavailable, e.what());
  }
  // The repeat goes ahead only when the caller saw the current newest refund: if it saw 42 and the
  // newest is 42, the repeat runs; if the newest is 43 or none, the answer is again_stale.
  if (newest && RefundReceiptNo(*newest) == seen) return std::nullopt;
  return ServiceError(
      "again_stale",
      "again names refund receipt " + std::to_string(seen) + "; the newest refund of receipt " +
          std::to_string(header.RecieptNo) + " is " +
          (newest ? "refund receipt " + std::to_string(RefundReceiptNo(*newest)) : "none"),
      "again");
}

// Gives the Id of the first row History returns, or 0 when there are no rows or the register
// cannot be read.
int64_t TServiceDesk::NewestAttemptOf(int32_t recieptNo) {
  try {
    const auto history = store_.History(recieptNo);
    return history.empty() ? 0 : history.front().Id;
  } catch (const std::exception&) {
    return 0;
  }
}

TRefundOutcome TServiceDesk::Refund(const TRefundRequestBody& request) {
  TRefundOutcome outcome;
  TReceiptLookup found;
  try {
    found = Search(request.Receipt);
  } catch (const EUserMsgError& e) {
    outcome.Error = SearchFailure(e);
    return outcome;
  }
  // A credit-note number for a receipt that is no invoice answers nothing the refund asks: the
  // caller meant another receipt, or an invoice it thinks this is.
  if (request.CreditNote && found.Reciept->Header->InvoiceNo < 1) {
    outcome.Error = ServiceError("field_not_asked",
                                 "receipt " + std::to_string(request.Receipt) +
                                     " is no invoice: no credit note is printed for it",
                                 "creditNote");
    return outcome;
  }
  // Again carries the number of the refund receipt the caller last saw; it is checked before
  // anything is printed.
  if (request.Again) {
    if (auto stale = StaleRepeat(*found.Reciept, *request.Again)) {
      outcome.Error = std::move(stale);
      return outcome;
    }
  }
  TServiceAnswerer answerer(AnswersOf(request));
  TRefundContext context;
  context.Store = [this]() -> refreg::RefundRegister& { return store_; };
  context.DeskId = [this] { return deskId_; };
  // A repeat is never asked as a question: the request's again field allows or forbids it.
  context.AskRepeat = false;
  context.AllowRepeat = request.Again.has_value();
  context.RequestId = request.RequestId;
  context.SearchedNo = request.Receipt;
  context.Items = request.Items;
  // Taken before the run so that afterwards an earlier attempt (Id at most before) can be told
  // from one this run recorded.
  const int64_t before = NewestAttemptOf(request.Receipt);
  TStornoRun run(answerer, printer_.get(), found.Reciept.get(), std::move(context));
  try {
    run.Run();
    const TRecieptHeader& header = *found.Reciept->Header;
    // After a clean run, the refund is read back from the register, not taken from the run.
    outcome.Refund = store_.LastClosed(header.FMIN, header.RecieptNo);
    if (outcome.Refund) outcome.AttemptId = outcome.Refund->Id;
    outcome.Payout = PayoutOf(run.Plan());
  } catch (const EStornoStopped&) {
    outcome.Error = StoppedError(answerer);
  } catch (const ECashInsufficient& e) {
    LogError("Do strono failed: " + e.Message());
    outcome.Error = CashInsufficientError(e);
  } catch (const EUserMsgError& e) {
    LogError("Do strono failed: " + e.Message());
    outcome.Error = CoreFailure(e);
  } catch (const std::exception& e) {
    LogError("Do strono failed: " + std::string(e.what()));
    // Any exception not caught above is reported as a printer failure.
    outcome.Error = CoreFailure(TFailureKind::PrinterFailure, msgStornoPrintError, e.what());
  }
  // Runs on every path, success or error, so the next call finds the port free.
  if (printer_->IsConnected()) printer_->Disconnect();
  outcome.Notices = answerer.Infos();
  // Once the printer closed the refund receipt the money has gone out: whatever failed after it
  // (the register's last update, reading it back) must not make the caller think it did not, or
  // the refund would be paid again by hand.
  if (!outcome.Refund && run.Closed()) {
    outcome.Refund = run.ClosedAttempt();
    if (outcome.Refund) {
      // The lost error is kept as a notice, converted to cp1251 like the others, and the refund is
      // answered as done.
      if (outcome.Error) outcome.Notices.push_back(platform::Utf8ToCp1251(outcome.Error->Message));
      outcome.Error.reset();
      outcome.AttemptId = outcome.Refund->Id;
    }
  }
  // With before at 7, a refund with Id 7 counts as recovered and one with Id 8 as new.
  outcome.Recovered = outcome.Refund && outcome.Refund->Id <= before;
  // Even without a refund, an attempt this run recorded (Id above before) is reported.
  if (outcome.AttemptId == 0) {
    const int64_t newest = NewestAttemptOf(request.Receipt);
    if (newest > before) outcome.AttemptId = newest;
  }
  // Only an internal error with no refund behind it is marked retryable.
  if (outcome.Error && !outcome.Refund && outcome.Error->Code == "internal")
    outcome.Error->Retryable = true;
  return outcome;
}

std::optional<TPrinterIdentity> TServiceDesk::Identify() {
  std::optional<TPrinterIdentity> identity;
  printer::TDiagnosticInfo info{};
  try {
    ConnectPrinter(*printer_);
    // The name, serial number and FMIN are taken from diagnostic entries 0, 6 and 7; when the read
    // fails, the identity stays empty.
    if (printer_->ReadDiagnosticInfo(false, info))
      identity = TPrinterIdentity{info[0], info[6], info[7]};
  } catch (const EUserMsgError&) {
    // Not reachable: the identity stays unknown.
  }
  if (printer_->IsConnected()) printer_->Disconnect();
  return identity;
}
