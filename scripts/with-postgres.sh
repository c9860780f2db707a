#!/usr/bin/env bash
# Runs a command beside a throwaway PostgreSQL cluster of its own:
#   scripts/with-postgres.sh CMD [ARGS...]
# The cluster lives in a new temporary folder (initdb as the postgres user when run as root),
# listens on a Unix socket in that folder and on 127.0.0.1 at a free port, and holds a role and a
# database with a password. CMD sees the database as STORNO_TEST_PG_URL
# (postgresql://storno:PASSWORD@127.0.0.1:PORT/storno_test). The cluster is stopped and its
# folder removed at the end, whatever happens; the script returns CMD's status.
set -euo pipefail

if [ "$#" -eq 0 ]; then
  echo "usage: $0 CMD [ARGS...]" >&2
  exit 2
fi

bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  echo "with-postgres: no PostgreSQL server under /usr/lib/postgresql (scripts/setup.sh installs it)" >&2
  exit 1
fi

# As root the cluster belongs to the postgres user (the server refuses to run as root).
as_owner=()
if [ "$(id -u)" -eq 0 ]; then
  as_owner=(runuser -u postgres --)
fi

dir="$(mktemp -d "${TMPDIR:-/tmp}/storno-pg-XXXXXX")"
chmod 700 "$dir"
[ "${#as_owner[@]}" -eq 0 ] || chown postgres: "$dir"
data="$dir/data"

cleanup() {
  if [ -f "$data/postmaster.pid" ]; then
    "${as_owner[@]}" "$bin/pg_ctl" -D "$data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

password="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
"${as_owner[@]}" "$bin/initdb" -D "$data" -U postgres -E UTF8 --locale=C --auth-local=trust \
  --auth-host=scram-sha-256 >"$dir/initdb.log" 2>&1 || {
  cat "$dir/initdb.log" >&2
  exit 1
}

# A free port: try a few at random; a taken one makes the start fail at once.
port=""
for _ in $(seq 1 20); do
  candidate=$((20000 + RANDOM % 40000))
  if "${as_owner[@]}" "$bin/pg_ctl" -D "$data" -l "$dir/server.log" -w -t 30 \
    -o "-c listen_addresses=127.0.0.1 -c port=$candidate -c unix_socket_directories=$dir" \
    start >/dev/null 2>&1; then
    port="$candidate"
    break
  fi
done
if [ -z "$port" ]; then
  echo "with-postgres: the server did not start" >&2
  cat "$dir/server.log" >&2 || true
  exit 1
fi

"${as_owner[@]}" "$bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir" -p "$port" -U postgres -d postgres \
  -c "CREATE ROLE storno LOGIN PASSWORD '$password'" \
  -c "CREATE DATABASE storno_test OWNER storno" >/dev/null

export STORNO_TEST_PG_URL="postgresql://storno:$password@127.0.0.1:$port/storno_test"
status=0
"$@" || status=$?
exit "$status"
