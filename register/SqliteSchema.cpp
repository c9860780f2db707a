#include "register/SqliteSchema.h"

#include <sqlite3.h>

#include "register/LocalTimeText.h"

namespace refreg {

namespace {

using Kind = RegisterError::Kind;

// Version 1: the attempts. Texts from the devices and the operator's machine are cp1251 bytes,
// kept as BLOBs so that no layer reads them as UTF-8; what a refund takes of the receipt's
// articles is ASCII ("1:2.000;3:1.000"). The partial UNIQUE index lets the database
// itself refuse a second unfinished attempt of one receipt, whoever writes; the trigger keeps an
// ended attempt ended, so a closed refund can never look unfinished (or unrefunded) again.
constexpr const char* kVersion1 = R"sql(
CREATE TABLE schema_version (
  version    INTEGER PRIMARY KEY,
  applied_at TEXT NOT NULL
) STRICT;

CREATE TABLE refund_attempt (
  id                   INTEGER PRIMARY KEY AUTOINCREMENT,
  started_at           TEXT NOT NULL CHECK (length(started_at) = 19),
  ended_at             TEXT NOT NULL DEFAULT '',
  printer_fmin         BLOB NOT NULL,
  printer_serial       BLOB NOT NULL,
  receipt_fmin         BLOB NOT NULL,
  receipt_no           INTEGER NOT NULL CHECK (receipt_no > 0),
  unique_sale_no       BLOB NOT NULL,
  receipt_date         BLOB NOT NULL,
  reason               TEXT NOT NULL CHECK (reason IN ('O', 'R', 'T')),
  credit_note_no       INTEGER NOT NULL DEFAULT 0 CHECK (credit_note_no >= 0),
  articles_total_cents INTEGER NOT NULL,
  paid_back_cents      INTEGER NOT NULL,
  articles             TEXT NOT NULL DEFAULT '' CHECK (articles NOT GLOB '*[^0-9.:;]*'),
  open_all_receipt     INTEGER NOT NULL,
  open_fisc_receipt    INTEGER NOT NULL,
  close_all_receipt    INTEGER NOT NULL,
  close_fisc_receipt   INTEGER NOT NULL,
  payments_sent        INTEGER NOT NULL CHECK (payments_sent >= 0),
  payments_complete    INTEGER NOT NULL CHECK (payments_complete IN (0, 1)),
  client_block         BLOB NOT NULL,
  os_user              BLOB NOT NULL,
  program_version      BLOB NOT NULL,
  host                 BLOB NOT NULL,
  is_repeat            INTEGER NOT NULL CHECK (is_repeat IN (0, 1)),
  state                TEXT NOT NULL CHECK (state IN ('started', 'opened', 'paid', 'closed',
                                                      'cancelled', 'failed', 'in doubt')),
  note                 BLOB NOT NULL,
  CHECK ((state IN ('closed', 'cancelled', 'failed')) = (length(ended_at) = 19))
) STRICT;

CREATE UNIQUE INDEX refund_attempt_one_unfinished ON refund_attempt (receipt_fmin, receipt_no)
  WHERE state IN ('started', 'opened', 'paid', 'in doubt');
CREATE INDEX refund_attempt_unfinished_by_printer ON refund_attempt (printer_fmin, id)
  WHERE state IN ('started', 'opened', 'paid', 'in doubt');
CREATE INDEX refund_attempt_by_receipt ON refund_attempt (receipt_no, receipt_fmin, state, id);

CREATE TRIGGER refund_attempt_end_is_final BEFORE UPDATE OF state ON refund_attempt
  WHEN OLD.state IN ('closed', 'cancelled', 'failed') AND NEW.state IS NOT OLD.state
BEGIN
  SELECT RAISE(ABORT, 'an ended refund attempt keeps its state');
END;
)sql";

// Version 2: the refund requests of the service, under the caller's key. The UNIQUE key lets the
// database decide between two callers with one key; the answer is kept as the caller got it
// (UTF-8 JSON, a BLOB like every text here), with the attempt it led to.
constexpr const char* kVersion2 = R"sql(
CREATE TABLE refund_request (
  id          INTEGER PRIMARY KEY AUTOINCREMENT,
  request_id  BLOB NOT NULL UNIQUE CHECK (length(request_id) BETWEEN 1 AND 200),
  body_sha256 TEXT NOT NULL CHECK (length(body_sha256) = 64),
  receipt_no  INTEGER NOT NULL,
  state       TEXT NOT NULL CHECK (state IN ('running', 'done', 'retry')),
  status      INTEGER NOT NULL DEFAULT 0,
  response    BLOB NOT NULL,
  attempt_id  INTEGER REFERENCES refund_attempt (id),
  host        BLOB NOT NULL,
  created_at  TEXT NOT NULL CHECK (length(created_at) = 19),
  updated_at  TEXT NOT NULL CHECK (length(updated_at) = 19)
) STRICT;
)sql";

// Version 3: the register's own id and the desk of each attempt. The id is made here, once, for
// a new register and for one made by an earlier program alike; the one-row table and its
// triggers keep it from ever changing, so that a desk can tell its own register from a new one
// (a lost or replaced file) or another desk's. Attempts recorded before desks had an identity
// keep an empty desk.
constexpr const char* kVersion3 = R"sql(
CREATE TABLE register_identity (
  only_row    INTEGER PRIMARY KEY CHECK (only_row = 1),
  register_id TEXT NOT NULL CHECK (length(register_id) = 32
                                   AND register_id NOT GLOB '*[^0-9a-f]*')
) STRICT;
INSERT INTO register_identity (only_row, register_id) VALUES (1, lower(hex(randomblob(16))));

CREATE TRIGGER register_identity_is_kept_on_update BEFORE UPDATE ON register_identity
BEGIN
  SELECT RAISE(ABORT, 'the register keeps its id');
