#pragma once

#include <stdexcept>
#include <string>

// The silent exception: it ends the current operation without a message box.
class EAbort : public std::runtime_error {
 public:
  explicit EAbort(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

// What a failure means for whoever asked, so that a front end answering a program maps it by
// kind and never by its text.
enum class TFailureKind {
  PrinterFailure,       // the printer refused or failed a command (the default)
  PrinterUnreachable,   // the printer or the journal does not answer, or its port does not open
  ReceiptNotFound,      // the journal has no such receipt
  InvalidReceiptNo,     // the number typed is not a receipt number
  AlreadyRefunded,      // nothing of the receipt is left to refund
  RefundInProgress,     // another desk's refund of the receipt is unfinished, or was just made
  CannotBePrinted,      // the receipt or the request cannot become a refund receipt
  RegisterUnavailable,  // the refund register cannot be opened, read or written
  OutcomeInDoubt,       // the refund receipt was opened: the next attempt completes or cancels it
  CashInsufficient,     // the till holds less cash than the refund pays back
};

// An operator text (Bulgarian, cp1251, may be empty) beside a technical one (English, for the
// log), and what kind of failure it is.
class EUserMsgError : public EAbort {
 public:
  EUserMsgError(std::string userMsg, const std::string& message,
                TFailureKind kind = TFailureKind::PrinterFailure)
      : EAbort(message), userMsg_(std::move(userMsg)), kind_(kind) {}
  const std::string& UserMsg() const { return userMsg_; }
  TFailureKind Kind() const { return kind_; }

 private:
  std::string userMsg_;
  TFailureKind kind_;
};
