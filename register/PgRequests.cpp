/*
 * Keeps the service's refund requests in the server's refund_request table. A claim inserts a new
 * key or takes up a waiting retry, a finish stores the answer of a running request, a release
 * turns this host's running requests into retries, and a find reads one row. Every row is read
 * through one SELECT whose column order ReadRequest relies on. The server's UNIQUE key and the
 * state conditions in each UPDATE's WHERE clause decide which of two callers with one key gets to
 * run it.
 */
#include "register/PgRequests.h"

#include "register/LocalTimeText.h"

namespace refreg {

namespace {

using Kind = RegisterError::Kind;

// coalesce turns the NULL that PgFinishRequest stores for attempt 0 back into 0. The columns are
// listed in the index order ReadRequest reads them.
constexpr const char* kSelect =
    "SELECT request_id, body_sha256, receipt_no, state, status, response,"
    " coalesce(attempt_id, 0)::int8, host, created_at, updated_at FROM refund_request"
    " WHERE request_id = $1";

RefundRequest ReadRequest(const PgResult& r) {
  RefundRequest q;
  q.RequestId = r.Bytes(0, 0);
  q.BodyHash = r.Bytes(0, 1);
  q.ReceiptNo = r.Int4(0, 2);
  // A state name outside the three known ones reads as Running.
  q.State = RequestStateFromName(r.Bytes(0, 3)).value_or(RequestState::Running);
  q.Status = r.Int4(0, 4);
  q.Response = r.Bytes(0, 5);
  q.AttemptId = r.Int8(0, 6);
  q.Host = r.Bytes(0, 7);
  q.CreatedAt = r.Bytes(0, 8);
  q.UpdatedAt = r.Bytes(0, 9);
  return q;
}

// Returns nullopt when no row has the key. The kind is what a failed query throws: Write inside
// the claim's transaction, Read for a plain lookup.
std::optional<RefundRequest> Select(PgConnection& conn, const std::string& requestId, Kind kind) {
  PgParams p;
  p.Bytes(requestId);
  const PgResult r = conn.Query(kSelect, p, kind, "read a refund request");
  if (r.Rows() == 0) return std::nullopt;
  return ReadRequest(r);
}

}  // namespace

RequestClaim PgClaimRequest(PgConnection& conn, const RefundRequest& request) {
  // One timestamp serves the insert and the retake, so a new row's created_at equals its
  // updated_at.
  const std::string now = NowLocalTimeText();
  PgTransaction transaction(conn, Kind::Write);
  PgParams insert;
  insert.Bytes(request.RequestId);
  insert.Text(request.BodyHash);
  insert.Int4(request.ReceiptNo);
  insert.Bytes(request.Host);
  insert.Text(now);
  // An existing key affects 0 rows instead of raising an error, which keeps the transaction usable
  // for the steps below.
  bool claimed =
      conn.Query(
              "INSERT INTO refund_request (request_id, body_sha256, receipt_no, state, response,"
              " host, created_at, updated_at) VALUES ($1, $2, $3, 'running', '', $4, $5, $5)"
              " ON CONFLICT (request_id) DO NOTHING",
              insert, Kind::Write, "record a refund request")
          .Affected() == 1;
  // Only a retry with the same body hash is taken up again. For a running or done key, or another
  // body, 0 rows change, and the caller gets the stored record unclaimed.
  if (!claimed) {
    PgParams retake;
    retake.Bytes(request.RequestId);
    retake.Text(request.BodyHash);
    retake.Bytes(request.Host);
    retake.Text(now);
    claimed = conn.Query(
                      "UPDATE refund_request SET state = 'running', host = $3, updated_at = $4"
                      " WHERE request_id = $1 AND body_sha256 = $2 AND state = 'retry'",
                      retake, Kind::Write, "take up a refund request again")
                  .Affected() == 1;
  }
  // Read inside the transaction, so the record returned is the row as this claim left it.
  std::optional<RefundRequest> stored = Select(conn, request.RequestId, Kind::Write);
  transaction.Commit();
  if (!stored) throw RegisterError(Kind::Write, "Cannot record a refund request in " + conn.Name());
  return {claimed, *stored};
}

void PgFinishRequest(PgConnection& conn, const std::string& requestId, RequestState state,
                     int32_t status, const std::string& response, int64_t attemptId) {
  PgParams p;
  p.Bytes(requestId);
  p.Text(RequestStateName(state));
  p.Int4(status);
  p.Bytes(response);
  p.Int8(attemptId);
  p.Text(NowLocalTimeText());
  // The running guard refuses a second finish of one key. NULLIF stores attempt 0 as NULL, so
  // attempt_id points at no attempt.
  const PgResult r = conn.Query(
      "UPDATE refund_request SET state = $2, status = $3, response = $4,"
      " attempt_id = NULLIF($5, 0), updated_at = $6 WHERE request_id = $1 AND state = 'running'",
      p, Kind::Write, "record the answer of a refund request");
  if (r.Affected() != 1)
    throw RegisterError(Kind::Write, "Cannot record the answer of a refund request in " +
                                         conn.Name() + ": it is not running");
}

std::optional<RefundRequest> PgFindRequest(PgConnection& conn, const std::string& requestId) {
  return Select(conn, requestId, Kind::Read);
}

// Returns how many rows moved to retry, 0 when none.
int PgReleaseRunningRequests(PgConnection& conn, const std::string& host) {
  PgParams p;
  p.Bytes(host);
  p.Text(NowLocalTimeText());
  return static_cast<int>(conn.Query("UPDATE refund_request SET state = 'retry', updated_at = $2"
                                     " WHERE state = 'running' AND host = $1",
                                     p, Kind::Write, "release the refund requests left running")
                              .Affected());
}

}  // namespace refreg
