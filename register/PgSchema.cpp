#include "register/PgSchema.h"

#include <string>

#include "register/LocalTimeText.h"

namespace refreg {

namespace {

using Kind = RegisterError::Kind;

// Version 1: the attempts. Texts from the devices and the operator's machine are cp1251 bytes,
// kept as bytea so that no layer reads them as the server's encoding; what a refund takes of the
// receipt's articles is ASCII ("1:2.000;3:1.000"). The partial UNIQUE index
// lets the server itself refuse a second unfinished attempt of one receipt, from whichever desk;
// the trigger keeps an ended attempt ended, so a closed refund can never look unfinished (or
// unrefunded) again. The view is the head office's: the closed refunds per day (of their end),
// printer and reason, with their amounts in euro cents.
constexpr const char* kVersion1 = R"sql(
CREATE TABLE schema_version (
  version    integer PRIMARY KEY,
  applied_at text NOT NULL
);

CREATE TABLE refund_attempt (
  id                   bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  started_at           text NOT NULL CHECK (length(started_at) = 19),
  ended_at             text NOT NULL DEFAULT '',
  printer_fmin         bytea NOT NULL,
  printer_serial       bytea NOT NULL,
  receipt_fmin         bytea NOT NULL,
  receipt_no           integer NOT NULL CHECK (receipt_no > 0),
  unique_sale_no       bytea NOT NULL,
  receipt_date         bytea NOT NULL,
  reason               text NOT NULL CHECK (reason IN ('O', 'R', 'T')),
  credit_note_no       bigint NOT NULL DEFAULT 0 CHECK (credit_note_no >= 0),
  articles_total_cents bigint NOT NULL,
  paid_back_cents      bigint NOT NULL,
  articles             text NOT NULL DEFAULT '' CHECK (articles ~ '^[0-9.:;]*$'),
  open_all_receipt     integer NOT NULL,
  open_fisc_receipt    integer NOT NULL,
  close_all_receipt    integer NOT NULL,
  close_fisc_receipt   integer NOT NULL,
  payments_sent        integer NOT NULL CHECK (payments_sent >= 0),
  payments_complete    boolean NOT NULL,
  client_block         bytea NOT NULL,
  os_user              bytea NOT NULL,
  program_version      bytea NOT NULL,
  host                 bytea NOT NULL,
  is_repeat            boolean NOT NULL,
  state                text NOT NULL CHECK (state IN ('started', 'opened', 'paid', 'closed',
                                                      'cancelled', 'failed', 'in doubt')),
  note                 bytea NOT NULL,
  CHECK ((state IN ('closed', 'cancelled', 'failed')) = (length(ended_at) = 19))
);

CREATE UNIQUE INDEX refund_attempt_one_unfinished ON refund_attempt (receipt_fmin, receipt_no)
  WHERE state IN ('started', 'opened', 'paid', 'in doubt');
CREATE INDEX refund_attempt_unfinished_by_printer ON refund_attempt (printer_fmin, id)
  WHERE state IN ('started', 'opened', 'paid', 'in doubt');
CREATE INDEX refund_attempt_by_receipt ON refund_attempt (receipt_no, receipt_fmin, state, id);

CREATE FUNCTION refund_attempt_keep_end() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF OLD.state IN ('closed', 'cancelled', 'failed') AND NEW.state IS DISTINCT FROM OLD.state THEN
    RAISE EXCEPTION 'an ended refund attempt keeps its state';
  END IF;
  RETURN NEW;
END
$$;

CREATE TRIGGER refund_attempt_end_is_final BEFORE UPDATE OF state ON refund_attempt
  FOR EACH ROW EXECUTE FUNCTION refund_attempt_keep_end();

CREATE VIEW refund_day_summary AS
  SELECT substr(ended_at, 1, 10)                  AS day,
         convert_from(printer_fmin, 'WIN1251')    AS printer_fmin,
         reason,
         count(*)                                 AS refunds,
         sum(articles_total_cents)::bigint        AS articles_total_cents,
         sum(paid_back_cents)::bigint             AS paid_back_cents
    FROM refund_attempt
   WHERE state = 'closed'
   GROUP BY 1, 2, 3;
)sql";

// Version 2: the refund requests of the service, under the caller's key. The UNIQUE key lets the
// server decide between two callers with one key, from whichever desk; the answer is kept as the
// caller got it (UTF-8 JSON, as bytea), with the attempt it led to.
constexpr const char* kVersion2 = R"sql(
CREATE TABLE refund_request (
  id          bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  request_id  bytea NOT NULL UNIQUE CHECK (length(request_id) BETWEEN 1 AND 200),
  body_sha256 text NOT NULL CHECK (length(body_sha256) = 64),
  receipt_no  integer NOT NULL,
  state       text NOT NULL CHECK (state IN ('running', 'done', 'retry')),
  status      integer NOT NULL DEFAULT 0,
  response    bytea NOT NULL,
  attempt_id  bigint REFERENCES refund_attempt (id),
  host        bytea NOT NULL,
  created_at  text NOT NULL CHECK (length(created_at) = 19),
  updated_at  text NOT NULL CHECK (length(updated_at) = 19)
);
)sql";

