#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/CustomMessages.h"
#include "register/RefundAttempt.h"

namespace refreg {
class RefundRegister;
}

// The register's record of one refund attempt, written as the refund goes. Every call commits
// before it returns, so the printer command that depends on it is sent only once the register
// knows; a change that cannot be recorded throws EUserMsgError and the refund goes no further.
class TRefundLedger {
 public:
  explicit TRefundLedger(refreg::RefundRegister& store) : store_(store) {}

  // Records the attempt as started (checks passed, nothing sent yet).
  void Begin(refreg::RefundAttempt attempt);
  bool Begun() const { return attempt_.Id != 0; }
  const refreg::RefundAttempt& Attempt() const { return attempt_; }

  void Opened(int32_t allReceipt, int32_t fiscReceipt);
  // A payment is about to be sent: from here on the printer may hold money paid out, so a
  // printer found without the receipt no longer proves that nothing was paid.
  void PaymentSending();
  void PaymentAnswered(int64_t cents);
  // Every payment has been answered: from here on the refund counts as paid out.
  void PaymentsComplete();
  void Closed(int32_t allReceipt, int32_t fiscReceipt);
  // Cancelled, failed (nothing printed) or in doubt (a command after the open got no answer).
  // Never throws: it runs on the way out of a failure, whose report must not be lost.
  void End(refreg::AttemptState state, const std::string& note) noexcept;

 private:
  void Save();

  refreg::RefundRegister& store_;
  refreg::RefundAttempt attempt_;
};

// The register could not be opened, read or written: the operator's text says so and that
// nothing was printed, which holds only until the refund receipt is opened.
class ERegisterFailure : public EUserMsgError {
 public:
  using EUserMsgError::EUserMsgError;
};

// Wraps a register call: a RegisterError becomes the operator's message naming the store
// (ERegisterFailure, unless the register was busy or another attempt holds the receipt).
void RecordOrStop(refreg::RefundRegister& store, const std::function<void()>& change);