END;
CREATE TRIGGER register_identity_is_kept_on_delete BEFORE DELETE ON register_identity
BEGIN
  SELECT RAISE(ABORT, 'the register keeps its id');
END;

ALTER TABLE refund_attempt ADD COLUMN desk_id BLOB NOT NULL DEFAULT x'';
ALTER TABLE refund_attempt ADD COLUMN request_id BLOB NOT NULL DEFAULT x'';
)sql";

// Version 4: what each refund pays out per currency, so that dollars handed back are recorded
// as dollars, and whether it took a part of the receipt (-1: not known, recorded before).
constexpr const char* kVersion4 = R"sql(
ALTER TABLE refund_attempt ADD COLUMN payout BLOB NOT NULL DEFAULT x'';
ALTER TABLE refund_attempt ADD COLUMN part INTEGER NOT NULL DEFAULT -1 CHECK (part IN (-1, 0, 1));
)sql";

constexpr Migration kMigrations[] = {
    {1, kVersion1},
    {2, kVersion2},
    {3, kVersion3},
    {4, kVersion4},
};

constexpr int64_t kForeign = -1;

// The register version of the open file: 0 for an empty database, kForeign for a database that
// is not a register. Only reads.
int64_t StoredVersion(SqliteConnection& conn) {
  // Reading the schema checks the file's header: a file that is not a database fails here.
  Statement objects(conn,
                    "SELECT count(*), coalesce(sum(type = 'table' AND name = 'schema_version'), 0)"
                    " FROM sqlite_schema",
                    Kind::Open, "read its schema");
  StatementUse use(objects);
  use->Step();
  if (use->Int(0) == 0) return 0;
  if (use->Int(1) == 0) return kForeign;
  Statement version(conn, "SELECT max(version) FROM schema_version", Kind::Open,
                    "read its version");
  StatementUse read(version);
  read->Step();
  return read->Int(0) > 0 ? read->Int(0) : kForeign;
}

void RefuseUnknown(const SqliteConnection& conn, int64_t version, int64_t known) {
  if (version == kForeign) {
    throw RegisterError(Kind::Open, "Cannot open " + conn.Name() +
                                        ": the file is a database but not a refund register");
  }
  if (version > known) {
    throw RegisterError(Kind::Open, "Cannot open " + conn.Name() + ": its version " +
                                        std::to_string(version) + " is newer than this program's " +
                                        std::to_string(known));
  }
}

void RefuseReadOnly(const SqliteConnection& conn) {
  // SQLite quietly opens a write-protected file read-only; a register that cannot record a
  // refund must not be found out only at the first refund.
  if (sqlite3_db_readonly(conn.Handle(), "main") == 1) {
    throw RegisterError(Kind::Open, "Cannot open " + conn.Name() + ": the file cannot be written");
  }
}

void SetDurability(SqliteConnection& conn) {
  if (!conn.InMemory()) {
    Statement wal(conn, "PRAGMA journal_mode=WAL", Kind::Open, "switch to write-ahead logging");
    StatementUse use(wal);
    if (!use->Step() || use->Bytes(0) != "wal") {
      throw RegisterError(Kind::Open, "Cannot open " + conn.Name() +
                                          ": write-ahead logging is not available for the file");
    }
  }
  // Every commit reaches the disk before the call returns: the printer acts on it next.
  conn.Exec("PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON", Kind::Open, "set its durability");
}

void Apply(SqliteConnection& conn, const Migration& step, int64_t from) {
  if (step.Version != from + 1) {
    throw RegisterError(Kind::Open, "Cannot open " + conn.Name() + ": schema version " +
                                        std::to_string(step.Version) + " does not follow " +
                                        std::to_string(from));
  }
  const std::string action = "apply schema version " + std::to_string(step.Version);
  conn.Exec(step.Sql, Kind::Open, action);
  Statement record(conn, "INSERT INTO schema_version (version, applied_at) VALUES (?1, ?2)",
                   Kind::Open, action);
  StatementUse use(record);
  use->BindInt(1, step.Version);
  use->BindText(2, NowLocalTimeText());
  use->Step();
}

// Applies the missing steps, one transaction each. The version is read again inside each
// transaction: another program may have opened the same file at the same time. A current file
// takes no write lock at all.
void Migrate(SqliteConnection& conn, std::span<const Migration> migrations) {
  const auto known = static_cast<int64_t>(migrations.size());
  if (StoredVersion(conn) == known) return;
  TransactionStatements statements(conn, Kind::Open);
  for (;;) {
    WriteTransaction transaction(statements);
    const int64_t version = StoredVersion(conn);
    RefuseUnknown(conn, version, known);
    if (version == known) return;
    Apply(conn, migrations[static_cast<size_t>(version)], version);
    transaction.Commit();
  }
}

}  // namespace

std::span<const Migration> RegisterMigrations() {
  return kMigrations;
}

void RefuseDamaged(const std::string& path, const std::string& what) {
  throw RegisterError(Kind::Open, "Cannot open the refund register " + path + ": " + what +
                                      ". A register is made complete before it takes its name, "
                                      "so this file is damaged; it was left as it is. To start a "
                                      "new register deliberately, move the file aside; the "
                                      "program then starts a new register");
}

void BringUpToDate(SqliteConnection& conn, std::span<const Migration> migrations,
                   bool newRegister) {
  const int64_t version = StoredVersion(conn);
  if (version == 0 && !newRegister) {
    RefuseDamaged(conn.Path(), "the file is a database without any table");
  }
  RefuseUnknown(conn, version, static_cast<int64_t>(migrations.size()));
  RefuseReadOnly(conn);
  SetDurability(conn);
  Migrate(conn, migrations);
}

}  // namespace refreg