// Version 3: the register's own id and the desk of each attempt. The id is made here, once, for
// a new register and for one made by an earlier program alike (128 bits drawn from two random
// UUIDs' 244); the one-row table and its trigger keep it from ever changing, so that a desk can
// tell its own register from a new one or another. Attempts recorded before desks had an
// identity keep an empty desk.
constexpr const char* kVersion3 = R"sql(
CREATE TABLE register_identity (
  only_row    integer PRIMARY KEY CHECK (only_row = 1),
  register_id text NOT NULL CHECK (register_id ~ '^[0-9a-f]{32}$')
);
INSERT INTO register_identity (only_row, register_id)
  VALUES (1, substr(encode(sha256(convert_to(gen_random_uuid()::text || gen_random_uuid()::text,
                                              'UTF8')), 'hex'), 1, 32));

CREATE FUNCTION register_identity_keep() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  RAISE EXCEPTION 'the register keeps its id';
END
$$;

CREATE TRIGGER register_identity_is_kept BEFORE UPDATE OR DELETE OR TRUNCATE
  ON register_identity FOR EACH STATEMENT EXECUTE FUNCTION register_identity_keep();

ALTER TABLE refund_attempt ADD COLUMN desk_id bytea NOT NULL DEFAULT ''::bytea;
ALTER TABLE refund_attempt ADD COLUMN request_id bytea NOT NULL DEFAULT ''::bytea;
)sql";

// Version 4: what each refund pays out per currency, so that dollars handed back are recorded
// as dollars, and whether it took a part of the receipt (-1: not known, recorded before).
constexpr const char* kVersion4 = R"sql(
ALTER TABLE refund_attempt ADD COLUMN payout bytea NOT NULL DEFAULT ''::bytea;
ALTER TABLE refund_attempt ADD COLUMN part integer NOT NULL DEFAULT -1 CHECK (part IN (-1, 0, 1));
)sql";

constexpr Migration kMigrations[] = {
    {1, kVersion1},
    {2, kVersion2},
    {3, kVersion3},
    {4, kVersion4},
};

// Any number, the same in every program that migrates the register.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(5318008160101)";

constexpr int64_t kForeign = -1;

// The register version of the database: 0 for none yet, kForeign for a refund_attempt table
// that this program did not make. Only reads.
int64_t StoredVersion(PgConnection& conn) {
  PgResult tables = conn.Query(
      "SELECT to_regclass('schema_version') IS NOT NULL, to_regclass('refund_attempt') IS NOT NULL",
      PgParams(), Kind::Open, "read its schema");
  const bool hasVersion = tables.Bool(0, 0), hasAttempts = tables.Bool(0, 1);
  if (!hasVersion) return hasAttempts ? kForeign : 0;
  PgResult version = conn.Query("SELECT coalesce(max(version), 0)::int8 FROM schema_version",
                                PgParams(), Kind::Open, "read its version");
  return version.Int8(0, 0) > 0 ? version.Int8(0, 0) : kForeign;
}

void RefuseUnknown(const PgConnection& conn, int64_t version, int64_t known) {
  if (version == kForeign) {
    throw RegisterError(Kind::Open, "Cannot open " + conn.Name() +
                                        ": the database holds a refund_attempt table of another "
                                        "program or a schema_version without versions");
  }
  if (version > known) {
    throw RegisterError(Kind::Open, "Cannot open " + conn.Name() + ": its version " +
                                        std::to_string(version) + " is newer than this program's " +
                                        std::to_string(known));
  }
}

void Apply(PgConnection& conn, const Migration& step, int64_t from) {
  if (step.Version != from + 1) {
    throw RegisterError(Kind::Open, "Cannot open " + conn.Name() + ": schema version " +
                                        std::to_string(step.Version) + " does not follow " +
                                        std::to_string(from));
  }
  const std::string action = "apply schema version " + std::to_string(step.Version);
  conn.Command(step.Sql, Kind::Open, action);
  PgParams record;
  record.Int4(step.Version);
  record.Text(NowLocalTimeText());
  conn.Query("INSERT INTO schema_version (version, applied_at) VALUES ($1, $2)", record, Kind::Open,
             action);
}

}  // namespace

std::span<const Migration> PgRegisterMigrations() {
  return kMigrations;
}

void MigratePgRegister(PgConnection& conn, std::span<const Migration> migrations) {
  const auto known = static_cast<int64_t>(migrations.size());
  const int64_t first = StoredVersion(conn);
  RefuseUnknown(conn, first, known);
  if (first == known) return;
  for (;;) {
    PgTransaction transaction(conn, Kind::Open);
    conn.Command(kMigrationLock, Kind::Open, "wait for another program's schema change");
    const int64_t version = StoredVersion(conn);
    RefuseUnknown(conn, version, known);
    if (version == known) return;
    Apply(conn, migrations[static_cast<size_t>(version)], version);
    transaction.Commit();
  }
}

}  // namespace refreg
