/*
 * Implements the refund register on a server through one PgConnection. The constructor migrates
 * the schema, prepares every statement and reads the register id once; after that, most calls take
 * the mutex and run prepared statements, with Begin and Update each inside their own transaction.
 * Attempts are bound with CallerParams and read with ReadPgAttempt, so the SQL built here must
 * follow the same column lists. OnLiveConnection retries a call once on a new connection when an
 * idle one turned out to be closed. A Begin refused because the receipt already has an unfinished
 * attempt becomes a HeldReceiptError naming that attempt, when it can be read.
 */
#include "register/PgRegister.h"

#include <mutex>
#include <optional>

#include "register/HeldReceipt.h"
#include "register/LocalTimeText.h"
#include "register/PgAttemptRow.h"
#include "register/PgRequests.h"
#include "register/PgSchema.h"

namespace refreg {

namespace {

using Kind = RegisterError::Kind;

const char* const kBeginAction = "record the start of a refund attempt";
const char* const kUpdateAction = "record a refund attempt's progress";

std::string InsertSql() {
  // started_at is the parameter after the caller's columns, and state is always written as
  // 'started'. For example, if CallerColumnCount() is 3, started_at is $4.
  const std::string n = std::to_string(CallerColumnCount() + 1);
  return "INSERT INTO refund_attempt (" + CallerColumnList() + ", started_at, state) VALUES (" +
         CallerPlaceholders('$') + ", $" + n + ", 'started') RETURNING id";
}

// ended_at is the store's: set at the first end and kept after it.
std::string UpdateSql() {
  // Three parameters follow the caller's: state, the current time, then the id, in the order
  // UpdateParams binds them. Moving to any state outside the three ended ones resets ended_at to
  // ''.
  const int n = CallerColumnCount();
  const std::string state = "$" + std::to_string(n + 1);
  const std::string now = "$" + std::to_string(n + 2);
  const std::string id = "$" + std::to_string(n + 3);
  return "UPDATE refund_attempt SET " + CallerAssignments('$') + ", state = " + state +
         ", ended_at = CASE WHEN " + state +
         " IN ('closed', 'cancelled', 'failed') THEN CASE WHEN ended_at = '' THEN " + now +
         " ELSE ended_at END ELSE '' END WHERE id = " + id;
}

std::string SelectSql(const std::string& rest) {
  return "SELECT " + AttemptSelectList() + " FROM refund_attempt " + rest;
}

// Binds in the order of UpdateSql's placeholders: caller columns, state name, the local time now,
// then id.
PgParams UpdateParams(const RefundAttempt& a) {
  PgParams p = CallerParams(a);
  p.Text(StateName(a.State));
  p.Text(NowLocalTimeText());
  p.Int8(a.Id);
  return p;
}

// $1 is the receipt's fmin and $2 its number, as the receipt statements expect.
PgParams ReceiptParams(const std::string& receiptFmin, int32_t receiptNo) {
  PgParams p;
  p.Bytes(receiptFmin);
  p.Int4(receiptNo);
  return p;
}

class PgRegister final : public RefundRegister {
 public:
  PgRegister(const std::string& uri, std::span<const Migration> migrations,
             const PgOptions& options)
      : conn_(std::make_unique<PgConnection>(uri, options)) {
    // Migration comes before Prepare, so the statements are prepared against the current schema.
    MigratePgRegister(*conn_, migrations);
    Prepare();
    // The id never changes (the schema's trigger keeps it), so it is read once.
    const PgResult id = conn_->Query("SELECT register_id FROM register_identity", PgParams(),
                                     Kind::Open, "read the register's id");
    if (id.Rows() != 1) {
      throw RegisterError(Kind::Open, "Cannot open " + conn_->Name() + ": it has no register id");
    }
    registerId_ = id.Bytes(0, 0);
  }

