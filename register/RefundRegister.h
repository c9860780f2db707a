#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "register/RefundAttempt.h"
#include "register/RefundRequest.h"

namespace refreg {

// A register operation that did not happen. The text is English and names the store.
class RegisterError : public std::runtime_error {
 public:
  enum class Kind {
    Open,           // the store cannot be opened, is not a register, or is of a newer version
    Write,          // a change was not recorded
    Read,           // a query failed
    Busy,           // another program held the store longer than the wait allows
    ActiveAttempt,  // the receipt already has an unfinished attempt
  };
  RegisterError(Kind kind, const std::string& message, bool connectionLost = false,
                std::string holder = "", std::optional<RefundAttempt> heldBy = std::nullopt)
      : std::runtime_error(message),
        kind_(kind),
        connectionLost_(connectionLost),
        holder_(std::move(holder)),
        heldBy_(std::move(heldBy)) {}
  Kind kind() const { return kind_; }
  // With ActiveAttempt: the desk whose attempt holds the receipt ("host, user"), when known.
  const std::string& Holder() const { return holder_; }
  // With ActiveAttempt: the unfinished attempt that holds the receipt, as the store read it just
  // after the refusal (its Id, StartedAt, DeskId, PrinterFmin, State...), so that the caller can
  // tell its own desk's attempt from another's and how long it has been waiting. Empty when it
  // could not be read or ended meanwhile.
  std::optional<RefundAttempt> HeldBy() const { return heldBy_; }
  // The server could not be reached, the connection broke or the server did not answer in time:
  // the same call may succeed later. Whether a write that failed so was recorded is unknown.
  // Never set by the SQLite store.
  bool ConnectionLost() const { return connectionLost_; }

 private:
  Kind kind_;
  bool connectionLost_;
  std::string holder_;
  std::optional<RefundAttempt> heldBy_;
};

// The record of every refund attempt, so that a refund is printed exactly once and an
// interrupted one can be recovered. A refund that cannot be recorded is not printed: every
// change is durable when the call returns, and every failure throws RegisterError.
class RefundRegister {
 public:
  virtual ~RefundRegister() = default;

  // Records a new attempt as started and sets its Id, StartedAt, EndedAt ("") and State.
  // Throws RegisterError(ActiveAttempt) when the same receipt (ReceiptFmin, ReceiptNo) has an
  // unfinished attempt.
  virtual int64_t Begin(RefundAttempt& a) = 0;

  // Rewrites attempt a.Id. EndedAt is set by the store when the state ends (closed, cancelled,
  // failed); an ended attempt never takes another state.
  virtual void Update(const RefundAttempt& a) = 0;

  // The newest closed attempt of the receipt, if any.
  virtual std::optional<RefundAttempt> LastClosed(const std::string& receiptFmin,
                                                  int32_t receiptNo) = 0;

  // The unfinished attempts on this printer, oldest first.
  virtual std::vector<RefundAttempt> Unfinished(const std::string& printerFmin) = 0;

  // Every attempt (of one receipt number when given), newest first.
  virtual std::vector<RefundAttempt> History(std::optional<int32_t> receiptNo) = 0;

  // The refund requests of the service, under the caller's key (the store's own UNIQUE
  // constraint decides between two callers with one key). ClaimRequest records a new request as
  // running and returns it claimed; for a key known already it returns the stored record,
  // claimed only when it waited for a retry (Retry) with the same body hash, which it then sets
  // running again. Request.Host names the claiming machine.
  virtual RequestClaim ClaimRequest(const RefundRequest& request) = 0;
  // Keeps the answer of a running request: Done for good, or Retry when the same request may
  // change it. Throws RegisterError(Write) for a key that is not running.
  virtual void FinishRequest(const std::string& requestId, RequestState state, int32_t status,
                             const std::string& response, int64_t attemptId) = 0;
  // The stored record of a key, if any.
  virtual std::optional<RefundRequest> FindRequest(const std::string& requestId) = 0;
  // Requests left running by an earlier service of this host (it ended without answering) wait
  // for a retry; returns how many.
  virtual int ReleaseRunningRequests(const std::string& host) = 0;

  // The register's own id: 32 lower-case hex digits (128 random bits), made once with the
  // register and never changed, so that a desk can tell its register from a new or another one.
  virtual std::string RegisterId() = 0;

  // The store, for the log and --version: "SQLite /path/storno-refunds.db",
  // "PostgreSQL postgresql://user@host:5432/db" (never a password).
  virtual std::string Describe() const = 0;
};

}  // namespace refreg
