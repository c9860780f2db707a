#pragma once

#include <optional>

#include "register/RefundAttempt.h"

// What the printer says of the receipt it holds, read before a new refund is opened.
struct TPrinterReceiptState {
  bool Open = false;     // a fiscal receipt is open
  double Amount = 0;     // its total so far
  double Tender = 0;     // what has been paid of it
  bool CanVoid = false;  // the printer would still cancel it
  bool IsInvoice = false;
};

// How an interrupted refund is resolved. Never a blind retry: what the printer holds is either
// finished, cancelled, or reported, and only then may a new refund be printed.
enum class TRecoveryAction {
  Nothing,             // no receipt open and no unfinished attempt
  CompleteAndClose,    // open with a payment: pay the rest in cash, close
  CancelAndGoOn,       // open and unpaid, cancellable: cancel it, then print the new refund
  StopNotCancellable,  // open, unpaid, and the printer will not cancel it: stop, print nothing
  RecordClosed,        // nothing open, and the close was committed: the printer closed it
  RecordCancelled,     // nothing open, and no payment was ever sent: it cannot have been closed
  Undecided,           // nothing open, a payment may have gone out, no close was committed:
                       // the paper roll tells; nothing is printed for the receipt until settled
  ForeignOpenReceipt,  // open, and the register knows nothing of it: bring the printer back, stop
};

// attempt: the newest unfinished attempt on this printer, if any.
TRecoveryAction DecideRecovery(const std::optional<refreg::RefundAttempt>& attempt,
                               const TPrinterReceiptState& printer);

// The printer's receipt has been paid in full: nothing, or less than half a cent, is still due.
bool IsFullyPaid(const TPrinterReceiptState& printer);

#include <string>
#include <vector>

namespace refreg {
class RefundRegister;
}
namespace printer {
class TRS32Device;
}

// What the recovery did: the attempts it resolved, each with its final state (closed or
// cancelled), and those it could not decide (left in doubt for the operator to settle from the
// paper roll), oldest first.
struct TRecoveryOutcome {
  std::vector<refreg::RefundAttempt> Resolved;
  std::vector<refreg::RefundAttempt> Undecided;
};

// Resolves, on a connected printer, every unfinished attempt this desk holds in the register for
// it and any receipt the printer has open, before a new refund is opened. Like the refund itself,
// it commits each step before the command that depends on it: the payment before a payment is
// sent, the close before the close is sent, so a second fault during the recovery still leaves
// what the next run needs to decide. Throws EUserMsgError when the printer holds something that
// must not be touched further (a receipt that cannot be cancelled, or one the register knows
// nothing of, after bringing the printer back): the new refund is then not printed in this run.
// Attempts of other desks (deskId set and different) are left to their desk.
TRecoveryOutcome RecoverInterrupted(printer::TRS32Device& printer, refreg::RefundRegister& store,
                                    const std::string& printerFmin, const std::string& deskId);

// The customer block of a credit note as the register keeps it, and back.
std::string PackClientBlock(const std::vector<std::string>& fields);
std::vector<std::string> UnpackClientBlock(const std::string& block);