  int64_t Begin(RefundAttempt& a) override {
    std::lock_guard lock(mutex_);
    // The start time is taken before the insert but set on `a` only after the commit, so a failed
    // Begin leaves `a` unchanged.
    const std::string startedAt = NowLocalTimeText();
    PgParams params = CallerParams(a);
    params.Text(startedAt);
    int64_t id = 0;
    try {
      std::optional<PgTransaction> transaction;
      // Only opening the transaction is retried on a new connection. Once BEGIN has gone through,
      // a loss during the insert is thrown as is.
      OnLiveConnection([&] { transaction.emplace(*conn_, Kind::Write); });
      id = conn_->Exec("insert_attempt", params, Kind::Write, kBeginAction).Int8(0, 0);
      transaction->Commit();
    } catch (const RegisterError& e) {
      // The transaction lives inside the try block, so it has already been rolled back when the
      // catch runs, and HolderOf reads outside it. The refused Begin's error is rethrown together
      // with the holding attempt.
      if (e.kind() != Kind::ActiveAttempt) throw;
      throw HeldReceiptError(e, HolderOf(a));
    }
    a.Id = id;
    a.StartedAt = startedAt;
    a.EndedAt.clear();
    a.State = AttemptState::Started;
    return id;
  }

  void Update(const RefundAttempt& a) override {
    std::lock_guard lock(mutex_);
    std::optional<PgTransaction> transaction;
    OnLiveConnection([&] { transaction.emplace(*conn_, Kind::Write); });
    const PgResult result =
        conn_->Exec("update_attempt", UpdateParams(a), Kind::Write, kUpdateAction);
    // Affected is 0 when no row has this id. The uncommitted transaction is then rolled back by
    // its destructor.
    if (result.Affected() != 1) {
      throw RegisterError(Kind::Write, std::string("Cannot ") + kUpdateAction + " in " +
                                           conn_->Name() + ": there is no attempt " +
                                           std::to_string(a.Id));
    }
    transaction->Commit();
  }

  std::optional<RefundAttempt> LastClosed(const std::string& receiptFmin,
                                          int32_t receiptNo) override {
    std::lock_guard lock(mutex_);
    auto rows = ReadAll("last_closed", ReceiptParams(receiptFmin, receiptNo),
                        "read the last closed refund of a receipt");
    // The statement orders by id descending with LIMIT 1, so this row is the latest closed
    // attempt.
    if (rows.empty()) return std::nullopt;
    return rows.front();
  }

  std::vector<RefundAttempt> Unfinished(const std::string& printerFmin) override {
    std::lock_guard lock(mutex_);
    PgParams p;
    p.Bytes(printerFmin);
    return ReadAll("unfinished", p, "read the unfinished refund attempts");
  }

  std::vector<RefundAttempt> History(std::optional<int32_t> receiptNo) override {
    std::lock_guard lock(mutex_);
    // Without a receipt number the whole history is read, newest first.
    if (!receiptNo) return ReadAll("history", PgParams(), "read the refund history");
    PgParams p;
    p.Int4(*receiptNo);
    return ReadAll("receipt_history", p, "read the refund history of a receipt");
  }

  RequestClaim ClaimRequest(const RefundRequest& request) override {
    std::lock_guard lock(mutex_);
    return OnLiveConnection([&] { return PgClaimRequest(*conn_, request); });
  }

  void FinishRequest(const std::string& requestId, RequestState state, int32_t status,
                     const std::string& response, int64_t attemptId) override {
    std::lock_guard lock(mutex_);
    // Not wrapped in OnLiveConnection: a lost connection here is thrown to the caller without a
    // retry.
    PgFinishRequest(*conn_, requestId, state, status, response, attemptId);
  }

  std::optional<RefundRequest> FindRequest(const std::string& requestId) override {
    std::lock_guard lock(mutex_);
    return OnLiveConnection([&] { return PgFindRequest(*conn_, requestId); });
  }

  int ReleaseRunningRequests(const std::string& host) override {
    std::lock_guard lock(mutex_);
    return OnLiveConnection([&] { return PgReleaseRunningRequests(*conn_, host); });
  }

  // Takes no lock: registerId_ is written only in the constructor.
  std::string RegisterId() override { return registerId_; }

  std::string Describe() const override { return "PostgreSQL " + conn_->Server(); }

