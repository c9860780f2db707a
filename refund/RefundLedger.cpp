/*
 * Keeps the register in step with one refund attempt. Each TRefundLedger step changes its copy of
 * the attempt and writes it through RecordOrStop, which turns register errors into operator
 * messages and stops the refund. Begin comes first, then Opened, the payment calls and Closed in
 * the refund's order; End records a cancel, failure or doubt without throwing. HolderText tells
 * which desk and how old the attempt holding a receipt is.
 */
#include "refund/RefundLedger.h"

#include <ctime>
#include <iomanip>
#include <optional>
#include <sstream>

#include "base/CustomMessages.h"
#include "base/FileLogger.h"
#include "base/StrResUnit.h"
#include "register/RefundRegister.h"

using refreg::AttemptState;
using refreg::RegisterError;

namespace {

// Minutes since a register time ("YYYY-MM-DD HH:MM:SS", local); nothing when it does not read.
std::optional<int64_t> MinutesSince(const std::string& localTime) {
  std::tm t{};
  std::istringstream in(localTime);
  in >> std::get_time(&t, "%Y-%m-%d %H:%M:%S");
  if (in.fail()) return std::nullopt;
  // -1 lets mktime decide daylight saving for the local time.
  t.tm_isdst = -1;
  const std::time_t then = std::mktime(&t);
  if (then == -1) return std::nullopt;
  // Whole minutes, truncated: 150 seconds gives 2.
  return static_cast<int64_t>(std::difftime(std::time(nullptr), then)) / 60;
}

// The desk, the attempt and its age, so that the operator can tell a live refund at another
// desk from one left behind long ago (the settle command is the way out then).
std::string HolderText(const RegisterError& e) {
  std::string text = e.Holder();
  if (const auto& held = e.HeldBy()) {
    if (!text.empty()) text += ", ";
    text += msgAttempt + " " + std::to_string(held->Id) + ", " + held->StartedAt;
    if (const auto minutes = MinutesSince(held->StartedAt))
      text += " (" + std::to_string(*minutes) + " " + msgMinutesAgo + ")";
  }
  // Parenthesised so it can be appended to the message; empty when neither a holder nor a held
  // attempt is known.
  return text.empty() ? "" : " (" + text + ")";
}

}  // namespace

void RecordOrStop(refreg::RefundRegister& store, const std::function<void()>& change) {
  try {
    change();
  } catch (const RegisterError& e) {
    // Busy and ActiveAttempt keep their own kinds; any other RegisterError becomes
    // ERegisterFailure naming the store. Exceptions that are not RegisterError pass through
    // unchanged.
    if (e.kind() == RegisterError::Kind::ActiveAttempt)
      throw EUserMsgError(msgRefundActiveElsewhere + HolderText(e), e.what(),
                          TFailureKind::RefundInProgress);
    if (e.kind() == RegisterError::Kind::Busy)
      throw EUserMsgError(msgRegisterBusy, e.what(), TFailureKind::RegisterUnavailable);
    throw ERegisterFailure(msgRegisterError + " " + store.Describe(), e.what(),
                           TFailureKind::RegisterUnavailable);
  }
}

void TRefundLedger::Begin(refreg::RefundAttempt attempt) {
  // The state is forced to Started, whatever the caller passed.
  attempt.State = AttemptState::Started;
  RecordOrStop(store_, [&] { store_.Begin(attempt); });
  // The copy is kept only after the register accepted it; if Begin throws, attempt_ is left as it
  // was.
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
  // The count rises and is saved before the payment goes out, so a lost answer still shows a
  // payment was sent.
  ++attempt_.PaymentsSent;
  Save();
}

void TRefundLedger::PaymentAnswered(int64_t cents) {
  // Adds up over the payments of the attempt.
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

void TRefundLedger::End(AttemptState state, const std::string& note) noexcept {
  // Does nothing before Begin or once the attempt is finished, so a closed attempt is never
  // overwritten. It writes directly, without RecordOrStop, and only logs failures.
  if (!Begun() || !refreg::IsUnfinished(attempt_.State)) return;
  attempt_.State = state;
  attempt_.Note = note;
  try {
    store_.Update(attempt_);
  } catch (const std::exception& e) {
    LogError("Refund register not updated: " + std::string(e.what()));
  }
}
