/*
 * Wraps the client library for the refund register. PgParams builds binary parameters with their
 * type numbers, PgResult owns one result and decodes its binary values, and PgConnection sends
 * statements and turns each failure into a RegisterError. Every send ends in Collect, directly or
 * through Single, which reads all results under its own deadline, keeps the first failure, and
 * drops the connection when it breaks or times out. The next Exec, Query or Command then
 * reconnects, sets the statement limit and prepares again every statement recorded by Prepare.
 * PgTransaction brackets calls with BEGIN and COMMIT, and its destructor rolls back when Commit
 * was not reached.
 */
#include "register/PgConnection.h"

#include <libpq-fe.h>
#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "register/ServerUri.h"

namespace refreg {

namespace {

using Kind = RegisterError::Kind;
using Clock = std::chrono::steady_clock;

// The server's type numbers, fixed since its first releases.
constexpr unsigned kBool = 16, kBytea = 17, kInt8 = 20, kInt4 = 23, kText = 25;
// Format code 1 asks for binary, both for parameter values and for result columns.
constexpr int kBinary = 1;
// Added to the statement limit to give the client's own deadline in Collect: with the default 5000
// ms the client waits up to 7000 ms.
constexpr int kClientGraceMs = 2000;

// Writes the low `bytes` bytes of value, most significant first, as the server's binary integers
// are laid out. For example, 258 with 4 bytes gives 00 00 01 02.
std::string BigEndian(uint64_t value, int bytes) {
  std::string out(static_cast<size_t>(bytes), '\0');
  for (int i = bytes - 1; i >= 0; --i) {
    out[static_cast<size_t>(i)] = static_cast<char>(value & 0xFF);
    value >>= 8;
  }
  return out;
}

// The inverse of BigEndian: reads `bytes` bytes, most significant first. The callers cast the
// result back to the signed width, so FF FF FF FF read as an int32 gives -1.
uint64_t FromBigEndian(const char* data, int bytes) {
  uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | static_cast<unsigned char>(data[i]);
  return value;
}

// The client library's message on one line, for the log.
std::string Trimmed(const char* text) {
  std::string s;
  // A null text gives an empty string. Each run of newlines, tabs and spaces becomes one space and
  // leading blanks are dropped, so "x\n  y\n" becomes "x y".
  for (const char* c = text ? text : ""; *c; ++c) {
    const bool blank = *c == '\n' || *c == '\t' || *c == ' ';
    if (!blank) {
      s += *c;
    } else if (!s.empty() && s.back() != ' ') {
      s += ' ';
    }
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// States of the server that pass: it is shutting down or starting, out of resources, a stand-by
// that takes no writes, a statement cancelled by the time limit, a lock or serialization conflict.
bool IsTransient(const std::string& state) {
  // Only the first two characters form the class. An empty state, as from a send or read error,
  // gives an empty class and so is never transient.
  const std::string cls = state.substr(0, 2);
  return cls == "08" || cls == "53" || cls == "57" || cls == "40" || state == "55P03" ||
         state == "25006";
}

// Installed on every new connection so that server notices are not written out by the library's
// default processor.
void IgnoreNotice(void*, const char*) {}

}  // namespace

// Types and values grow together, so index i of both describes parameter $i+1.
void PgParams::Add(unsigned type, std::string value) {
  types_.push_back(type);
  values_.push_back(std::move(value));
}

void PgParams::Bytes(std::string_view bytes) {
  Add(kBytea, std::string(bytes));
}

void PgParams::Text(std::string_view text) {
  Add(kText, std::string(text));
}

void PgParams::Int4(int32_t value) {
  // The signed value is sent as its two's-complement bits: -1 goes as FF FF FF FF.
  Add(kInt4, BigEndian(static_cast<uint32_t>(value), 4));
}

void PgParams::Int8(int64_t value) {
  Add(kInt8, BigEndian(static_cast<uint64_t>(value), 8));
}

void PgParams::Bool(bool value) {
  // A binary bool is one byte, 1 or 0.
  Add(kBool, std::string(1, value ? '\1' : '\0'));
}

// The pointers point into values_, so they hold only while this PgParams lives unchanged. Exec and
// Query use them within the call.
std::vector<const char*> PgParams::Values() const {
  std::vector<const char*> values;
  for (const std::string& v : values_) values.push_back(v.data());
  return values;
}

std::vector<int> PgParams::Lengths() const {
  std::vector<int> lengths;
  // A length goes with every value, since binary values may contain zero bytes.
  for (const std::string& v : values_) lengths.push_back(static_cast<int>(v.size()));
  return lengths;
}

PgResult::~PgResult() {
  // PQclear accepts null, which is what a moved-from PgResult holds.
  PQclear(result_);
}

int PgResult::Rows() const {
  return PQntuples(result_);
}

int64_t PgResult::Affected() const {
  const char* n = PQcmdTuples(result_);
  // An empty or missing count reads as 0.
  return n && *n ? std::stoll(n) : 0;
}

std::string PgResult::Bytes(int row, int column) const {
  // A NULL column has length 0 and reads as an empty string.
  return std::string(PQgetvalue(result_, row, column),
                     static_cast<size_t>(PQgetlength(result_, row, column)));
}

int32_t PgResult::Int4(int row, int column) const {
  // Any length but 4, such as a NULL, reads as 0 rather than reading past the value.
  if (PQgetlength(result_, row, column) != 4) return 0;
  return static_cast<int32_t>(FromBigEndian(PQgetvalue(result_, row, column), 4));
}

int64_t PgResult::Int8(int row, int column) const {
  if (PQgetlength(result_, row, column) != 8) return 0;
  return static_cast<int64_t>(FromBigEndian(PQgetvalue(result_, row, column), 8));
}

bool PgResult::Bool(int row, int column) const {
  // Only a one-byte nonzero value is true; a NULL reads as false.
  return PQgetlength(result_, row, column) == 1 && PQgetvalue(result_, row, column)[0] != 0;
}

// uri_ keeps the normalized URI used to connect, while server_ keeps the redacted form used in
// messages. A failure in Setup closes the new connection before rethrowing, because the destructor
// does not run for a constructor that throws.
PgConnection::PgConnection(const std::string& uri, const PgOptions& options)
    : uri_(NormalizedServerUri(uri)), server_(RedactedLocation(uri)), options_(options) {
  conn_ = Connect(Kind::Open, false);
  try {
    Setup(Kind::Open);
  } catch (...) {
    Drop();
    throw;
  }
}

PgConnection::~PgConnection() {
  Drop();
}

std::string PgConnection::Name() const {
  return "the refund register " + server_;
}

pg_conn* PgConnection::Connect(Kind kind, bool lost) {
  // The URI comes after the defaults, so that its own connect_timeout wins.
  const std::string timeout = std::to_string(options_.ConnectTimeoutSeconds);
  const char* keys[] = {"connect_timeout", "application_name", "dbname", nullptr};
  const char* values[] = {timeout.c_str(), "storno", uri_.c_str(), nullptr};
  // The final 1 makes the library parse the dbname value as a whole connection string, so that
  // string's own settings are applied over the two defaults.
  PGconn* conn = PQconnectdbParams(keys, values, 1);
  if (conn != nullptr && PQstatus(conn) == CONNECTION_OK) {
    PQsetNoticeProcessor(conn, IgnoreNotice, nullptr);
    return conn;
  }
  // A null connection means the library could not allocate one. PQfinish takes null too, so the
  // connection is freed either way before the throw. `lost` is false on the first open and true on
  // reconnects.
  const std::string message = conn ? Trimmed(PQerrorMessage(conn)) : "out of memory";
  PQfinish(conn);
  const std::string text = kind == Kind::Open ? "Cannot open " + Name() + ": " + message
                                              : "Cannot reach " + Name() + " again: " + message;
  throw RegisterError(kind, text, lost);
}

void PgConnection::Setup(Kind kind) {
  // Each new session gets the statement limit first, then every statement prepared so far, in
  // Prepare order.
  Command("SET statement_timeout = " + std::to_string(options_.StatementTimeoutMs), kind,
          "set the statement time limit");
  for (const Prepared& statement : prepared_) PrepareNow(statement, kind);
}

void PgConnection::Reconnect(Kind kind) {
  // Cleared here so that TimedOut describes only the latest loss.
  timedOut_ = false;
  conn_ = Connect(kind, true);
  try {
    Setup(kind);
  } catch (const RegisterError& e) {
    // A half-set-up connection would fail every call; the next call starts again.
    Drop();
    // Rethrown as a lost connection whatever the cause, keeping the original kind and text.
    throw RegisterError(e.kind(), e.what(), true);
  }
}

void PgConnection::Prepare(const std::string& name, const std::string& sql,
                           std::vector<unsigned> types) {
  // Recorded so that Setup prepares it again on every new connection. The first preparation
  // reports failures as Open.
  prepared_.push_back({name, sql, std::move(types)});
  PrepareNow(prepared_.back(), Kind::Open);
}

void PgConnection::PrepareNow(const Prepared& statement, Kind kind) {
  const int sent = PQsendPrepare(conn_, statement.Name.c_str(), statement.Sql.c_str(),
                                 static_cast<int>(statement.Types.size()), statement.Types.data());
  const std::string action = "prepare the statement " + statement.Name;
  // Fail never returns, so Single is reached only when the send went out.
  if (!sent) Fail(nullptr, kind, action);
  Single(kind, action);
}

PgResult PgConnection::Exec(const std::string& statement, const PgParams& params, Kind kind,
                            const std::string& action) {
  // A connection dropped by an earlier failure is opened again here, before anything is sent.
  if (!conn_) Reconnect(kind);
  const auto values = params.Values();
  const auto lengths = params.Lengths();
  // Every parameter is binary, and the last argument asks for binary results, which the PgResult
  // readers decode.
  const std::vector<int> formats(values.size(), kBinary);
  if (!PQsendQueryPrepared(conn_, statement.c_str(), params.Count(), values.data(), lengths.data(),
                           formats.data(), kBinary)) {
    Fail(nullptr, kind, action);
  }
  return Single(kind, action);
}

PgResult PgConnection::Query(const std::string& sql, const PgParams& params, Kind kind,
                             const std::string& action) {
  if (!conn_) Reconnect(kind);
  const auto values = params.Values();
  const auto lengths = params.Lengths();
  const std::vector<int> formats(values.size(), kBinary);
  // Unlike Exec, the parameter types go with the statement, since nothing was prepared for it.
  if (!PQsendQueryParams(conn_, sql.c_str(), params.Count(), params.Types().data(), values.data(),
                         lengths.data(), formats.data(), kBinary)) {
    Fail(nullptr, kind, action);
  }
  return Single(kind, action);
}

void PgConnection::Command(const std::string& sql, Kind kind, const std::string& action) {
  if (!conn_) Reconnect(kind);
  if (!PQsendQuery(conn_, sql.c_str())) Fail(nullptr, kind, action);
  // Every result is read and discarded; only failures are reported.
  Collect(kind, action);
}

PgResult PgConnection::Single(Kind kind, const std::string& action) {
  std::vector<PgResult> results = Collect(kind, action);
  // A single statement must give exactly one result; any other count, such as 0 or 2, is reported
  // as a failure of this kind.
  if (results.size() != 1) {
    throw RegisterError(kind, "Cannot " + action + " in " + Name() + ": " +
                                  std::to_string(results.size()) + " results instead of one");
  }
  return std::move(results.front());
}

// Reads every result of what was sent, waiting at most the statement limit and the grace: a
// server behind a broken network sends no reset, and the till must not hang on it.
std::vector<PgResult> PgConnection::Collect(Kind kind, const std::string& action) {
  const auto deadline =
      Clock::now() + std::chrono::milliseconds(options_.StatementTimeoutMs + kClientGraceMs);
  std::vector<PgResult> results;
  pg_result* failed = nullptr;
  for (;;) {
    while (PQisBusy(conn_)) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      pollfd fd{PQsocket(conn_), POLLIN, 0};
      const int ready = left.count() > 0 ? ::poll(&fd, 1, static_cast<int>(left.count())) : 0;
      // A poll interrupted by a signal is retried with whatever time is then left.
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) {
        PQclear(failed);
        // Marking the time-out lets TimedOut tell this loss from a closed connection. Dropping the
        // connection leaves no half-read exchange behind.
        timedOut_ = true;
        Drop();
        throw RegisterError(
            kind, "Cannot " + action + " in " + Name() + ": the server did not answer in time",
            true);
      }
      if (!PQconsumeInput(conn_)) {
        // A failed read means the connection failed; the kept failure is freed first because Fail
        // throws.
        PQclear(failed);
        Fail(nullptr, kind, action);
      }
    }
    pg_result* result = PQgetResult(conn_);
    // A null result means everything sent has been answered.
    if (result == nullptr) break;
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
      results.emplace_back(result);
    } else if (failed == nullptr) {
      failed = result;  // the first failure is the cause; read on to the end
    } else {
      PQclear(result);
    }
  }
  if (failed != nullptr) Fail(failed, kind, action);
  // A connection that broke although every result looked fine still fails here, and Fail marks it
  // lost.
  if (PQstatus(conn_) == CONNECTION_BAD) Fail(nullptr, kind, action);
  return results;
}

