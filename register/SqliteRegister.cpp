/*
 * Implements RefundRegister on one SQLite connection that OpenRegisterDatabase opens and brings up
 * to date. Every statement is prepared once in the constructor and used under one mutex, so calls
 * from several threads run one at a time on the connection. Each write first checks that the path
 * still names the file opened. Begin and Update run inside a BEGIN IMMEDIATE transaction and check
 * again just before COMMIT. A unique-index refusal in Begin becomes a HeldReceiptError that
 * carries the attempt holding the receipt. Request bookkeeping goes to SqliteRequests, created at
 * first use and sharing the same transaction statements.
 */
#include "register/SqliteRegister.h"

#include <sqlite3.h>

#include <mutex>

#include "register/AttemptRow.h"
#include "register/HeldReceipt.h"
#include "register/LocalTimeText.h"
#include "register/SqliteConnection.h"
#include "register/SqliteFile.h"
#include "register/SqliteRequests.h"

namespace refreg {

namespace {

using Kind = RegisterError::Kind;

const char* const kBeginAction = "record the start of a refund attempt";
const char* const kUpdateAction = "record a refund attempt's progress";
const char* const kRequestAction = "record a refund request";

// Caller columns take ?1 to ?n and started_at takes ?n+1: with five caller columns it is ?6, the
// index Begin binds startedAt to; the state is a literal.
std::string InsertSql() {
  const std::string n = std::to_string(CallerColumnCount() + 1);
  return "INSERT INTO refund_attempt (" + CallerColumnList() + ", started_at, state) VALUES (" +
         CallerPlaceholders() + ", ?" + n + ", 'started')";
}

// ended_at is the store's: set at the first end and kept after it.
std::string UpdateSql() {
  // With n caller columns the state is ?n+1, the time ?n+2 and the id ?n+3, the indexes Update
  // binds.
  const int n = CallerColumnCount();
  const std::string state = "?" + std::to_string(n + 1);
  const std::string now = "?" + std::to_string(n + 2);
  const std::string id = "?" + std::to_string(n + 3);
  // The state parameter appears twice. Moving to 'closed' with ended_at '' stores the time, a
  // later 'failed' keeps that first time, and any other state clears ended_at to ''.
  return "UPDATE refund_attempt SET " + CallerAssignments() + ", state = " + state +
         ", ended_at = CASE WHEN " + state +
         " IN ('closed', 'cancelled', 'failed') THEN CASE WHEN ended_at = '' THEN " + now +
         " ELSE ended_at END ELSE '' END WHERE id = " + id;
}

std::string SelectSql(const std::string& rest) {
  return "SELECT " + AttemptSelectList() + " FROM refund_attempt " + rest;
}

// The id never changes (the schema's triggers keep it), so it is read once.
std::string ReadRegisterId(SqliteConnection& conn) {
  // Prepared for this one read and finalized on return, unlike the statements kept by the
  // register.
  Statement read(conn, "SELECT register_id FROM register_identity", Kind::Open,
                 "read the register's id");
  StatementUse use(read);
  // A register with no identity row cannot be opened.
  if (!use->Step()) {
    throw RegisterError(Kind::Open, "Cannot open " + conn.Name() + ": it has no register id");
  }
  return use->Bytes(0);
}

// Steps until done; the caller's StatementUse resets the statement afterwards.
std::vector<RefundAttempt> ReadAll(Statement& statement) {
  std::vector<RefundAttempt> attempts;
  while (statement.Step()) attempts.push_back(ReadAttempt(statement));
  return attempts;
}

class SqliteRegister final : public RefundRegister {
 public:
  // lastClosed_ and holder_ name ?2 before ?1 in their WHERE clauses; LastClosed and HolderOf bind
  // the fmin to 1 and the number to 2 to match.
  SqliteRegister(const std::string& path, std::span<const Migration> migrations, int busyTimeoutMs)
      : conn_(OpenRegisterDatabase(path, migrations, busyTimeoutMs)),
        transactions_(*conn_, Kind::Write),
        insert_(*conn_, InsertSql(), Kind::Write, kBeginAction),
        update_(*conn_, UpdateSql(), Kind::Write, kUpdateAction),
        lastClosed_(*conn_,
                    SelectSql("WHERE receipt_no = ?2 AND receipt_fmin = ?1 AND state = 'closed'"
                              " ORDER BY id DESC LIMIT 1"),
                    Kind::Read, "read the last closed refund of a receipt"),
        unfinished_(*conn_,
                    SelectSql("WHERE printer_fmin = ?1 AND state IN " + UnfinishedStatesSql() +
                              " ORDER BY id"),
                    Kind::Read, "read the unfinished refund attempts"),
        holder_(*conn_,
                SelectSql("WHERE receipt_no = ?2 AND receipt_fmin = ?1 AND state IN " +
                          UnfinishedStatesSql() + " ORDER BY id DESC LIMIT 1"),
                Kind::Read, "read the unfinished attempt of a receipt"),
        history_(*conn_, SelectSql("ORDER BY id DESC"), Kind::Read, "read the refund history"),
        receiptHistory_(*conn_, SelectSql("WHERE receipt_no = ?1 ORDER BY id DESC"), Kind::Read,
                        "read the refund history of a receipt"),
        registerId_(ReadRegisterId(*conn_)) {}

