/*
 * Keeps one refund attempt's progress in the refund register. TRefundLedger holds the attempt in
 * attempt_; each step method changes it and writes the whole attempt through RecordOrStop, which
 * turns register errors into operator messages and ends the refund. End writes a final state
 * without ever throwing.
 */
#include "app/RefundLedger.h"

#include "app/FileLogger.h"
#include "base/CustomMessages.h"
#include "base/StrResUnit.h"
#include "register/RefundRegister.h"

using refreg::AttemptState;
using refreg::RegisterError;

// ActiveAttempt names the holder in parentheses when known; Busy has its own message; any other
// RegisterError becomes ERegisterFailure with the store's description. Exceptions that are not
// RegisterError pass through unchanged.
void RecordOrStop(refreg::RefundRegister& store, const std::function<void()>& change) {
  try {
    change();
  } catch (const RegisterError& e) {
    if (e.kind() == RegisterError::Kind::ActiveAttempt)
      throw EUserMsgError(
          msgRefundActiveElsewhere + (e.Holder().empty() ? "" : " (" + e.Holder() + ")"), e.what());
    if (e.kind() == RegisterError::Kind::Busy) throw EUserMsgError(msgRegisterBusy, e.what());
    throw ERegisterFailure(msgRegisterError + " " + store.Describe(), e.what());
  }
}

// attempt_ is replaced only after the register accepted Begin, so a failed Begin leaves the
// ledger's previous attempt in place.
void TRefundLedger::Begin(refreg::RefundAttempt attempt) {
  attempt.State = AttemptState::Started;
  RecordOrStop(store_, [&] { store_.Begin(attempt); });
  attempt_ = std::move(attempt);
}

void TRefundLedger::Save() {
  RecordOrStop(store_, [&] { store_.Update(attempt_); });
}

void TRefundLedger::Opened(int32_t allReceipt, int32_t fiscReceipt) {
  attempt_.OpenAllReceipt = allReceipt;
  attempt_.OpenFiscReceipt = fiscReceipt;
  attempt_.State = AttemptState::Opened;
  Save();
}

void TRefundLedger::PaymentSending() {
  // Counted and saved before the payment is sent, so the register shows a payment that might have
  // reached the printer.
  ++attempt_.PaymentsSent;
  Save();
}

void TRefundLedger::PaymentAnswered(int64_t cents) {
  attempt_.PaidBackCents += cents;
  Save();
}

void TRefundLedger::PaymentsComplete() {
  attempt_.PaymentsComplete = true;
  attempt_.State = AttemptState::Paid;
  Save();
}

void TRefundLedger::Closed(int32_t allReceipt, int32_t fiscReceipt) {
  attempt_.CloseAllReceipt = allReceipt;
  attempt_.CloseFiscReceipt = fiscReceipt;
  attempt_.State = AttemptState::Closed;
  Save();
}

// Acts only on a begun, unfinished attempt, so a second End or an End after Closed writes nothing;
// errors are logged because the method is noexcept.
void TRefundLedger::End(AttemptState state, const std::string& note) noexcept {
  if (!Begun() || !refreg::IsUnfinished(attempt_.State)) return;
  attempt_.State = state;
  attempt_.Note = note;
  try {
    store_.Update(attempt_);
  } catch (const std::exception& e) {
    LogError("Refund register not updated: " + std::string(e.what()));
  }
}
