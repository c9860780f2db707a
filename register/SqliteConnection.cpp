#include "register/SqliteConnection.h"

#include <sqlite3.h>

#include <utility>

namespace refreg {

namespace {

RegisterError::Kind KindOf(int rc, RegisterError::Kind kind) {
  const int primary = rc & 0xff;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return RegisterError::Kind::Busy;
  // The only UNIQUE index that a write can hit is the one on a receipt's unfinished attempts: a
  // request's key is claimed with ON CONFLICT DO NOTHING.
  if (rc == SQLITE_CONSTRAINT_UNIQUE && kind == RegisterError::Kind::Write) {
    return RegisterError::Kind::ActiveAttempt;
  }
  return kind;
}

}  // namespace

SqliteConnection::SqliteConnection(const std::string& path, int busyTimeoutMs) : path_(path) {
  // An empty name would be a private temporary file, deleted at the close: a register that
  // forgets every refund. Refuse it rather than lose the record.
  if (path.empty()) {
    throw RegisterError(RegisterError::Kind::Open,
                        "Cannot open the refund register: no file named");
  }
  // A file is never created here: a new register is made complete under another name and then
  // renamed into place (SqliteFile), so that a file missing now is refused, not made empty.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE |
                    (InMemory() ? SQLITE_OPEN_CREATE : 0);
  const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw RegisterError(RegisterError::Kind::Open,
                        "Cannot open the refund register " + path + ": " + message);
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, busyTimeoutMs);
  if (!InMemory()) {
    const std::optional<FileFacts> facts = LookAt(path);
    if (!facts) {
      sqlite3_close_v2(db_);
      db_ = nullptr;
      throw RegisterError(RegisterError::Kind::Open, "Cannot open the refund register " + path +
                                                         ": the file vanished as it was opened");
    }
    file_ = facts->Identity;
  }
}

SqliteConnection::~SqliteConnection() {
  sqlite3_close_v2(db_);
}

bool SqliteConnection::InMemory() const {
  return path_ == ":memory:";
}

std::string SqliteConnection::Name() const {
  return InMemory() ? "the refund register in memory" : "the refund register " + path_;
}

void SqliteConnection::RefuseIfNotBound(const std::string& action) const {
  if (!file_) return;
  const std::optional<FileFacts> now = LookAt(path_);
  if (now && now->Identity == *file_) return;
  throw RegisterError(RegisterError::Kind::Open,
                      "Cannot " + action + " in " + Name() +
                          ": the register file was deleted, moved or replaced while open; "
                          "nothing was recorded");
}

void SqliteConnection::Exec(const char* sql, RegisterError::Kind kind, const std::string& action) {
  char* error = nullptr;
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &error);
  sqlite3_free(error);
  if (rc != SQLITE_OK) Fail(rc, kind, action);
}

void SqliteConnection::Fail(int rc, RegisterError::Kind kind, const std::string& action) const {
  const RegisterError::Kind actual = KindOf(rc, kind);
  std::string text = kind == RegisterError::Kind::Open
                         ? "Cannot open " + Name() + " (" + action + "): "
                         : "Cannot " + action + " in " + Name() + ": ";
  // An ActiveAttempt refusal is completed by the register with the attempt that holds the
  // receipt (HeldReceiptError).
  text += sqlite3_errcode(db_) == rc ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
  throw RegisterError(actual, text);
}

Statement::Statement(SqliteConnection& conn, std::string_view sql, RegisterError::Kind kind,
                     std::string action)
    : conn_(conn), kind_(kind), action_(std::move(action)) {
  const int rc = sqlite3_prepare_v3(conn.Handle(), sql.data(), static_cast<int>(sql.size()),
                                    SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
  if (rc != SQLITE_OK) conn_.Fail(rc, kind_, action_);
}

Statement::~Statement() {
  sqlite3_finalize(stmt_);
}

void Statement::BindInt(int index, int64_t value) {
  const int rc = sqlite3_bind_int64(stmt_, index, value);
  if (rc != SQLITE_OK) conn_.Fail(rc, kind_, action_);
}

void Statement::BindBytes(int index, const std::string& bytes) {
  // data() is never null, so an empty text is an empty BLOB, not NULL.
  const int rc = sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) conn_.Fail(rc, kind_, action_);
}

void Statement::BindText(int index, std::string_view text) {
  const int rc =
      sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (rc != SQLITE_OK) conn_.Fail(rc, kind_, action_);
}

void Statement::BindNull(int index) {
  const int rc = sqlite3_bind_null(stmt_, index);
  if (rc != SQLITE_OK) conn_.Fail(rc, kind_, action_);
}

bool Statement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  conn_.Fail(rc, kind_, action_);
}

void Statement::Reset() noexcept {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

void Statement::RunQuietly() noexcept {
  while (sqlite3_step(stmt_) == SQLITE_ROW) {
  }
  Reset();
}

int64_t Statement::Int(int column) const {
  return sqlite3_column_int64(stmt_, column);
}

std::string Statement::Bytes(int column) const {
  // Ask for the value before its size, as SQLite's documentation orders; a zero-length value
  // comes back as a null pointer.
  const void* data = sqlite3_column_blob(stmt_, column);
  const int size = sqlite3_column_bytes(stmt_, column);
  if (data == nullptr || size <= 0) return std::string();
  return std::string(static_cast<const char*>(data), static_cast<size_t>(size));
}

TransactionStatements::TransactionStatements(SqliteConnection& conn, RegisterError::Kind kind)
    : Conn(conn),
      Begin(conn, "BEGIN IMMEDIATE", kind, "start a write transaction"),
      Commit(conn, "COMMIT", kind, "commit"),
      Rollback(conn, "ROLLBACK", kind, "roll back") {}

WriteTransaction::WriteTransaction(TransactionStatements& statements) : statements_(statements) {
  StatementUse begin(statements_.Begin);
  begin->Step();
  open_ = true;
}

WriteTransaction::~WriteTransaction() {
  // A failed COMMIT can leave the transaction open; roll back whatever is still open.
  if (open_ && !sqlite3_get_autocommit(statements_.Conn.Handle())) {
    statements_.Rollback.RunQuietly();
  }
}

void WriteTransaction::Commit() {
  StatementUse commit(statements_.Commit);
  commit->Step();
  open_ = false;
}

}  // namespace refreg