  int64_t Begin(RefundAttempt& a) override {
    std::lock_guard lock(mutex_);
    conn_->RefuseIfNotBound(kBeginAction);
    // Taken before the transaction so that the stored time and the one written back into `a` are
    // the same text.
    const std::string startedAt = NowLocalTimeText();
    int64_t id = 0;
    try {
      // BEGIN IMMEDIATE waits up to the busy timeout for the write lock and throws Busy if it
      // stays taken.
      WriteTransaction transaction(transactions_);
      {
        StatementUse use(insert_);
        BindCallerFields(*use, a);
        use->BindText(CallerColumnCount() + 1, startedAt);
        use->Step();
      }
      // Read under the mutex and inside the transaction, so no other insert on this connection
      // comes between the step and this call.
      id = sqlite3_last_insert_rowid(conn_->Handle());
      // Checked again because the file may have been replaced while the write lock was being
      // awaited.
      conn_->RefuseIfNotBound(kBeginAction);
      transaction.Commit();
    } catch (const RegisterError& e) {
      // The transaction was already rolled back when the try block ended, so HolderOf reads
      // committed rows only.
      if (e.kind() != Kind::ActiveAttempt) throw;
      throw HeldReceiptError(e, HolderOf(a));
    }
    // `a` changes only after a commit; when anything throws it is left as the caller passed it.
    a.Id = id;
    a.StartedAt = startedAt;
    a.EndedAt.clear();
    a.State = AttemptState::Started;
    return id;
  }

  void Update(const RefundAttempt& a) override {
    std::lock_guard lock(mutex_);
    conn_->RefuseIfNotBound(kUpdateAction);
    WriteTransaction transaction(transactions_);
    {
      const int n = CallerColumnCount();
      StatementUse use(update_);
      BindCallerFields(*use, a);
      use->BindText(n + 1, StateName(a.State));
      use->BindText(n + 2, NowLocalTimeText());
      use->BindInt(n + 3, a.Id);
      use->Step();
    }
    // sqlite3_changes counts the rows of this UPDATE; zero means no attempt has that id, and the
    // throw rolls the transaction back.
    if (sqlite3_changes(conn_->Handle()) != 1) {
      throw RegisterError(Kind::Write, std::string("Cannot ") + kUpdateAction + " in " +
                                           conn_->Name() + ": there is no attempt " +
                                           std::to_string(a.Id));
    }
    conn_->RefuseIfNotBound(kUpdateAction);
    transaction.Commit();
  }

