#include "refund/RefundRecovery.h"

#include <cmath>

#include "base/CustomMessages.h"
#include "base/FileLogger.h"
#include "base/StrResUnit.h"
#include "base/UConstUnit.h"
#include "platform/DecimalText.h"
#include "printer/RS232DeviceUnit.h"
#include "refund/PlanLinePrinter.h"
#include "refund/PrinterErrorText.h"
#include "refund/RefundLedger.h"
#include "register/RefundRegister.h"

namespace {

constexpr double kHalfCent = 0.005;

// The close was committed (or, in a register written before that was kept, the payments were
// complete): the printer was told to close it.
bool CloseWasCommitted(const refreg::RefundAttempt& attempt) {
  return attempt.PaymentsComplete || attempt.State == refreg::AttemptState::Paid;
}

}  // namespace

bool IsFullyPaid(const TPrinterReceiptState& printer) {
  return printer.Tender > kHalfCent && printer.Amount - printer.Tender <= kHalfCent;
}

TRecoveryAction DecideRecovery(const std::optional<refreg::RefundAttempt>& attempt,
                               const TPrinterReceiptState& printer) {
  if (!printer.Open) {
    if (!attempt) return TRecoveryAction::Nothing;
    if (CloseWasCommitted(*attempt)) return TRecoveryAction::RecordClosed;
    // A receipt without a payment cannot be closed, so with none ever sent the printer (or
    // nothing at all) ended it unpaid. With one sent and no close committed, only the roll knows.
    return attempt->PaymentsSent > 0 ? TRecoveryAction::Undecided
                                     : TRecoveryAction::RecordCancelled;
  }
  if (!attempt) return TRecoveryAction::ForeignOpenReceipt;
  // Money may have been handed out: the refund is finished, never cancelled.
  if (printer.Tender > kHalfCent) return TRecoveryAction::CompleteAndClose;
  if (printer.CanVoid) return TRecoveryAction::CancelAndGoOn;
  return TRecoveryAction::StopNotCancellable;
}

namespace {

using refreg::AttemptState;
using refreg::RefundAttempt;

constexpr char kFieldSeparator = '\x1F';
constexpr const char* kUndecidedNote =
    "undecided: a payment may have been sent and no close was recorded; settle from the paper roll";

int64_t Cents(double amount) {
  return static_cast<int64_t>(std::llround(amount * 100));
}

class TRecovery {
 public:
  TRecovery(printer::TRS32Device& printer, refreg::RefundRegister& store)
      : printer_(printer), store_(store) {}

  TPrinterReceiptState ReadPrinter() {
    TPrinterReceiptState state;
    int32_t items = 0;
    Query(printer_.ReadReceiptState(true, state.Open, items, state.Amount, state.Tender));
    if (!state.Open) return state;
    printer::TVatSums taxes{};
    int64_t nextInvoice = 0;
    Query(printer_.ReadCurrentReceiptInfo(state.CanVoid, taxes, state.IsInvoice, nextInvoice));
    return state;
  }

  // Resolves `attempt` (or, without one, the printer's own open receipt) by the action decided.
  void Resolve(std::optional<RefundAttempt> attempt, const TPrinterReceiptState& printer) {
    const TRecoveryAction action = DecideRecovery(attempt, printer);
    LogMessage("Recovery: printer receipt open: " + std::string(printer.Open ? "yes" : "no") +
               ", amount " + platform::FormatFixed(printer.Amount, 2) + ", paid " +
               platform::FormatFixed(printer.Tender, 2) + "; " + Describe(attempt) + "; action " +
               ActionName(action));
    switch (action) {
      case TRecoveryAction::Nothing:
        return;
      case TRecoveryAction::ForeignOpenReceipt:
        printer_.CancelOpenReceipts();
        throw EUserMsgError(msgForeignOpenReceipt,
                            "An open receipt the register knows nothing of was found (amount " +
                                platform::FormatFixed(printer.Amount, 2) + ", paid " +
                                platform::FormatFixed(printer.Tender, 2) +
                                "); the printer was brought back");
      case TRecoveryAction::StopNotCancellable:
        throw EUserMsgError(msgOpenNotCancellable, "The interrupted refund " + Describe(attempt) +
                                                       " is open, unpaid and cannot be cancelled");
      case TRecoveryAction::CancelAndGoOn:
        Require(printer_.CancelFiscalReceipt(), "Failed cancel interrupted reciept: ");
        Finish(*attempt, AttemptState::Cancelled);
        return;
      case TRecoveryAction::CompleteAndClose:
        Complete(*attempt, printer);
        return;
      case TRecoveryAction::RecordClosed:
        Finish(*attempt, AttemptState::Closed);
        return;
      case TRecoveryAction::RecordCancelled:
        Finish(*attempt, AttemptState::Cancelled);
        return;
      case TRecoveryAction::Undecided:
        LeaveInDoubt(*attempt);
        return;
    }
  }

  TRecoveryOutcome Outcome() const { return outcome_; }

 private:
  void Query(bool ok) {
    if (!ok)
      throw EUserMsgError(msgCommError + " " + ComPortName, printer_.LastErrorText,
                          TFailureKind::PrinterUnreachable);
  }

  void Require(bool ok, const std::string& prefix) { RequirePrinter(printer_, ok, prefix); }