void PgConnection::Fail(pg_result* result, Kind kind, const std::string& action) {
  // With no result, as after a send or read error, there is no SQLSTATE, and the message falls
  // back to the connection's own.
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  const std::string sqlState = state ? state : "";
  std::string message =
      Trimmed(result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr);
  if (message.empty() && conn_) message = Trimmed(PQerrorMessage(conn_));
  PQclear(result);
  // A broken connection is dropped so that the next call reconnects. The error counts as lost for
  // a broken connection or for a transient state, such as any state of class 08.
  const bool broken = conn_ == nullptr || PQstatus(conn_) == CONNECTION_BAD;
  if (broken) Drop();
  const bool lost = broken || IsTransient(sqlState);
  // The only unique index besides the row id is the one on a receipt's unfinished attempts.
  const Kind actual = sqlState == "23505" && kind == Kind::Write ? Kind::ActiveAttempt : kind;
  const std::string text = kind == Kind::Open ? "Cannot open " + Name() + " (" + action + "): "
                                              : "Cannot " + action + " in " + Name() + ": ";
  throw RegisterError(actual, text + message, lost);
}

void PgConnection::RollbackQuietly() noexcept {
  // With no connection nothing is sent, because Command would otherwise open a new connection just
  // to roll back.
  if (!conn_) return;
  try {
    Command("ROLLBACK", Kind::Write, "roll back");
  } catch (const RegisterError&) {
    // The server drops the transaction with the connection anyway.
  }
}

void PgConnection::Drop() noexcept {
  // PQfinish takes null, so Drop may run more than once.
  PQfinish(conn_);
  conn_ = nullptr;
}

PgTransaction::PgTransaction(PgConnection& conn, Kind kind) : conn_(conn), kind_(kind) {
  conn_.Command("BEGIN", kind_, "start a transaction");
  // Set only after BEGIN succeeded, so a failed BEGIN sends no ROLLBACK.
  open_ = true;
}

PgTransaction::~PgTransaction() {
  if (open_) conn_.RollbackQuietly();
}

void PgTransaction::Commit() {
  // Cleared before sending, so the destructor never follows a failed COMMIT with a ROLLBACK.
  open_ = false;
  conn_.Command("COMMIT", kind_, "commit");
}

}  // namespace refreg
