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
  CompleteAndClose,    // paid (or partly paid and not cancellable): pay the rest in cash, close
  CancelAndGoOn,       // open and unpaid, cancellable: cancel it, then print the new refund
  StopNotCancellable,  // open, unpaid, and the printer will not cancel it: stop, print nothing
  RecordClosed,        // nothing open; the attempt's payments were complete, so it was closed
  RecordCancelled,     // nothing open; the attempt stopped before its payments were complete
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

// Resolves, on a connected printer, every unfinished attempt the register holds for it and any
// receipt the printer has open, before a new refund is opened. Returns the attempts it resolved,
// each with its final state (closed or cancelled), oldest first. Throws EUserMsgError when the
// printer holds something that must not be touched further (a receipt that cannot be cancelled,
// or one the register knows nothing of, after bringing the printer back): the new refund is
// then not printed in this run.
std::vector<refreg::RefundAttempt> RecoverInterrupted(printer::TRS32Device& printer,
                                                      refreg::RefundRegister& store,
                                                      const std::string& printerFmin);

// The customer block of a credit note as the register keeps it, and back.
std::string PackClientBlock(const std::vector<std::string>& fields);
std::vector<std::string> UnpackClientBlock(const std::string& block);
