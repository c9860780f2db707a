#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "register/RefundRegister.h"

struct pg_conn;
struct pg_result;

namespace refreg {

// How long the register waits for the server.
struct PgOptions {
  // For the connection, unless the URI names its own connect_timeout.
  int ConnectTimeoutSeconds = 5;
  // The server cancels a statement that runs longer; the client gives up two seconds after that,
  // for a server that no longer answers at all.
  int StatementTimeoutMs = 5000;
};

// The parameters of one statement, all sent in binary.
class PgParams {
 public:
  void Bytes(std::string_view bytes);  // bytea, byte for byte
  void Text(std::string_view text);    // text: ASCII names and times
  void Int4(int32_t value);
  void Int8(int64_t value);
  void Bool(bool value);

  int Count() const { return static_cast<int>(values_.size()); }
  const std::vector<unsigned>& Types() const { return types_; }
  std::vector<const char*> Values() const;
  std::vector<int> Lengths() const;

 private:
  void Add(unsigned type, std::string value);
  std::vector<unsigned> types_;
  std::vector<std::string> values_;
};

// One result, its values in binary.
class PgResult {
 public:
  explicit PgResult(pg_result* result) : result_(result) {}
  ~PgResult();
  PgResult(PgResult&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
  PgResult(const PgResult&) = delete;
  PgResult& operator=(const PgResult&) = delete;
  PgResult& operator=(PgResult&&) = delete;

  int Rows() const;
  int64_t Affected() const;  // rows changed by an INSERT, UPDATE or DELETE
  std::string Bytes(int row, int column) const;
  int32_t Int4(int row, int column) const;
  int64_t Int8(int row, int column) const;
  bool Bool(int row, int column) const;

 private:
  pg_result* result_;
};

// One connection to the server. Every failure leaves it as a RegisterError that names the server
// (never its password) and carries the server's own message; a broken connection, an unreachable
// server or one that does not answer in time is marked ConnectionLost, and the next call connects
// again (statements prepared again).
class PgConnection {
 public:
  // Connects; an unreachable server, a refused login or a bad URI is RegisterError(Open).
  PgConnection(const std::string& uri, const PgOptions& options);
  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  // "postgresql://user@host:5432/db": the URI without its password.
  const std::string& Server() const { return server_; }
  // "the refund register postgresql://user@host:5432/db", for error texts.
  std::string Name() const;

  // Prepares a statement now and after every new connection. Types as PgParams::Types.
  void Prepare(const std::string& name, const std::string& sql, std::vector<unsigned> types);
  // Runs a prepared statement. `action` says what it does, for the error text.
  PgResult Exec(const std::string& statement, const PgParams& params, RegisterError::Kind kind,
                const std::string& action);
  // Runs one statement with parameters, unprepared.
  PgResult Query(const std::string& sql, const PgParams& params, RegisterError::Kind kind,
                 const std::string& action);
  // Runs one or more statements without parameters or rows (BEGIN, DDL).
  void Command(const std::string& sql, RegisterError::Kind kind, const std::string& action);
  // ROLLBACK when the connection is still up; never throws.
  void RollbackQuietly() noexcept;

  // The connection is open (as far as the client knows).
  bool Up() const { return conn_ != nullptr; }
  // The last loss was a server that stopped answering, not a closed connection.
  bool TimedOut() const { return timedOut_; }

 private:
  struct Prepared {
    std::string Name, Sql;
    std::vector<unsigned> Types;
  };
  pg_conn* Connect(RegisterError::Kind kind, bool lost);
  void Reconnect(RegisterError::Kind kind);
  void Setup(RegisterError::Kind kind);
  void PrepareNow(const Prepared& statement, RegisterError::Kind kind);
  std::vector<PgResult> Collect(RegisterError::Kind kind, const std::string& action);
  PgResult Single(RegisterError::Kind kind, const std::string& action);
  [[noreturn]] void Fail(pg_result* result, RegisterError::Kind kind, const std::string& action);
  void Drop() noexcept;

  std::string uri_, server_;
  PgOptions options_;
  std::vector<Prepared> prepared_;
  pg_conn* conn_ = nullptr;
  bool timedOut_ = false;
};

// An explicit transaction: BEGIN at once, ROLLBACK unless committed.
class PgTransaction {
 public:
  PgTransaction(PgConnection& conn, RegisterError::Kind kind);
  ~PgTransaction();
  PgTransaction(const PgTransaction&) = delete;
  PgTransaction& operator=(const PgTransaction&) = delete;
  void Commit();

 private:
  PgConnection& conn_;
  RegisterError::Kind kind_;
  bool open_ = false;
};

}  // namespace refreg
