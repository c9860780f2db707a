/*
 * Keeps the refund requests of the service in the refund_request table, keyed by the caller's
 * request id, each row moving from running to done or back to retry. Claim inserts a new running
 * row or takes up a retry row with the same body hash again, then reads the stored row back.
 * Finish moves a running row to its end state, and ReleaseRunning turns a host's running rows back
 * to retry. Each write runs in a WriteTransaction made from the shared TransactionStatements, and
 * whether a statement changed a row is read from sqlite3_changes right after its step.
 */
#include "register/SqliteRequests.h"

#include <sqlite3.h>

#include "register/LocalTimeText.h"

namespace refreg {

namespace {

using Kind = RegisterError::Kind;

// The order of these columns is the order of the indices ReadRequest reads. A NULL attempt_id
// (Finish stores one for an attempt id of 0 or less) reads as 0.
constexpr const char* kColumns =
    "request_id, body_sha256, receipt_no, state, status, response, coalesce(attempt_id, 0), host,"
    " created_at, updated_at";

RefundRequest ReadRequest(const Statement& row) {
  RefundRequest r;
  r.RequestId = row.Bytes(0);
  r.BodyHash = row.Bytes(1);
  r.ReceiptNo = static_cast<int32_t>(row.Int(2));
  // A state name that RequestStateFromName does not know reads as Running.
  r.State = RequestStateFromName(row.Bytes(3)).value_or(RequestState::Running);
  r.Status = static_cast<int32_t>(row.Int(4));
  r.Response = row.Bytes(5);
  r.AttemptId = row.Int(6);
  r.Host = row.Bytes(7);
  r.CreatedAt = row.Bytes(8);
  r.UpdatedAt = row.Bytes(9);
  return r;
}

}  // namespace

// The insert uses ON CONFLICT DO NOTHING, so a known request id changes no row instead of failing.
// ?5 fills both created_at and updated_at.
SqliteRequests::SqliteRequests(SqliteConnection& conn, TransactionStatements& transactions)
    : conn_(conn),
      transactions_(transactions),
      insert_(conn,
              "INSERT INTO refund_request (request_id, body_sha256, receipt_no, state, response,"
              " host, created_at, updated_at) VALUES (?1, ?2, ?3, 'running', x'', ?4, ?5, ?5)"
              " ON CONFLICT (request_id) DO NOTHING",
              Kind::Write, "record a refund request"),
      retake_(conn,
              "UPDATE refund_request SET state = 'running', host = ?3, updated_at = ?4"
              " WHERE request_id = ?1 AND body_sha256 = ?2 AND state = 'retry'",
              Kind::Write, "take up a refund request again"),
      finish_(conn,
              "UPDATE refund_request SET state = ?2, status = ?3, response = ?4, attempt_id = ?5,"
              " updated_at = ?6 WHERE request_id = ?1 AND state = 'running'",
              Kind::Write, "record the answer of a refund request"),
      find_(conn, std::string("SELECT ") + kColumns + " FROM refund_request WHERE request_id = ?1",
            Kind::Read, "read a refund request"),
      release_(conn,
               "UPDATE refund_request SET state = 'retry', updated_at = ?2"
               " WHERE state = 'running' AND host = ?1",
               Kind::Write, "release the refund requests left running") {}

// With a new id the insert changes one row and the claim is won. A repeat while the row runs
// changes nothing in either statement, so the claim is lost and the stored row comes back. After
// ReleaseRunning, a repeat with the same hash is won, and one with another hash is lost.
RequestClaim SqliteRequests::Claim(const RefundRequest& request) {
  const std::string now = NowLocalTimeText();
  WriteTransaction transaction(transactions_);
  bool claimed = false;
  {
    StatementUse use(insert_);
    use->BindBytes(1, request.RequestId);
    use->BindText(2, request.BodyHash);
    use->BindInt(3, request.ReceiptNo);
    use->BindBytes(4, request.Host);
    use->BindText(5, now);
    use->Step();
    claimed = sqlite3_changes(conn_.Handle()) == 1;
  }
  if (!claimed) {
    StatementUse use(retake_);
    use->BindBytes(1, request.RequestId);
    use->BindText(2, request.BodyHash);
    use->BindBytes(3, request.Host);
    use->BindText(4, now);
    use->Step();
    claimed = sqlite3_changes(conn_.Handle()) == 1;
  }
  // The row is read inside the same transaction, so it is the row this claim left.
  std::optional<RefundRequest> stored = Find(request.RequestId);
  transaction.Commit();
  if (!stored)
    throw RegisterError(Kind::Write, "Cannot record a refund request in " + conn_.Name());
  return {claimed, *stored};
}

void SqliteRequests::Finish(const std::string& requestId, RequestState state, int32_t status,
                            const std::string& response, int64_t attemptId) {
  WriteTransaction transaction(transactions_);
  {
    StatementUse use(finish_);
    use->BindBytes(1, requestId);
    use->BindText(2, RequestStateName(state));
    use->BindInt(3, status);
    use->BindBytes(4, response);
    // An attempt id of 0 or less is stored as NULL, because attempt_id references refund_attempt.
    if (attemptId > 0)
      use->BindInt(5, attemptId);
    else
      use->BindNull(5);
    use->BindText(6, NowLocalTimeText());
    use->Step();
  }
  // The check comes before Commit, so a request that is not running throws with its transaction
  // uncommitted.
  if (sqlite3_changes(conn_.Handle()) != 1)
    throw RegisterError(Kind::Write, "Cannot record the answer of a refund request in " +
                                         conn_.Name() + ": it is not running");
  transaction.Commit();
}

std::optional<RefundRequest> SqliteRequests::Find(const std::string& requestId) {
  StatementUse use(find_);
  use->BindBytes(1, requestId);
  if (!use->Step()) return std::nullopt;
  return ReadRequest(*use);
}

// Returns the number of rows turned back to retry, 0 when the host had none.
int SqliteRequests::ReleaseRunning(const std::string& host) {
  WriteTransaction transaction(transactions_);
  int released = 0;
  {
    StatementUse use(release_);
    use->BindBytes(1, host);
    use->BindText(2, NowLocalTimeText());
    use->Step();
    released = sqlite3_changes(conn_.Handle());
  }
  transaction.Commit();
  return released;
}

}  // namespace refreg