  std::optional<RefundAttempt> LastClosed(const std::string& receiptFmin,
                                          int32_t receiptNo) override {
    std::lock_guard lock(mutex_);
    StatementUse use(lastClosed_);
    use->BindBytes(1, receiptFmin);
    use->BindInt(2, receiptNo);
    // The ORDER BY id DESC LIMIT 1 makes this the newest closed attempt of the receipt.
    if (!use->Step()) return std::nullopt;
    return ReadAttempt(*use);
  }

  std::vector<RefundAttempt> Unfinished(const std::string& printerFmin) override {
    std::lock_guard lock(mutex_);
    StatementUse use(unfinished_);
    use->BindBytes(1, printerFmin);
    // Oldest first, by id.
    return ReadAll(*use);
  }

  std::vector<RefundAttempt> History(std::optional<int32_t> receiptNo) override {
    std::lock_guard lock(mutex_);
    // Without a number every attempt is returned, newest first; with one, that receipt number
    // under any fmin.
    if (!receiptNo) {
      StatementUse use(history_);
      return ReadAll(*use);
    }
    StatementUse use(receiptHistory_);
    use->BindInt(1, *receiptNo);
    return ReadAll(*use);
  }

  RequestClaim ClaimRequest(const RefundRequest& request) override {
    std::lock_guard lock(mutex_);
    conn_->RefuseIfNotBound(kRequestAction);
    return Requests().Claim(request);
  }

  void FinishRequest(const std::string& requestId, RequestState state, int32_t status,
                     const std::string& response, int64_t attemptId) override {
    std::lock_guard lock(mutex_);
    conn_->RefuseIfNotBound("record the answer of a refund request");
    Requests().Finish(requestId, state, status, response, attemptId);
  }

  // A read, so the file binding is not checked.
  std::optional<RefundRequest> FindRequest(const std::string& requestId) override {
    std::lock_guard lock(mutex_);
    return Requests().Find(requestId);
  }

  int ReleaseRunningRequests(const std::string& host) override {
    std::lock_guard lock(mutex_);
    conn_->RefuseIfNotBound("release the refund requests left running");
    return Requests().ReleaseRunning(host);
  }

  // Read once in the constructor and never changed, so no lock is taken.
  std::string RegisterId() override { return registerId_; }

  std::string Describe() const override {
    return conn_->InMemory() ? "SQLite (in memory)" : "SQLite " + conn_->Path();
  }

 private:
  // The statements are declared after the connection, so they are finalized before it closes.
  std::mutex mutex_;
  std::unique_ptr<SqliteConnection> conn_;
  TransactionStatements transactions_;
  // Prepared at the first use: a register opened with the first schema step only has no requests.
  SqliteRequests& Requests() {
    if (!requests_) requests_ = std::make_unique<SqliteRequests>(*conn_, transactions_);
    return *requests_;
  }

  // The attempt that holds the receipt of `a`, read after the refusal of a second one; none
  // when it cannot be read or has ended meanwhile (the refusal stands either way).
  std::optional<RefundAttempt> HolderOf(const RefundAttempt& a) {
    // Any read failure gives no holder, so the caller still reports the original refusal.
    try {
      StatementUse use(holder_);
      use->BindBytes(1, a.ReceiptFmin);
      use->BindInt(2, a.ReceiptNo);
      if (!use->Step()) return std::nullopt;
      return ReadAttempt(*use);
    } catch (const RegisterError&) {
      return std::nullopt;
    }
  }

  Statement insert_, update_, lastClosed_, unfinished_, holder_, history_, receiptHistory_;
  std::unique_ptr<SqliteRequests> requests_;
  const std::string registerId_;
};

}  // namespace

// Opens with the program's own schema steps.
std::unique_ptr<RefundRegister> OpenSqliteRegister(const std::string& path) {
  return OpenSqliteRegister(path, RegisterMigrations());
}

std::unique_ptr<RefundRegister> OpenSqliteRegister(const std::string& path,
                                                   std::span<const Migration> migrations,
                                                   int busyTimeoutMs) {
  return std::make_unique<SqliteRegister>(path, migrations, busyTimeoutMs);
}

}  // namespace refreg
