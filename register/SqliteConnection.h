#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "register/RefundRegister.h"
#include "register/RegisterFileSystem.h"

struct sqlite3;
struct sqlite3_stmt;

namespace refreg {

// One open SQLite connection. Every SQLite failure leaves it as a RegisterError that names the
// file and carries SQLite's own message.
class SqliteConnection {
 public:
  // Opens an existing file read-write (":memory:" a new database in memory); nothing is written
  // yet. A lock held by another connection is waited for up to busyTimeoutMs. Remembers which
  // file the path named at the open (BoundFile).
  SqliteConnection(const std::string& path, int busyTimeoutMs);
  ~SqliteConnection();
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  sqlite3* Handle() const { return db_; }
  bool InMemory() const;
  // "the refund register /path" or "the refund register in memory", for error texts.
  std::string Name() const;
  const std::string& Path() const { return path_; }

  // Throws RegisterError(Open) when the path no longer names the file opened: it was deleted,
  // moved or replaced meanwhile, and whatever is written now would go to a file that the next
  // start never sees (and that start would make a new, empty register: a refund printed twice).
  // Called before every write and again just before its commit.
  void RefuseIfNotBound(const std::string& action) const;

  // Runs SQL that returns no rows (one or more statements).
  void Exec(const char* sql, RegisterError::Kind kind, const std::string& action);

  // Throws for the SQLite result rc: "Cannot <action> in <name>: <SQLite's message>".
  [[noreturn]] void Fail(int rc, RegisterError::Kind kind, const std::string& action) const;

 private:
  std::string path_;
  sqlite3* db_ = nullptr;
  std::optional<FileIdentity> file_;  // none in memory
};

// A statement prepared once and reset after every use. `action` says what it does, for the
// error text ("record the start of a refund attempt").
class Statement {
 public:
  Statement(SqliteConnection& conn, std::string_view sql, RegisterError::Kind kind,
            std::string action);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void BindInt(int index, int64_t value);
  void BindBytes(int index, const std::string& bytes);  // stored byte for byte
  void BindText(int index, std::string_view text);      // ASCII names
  void BindNull(int index);

  // Runs one step: true when a row is ready, false when done. Throws on failure.
  bool Step();
  // Forgets the bindings and any unread rows; never throws.
  void Reset() noexcept;
  // Runs the statement to its end ignoring the result, then resets it (for ROLLBACK in a
  // destructor).
  void RunQuietly() noexcept;

  int64_t Int(int column) const;
  std::string Bytes(int column) const;

 private:
  SqliteConnection& conn_;
  sqlite3_stmt* stmt_ = nullptr;
  RegisterError::Kind kind_;
  std::string action_;
};

// Resets a statement when its use ends, however it ends, so that no read lock or bound value
// outlives the call.
class StatementUse {
 public:
  explicit StatementUse(Statement& statement) : statement_(statement) {}
  ~StatementUse() { statement_.Reset(); }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;
  Statement& operator*() const { return statement_; }
  Statement* operator->() const { return &statement_; }

 private:
  Statement& statement_;
};

// BEGIN IMMEDIATE, COMMIT and ROLLBACK, prepared once per connection.
struct TransactionStatements {
  TransactionStatements(SqliteConnection& conn, RegisterError::Kind kind);
  SqliteConnection& Conn;
  Statement Begin, Commit, Rollback;
};

// A write transaction: BEGIN IMMEDIATE takes the write lock at once (waiting out the busy time),
// so that a transaction never fails half-way for a lock. Without Commit it is rolled back.
class WriteTransaction {
 public:
  explicit WriteTransaction(TransactionStatements& statements);
  ~WriteTransaction();
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;
  void Commit();

 private:
  TransactionStatements& statements_;
  bool open_ = false;
};

}  // namespace refreg