 private:
  void Prepare() {
    // The parameter types are those of a sample binding, so that they cannot drift apart.
    PgParams insert = CallerParams(RefundAttempt{});
    insert.Text("");
    conn_->Prepare("insert_attempt", InsertSql(), insert.Types());
    conn_->Prepare("update_attempt", UpdateSql(), UpdateParams(RefundAttempt{}).Types());
    // ReceiptParams("", 0) is used only for its types: bytea, then int4.
    const std::vector<unsigned> receipt = ReceiptParams("", 0).Types();
    const std::string unfinished = "state IN " + UnfinishedStatesSql();
    conn_->Prepare("last_closed",
                   SelectSql("WHERE receipt_no = $2 AND receipt_fmin = $1 AND state = 'closed'"
                             " ORDER BY id DESC LIMIT 1"),
                   receipt);
    conn_->Prepare("holder",
                   SelectSql("WHERE receipt_no = $2 AND receipt_fmin = $1 AND " + unfinished +
                             " ORDER BY id DESC LIMIT 1"),
                   receipt);
    PgParams bytes;
    bytes.Bytes("");
    conn_->Prepare("unfinished",
                   SelectSql("WHERE printer_fmin = $1 AND " + unfinished + " ORDER BY id"),
                   bytes.Types());
    // history takes no parameters, so its type list is empty.
    conn_->Prepare("history", SelectSql("ORDER BY id DESC"), {});
    PgParams number;
    number.Int4(0);
    conn_->Prepare("receipt_history", SelectSql("WHERE receipt_no = $1 ORDER BY id DESC"),
                   number.Types());
  }

  // A connection that lay idle may have been closed by a restart of the server; nothing was done
  // on it yet, so the call is tried once more on a new one. Not after a time-out: a server that
  // does not answer is not waited for twice.
  template <class Call>
  auto OnLiveConnection(Call call) -> decltype(call()) {
    // Read before the call. A connection that was already down gets reconnected by the call
    // itself, and that failure is not retried.
    const bool wasUp = conn_->Up();
    try {
      return call();
    } catch (const RegisterError& e) {
      // Retried only when the connection had been up, the error marks it lost, it has been
      // dropped, and the loss was not a time-out.
      if (!wasUp || !e.ConnectionLost() || conn_->Up() || conn_->TimedOut()) throw;
    }
    // The second try reconnects inside the call, and its failure goes to the caller.
    return call();
  }

  std::vector<RefundAttempt> ReadAll(const std::string& statement, const PgParams& params,
                                     const std::string& action) {
    return OnLiveConnection([&] {
      // Reads use Kind::Read, so Fail never turns their errors into ActiveAttempt.
      const PgResult result = conn_->Exec(statement, params, Kind::Read, action);
      std::vector<RefundAttempt> attempts;
      for (int row = 0; row < result.Rows(); ++row) attempts.push_back(ReadPgAttempt(result, row));
      return attempts;
    });
  }

  // The attempt that holds the receipt of `a`, read from the winning row after the refusal of a
  // second one; none when it cannot be read or has ended meanwhile (the refusal stands either
  // way).
  std::optional<RefundAttempt> HolderOf(const RefundAttempt& a) {
    // Any read failure gives none rather than replacing the ActiveAttempt error.
    try {
      const PgResult r = conn_->Exec("holder", ReceiptParams(a.ReceiptFmin, a.ReceiptNo),
                                     Kind::Read, "read the unfinished attempt of a receipt");
      if (r.Rows() == 0) return std::nullopt;
      return ReadPgAttempt(r, 0);
    } catch (const RegisterError&) {
      return std::nullopt;
    }
  }

  // Serializes the calls on the one connection, which handles one exchange at a time.
  std::mutex mutex_;
  std::unique_ptr<PgConnection> conn_;
  std::string registerId_;
};

}  // namespace

std::unique_ptr<RefundRegister> OpenPgRegister(const std::string& uri) {
  // Uses the default migrations and the default PgOptions.
  return OpenPgRegister(uri, PgRegisterMigrations());
}

std::unique_ptr<RefundRegister> OpenPgRegister(const std::string& uri,
                                               std::span<const Migration> migrations,
                                               const PgOptions& options) {
  return std::make_unique<PgRegister>(uri, migrations, options);
}

}  // namespace refreg