  // Pays the rest in cash and closes; a credit note gets the attempt's own customer block. The
  // payment and the close are each committed before they are sent.
  void Complete(RefundAttempt attempt, const TPrinterReceiptState& printer) {
    const double rest = printer.Amount - printer.Tender;
    char code = 0;
    double change = 0;
    if (rest > kHalfCent) {
      ++attempt.PaymentsSent;
      Record(attempt);
      Require(printer_.Payment("", "", 'P', rest, code, change), "Print payment failed: ");
    }
    attempt.PaidBackCents = Cents(printer.Amount);
    attempt.PaymentsComplete = true;
    attempt.State = AttemptState::Paid;
    Record(attempt);
    if (printer.IsInvoice) {
      const std::vector<std::string> f = UnpackClientBlock(attempt.ClientBlock);
      if (f.size() != 10 || f[2].empty())
        throw EUserMsgError(msgOpenNotCancellable,
                            "The interrupted credit note has no customer block in the register");
      // Sent again when it was sent before the line died: a refusal then changes nothing.
      if (!printer_.PrintClientData({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9]}))
        LogMessage("Customer block of the interrupted credit note not taken: " +
                   printer_.LastErrorText);
    }
    int32_t all = 0, fisc = 0;
    Require(printer_.CloseFiscalReceipt(all, fisc), "Close storno reciept failed: ");
    attempt.CloseAllReceipt = all;
    attempt.CloseFiscReceipt = fisc;
    Finish(attempt, AttemptState::Closed);
  }

  void Record(const RefundAttempt& attempt) {
    RecordOrStop(store_, [&] { store_.Update(attempt); });
  }

  void Finish(RefundAttempt attempt, AttemptState state) {
    attempt.State = state;
    attempt.Note = "resolved by the next attempt";
    Record(attempt);
    LogMessage("Recovery: refund of reciept " + std::to_string(attempt.ReceiptNo) + " recorded " +
               refreg::StateName(state));
    outcome_.Resolved.push_back(attempt);
  }

  // Nothing is open, a payment may have gone out and no close was committed: whether the refund
  // was paid out is on the paper roll only, so the attempt stays in doubt until settled.
  void LeaveInDoubt(RefundAttempt attempt) {
    attempt.State = AttemptState::InDoubt;
    attempt.Note = kUndecidedNote;
    Record(attempt);
    LogMessage("Recovery: refund of reciept " + std::to_string(attempt.ReceiptNo) +
               " left in doubt: a payment may have been sent and no close was recorded");
    outcome_.Undecided.push_back(attempt);
  }

  static std::string Describe(const std::optional<RefundAttempt>& attempt) {
    if (!attempt) return "no unfinished attempt";
    return "attempt " + std::to_string(attempt->Id) + " of reciept " +
           std::to_string(attempt->ReceiptNo) + " (" + refreg::StateName(attempt->State) + ")";
  }

  static const char* ActionName(TRecoveryAction action) {
    switch (action) {
      case TRecoveryAction::Nothing:
        return "none";
      case TRecoveryAction::CompleteAndClose:
        return "complete and close";
      case TRecoveryAction::CancelAndGoOn:
        return "cancel";
      case TRecoveryAction::StopNotCancellable:
        return "stop";
      case TRecoveryAction::RecordClosed:
        return "record closed";
      case TRecoveryAction::RecordCancelled:
        return "record cancelled";
      case TRecoveryAction::Undecided:
        return "leave in doubt";
      case TRecoveryAction::ForeignOpenReceipt:
        return "bring the printer back and stop";
    }
    return "?";
  }

  printer::TRS32Device& printer_;
  refreg::RefundRegister& store_;
  TRecoveryOutcome outcome_;
};

}  // namespace

TRecoveryOutcome RecoverInterrupted(printer::TRS32Device& printer, refreg::RefundRegister& store,
                                    const std::string& printerFmin, const std::string& deskId) {
  std::vector<RefundAttempt> unfinished;
  RecordOrStop(store, [&] { unfinished = store.Unfinished(printerFmin); });
  // Another desk's attempt is that desk's to resolve, even on a printer reporting the same
  // identity: its receipt may be open on its own printer right now. Attempts recorded before
  // desks had an identity are taken as this desk's.
  std::erase_if(unfinished, [&](const RefundAttempt& a) {
    return !a.DeskId.empty() && !deskId.empty() && a.DeskId != deskId;
  });
  TRecovery recovery(printer, store);
  const TPrinterReceiptState state = recovery.ReadPrinter();
  // The printer holds at most one receipt: the newest attempt's. Older ones are long gone.
  const TPrinterReceiptState nothingOpen;
  for (size_t i = 0; i + 1 < unfinished.size(); ++i) recovery.Resolve(unfinished[i], nothingOpen);
  std::optional<RefundAttempt> newest;
  if (!unfinished.empty()) newest = unfinished.back();
  recovery.Resolve(newest, state);
  // A non-fiscal receipt left open is closed; nothing fiscal is open any more.
  if (!state.Open && !printer.CancelOpenReceipts())
    throw EUserMsgError(msgCommError + " " + ComPortName, printer.LastErrorText,
                        TFailureKind::PrinterUnreachable);
  return recovery.Outcome();
}

std::string PackClientBlock(const std::vector<std::string>& fields) {
  std::string block;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) block += kFieldSeparator;
    block += fields[i];
  }
  return block;
}

std::vector<std::string> UnpackClientBlock(const std::string& block) {
  if (block.empty()) return {};
  std::vector<std::string> fields(1);
  for (const char c : block) {
    if (c == kFieldSeparator)
      fields.emplace_back();
    else
      fields.back() += c;
  }
  return fields;
}
