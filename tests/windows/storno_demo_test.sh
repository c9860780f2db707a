#!/bin/sh
# storno.exe under Wine without a line: --version prints the version resource's 1.6.1.0; --demo
# searches and refunds against the in-memory simulated device; a PostgreSQL register and a service
# listening off the machine are refused with their reasons; and with the installed-layout marker beside it, a demo refund
# writes its log under %ProgramData%\storno of the Wine prefix and leaves nothing beside the
# executable.
#   storno_demo_test.sh STORNO.EXE WINE-RUN WINE-PREFIX WORK-FOLDER
set -eu
exe=$1
wine_run=$2
export WINEPREFIX="$3"
work=$4

rm -rf "$work"
mkdir -p "$work/portable" "$work/installed"
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM

fail() {
  echo "FAIL: $*" >&2
  sed 's/^/  | /' "$work/run.out" >&2
  exit 1
}

# Runs storno.exe of the folder; $status and $work/run.txt (without CRs) receive what it did.
storno() {
  folder=$1
  shift
  echo "run: storno.exe $*"
  status=0
  timeout -k 10 180 "$wine_run" "$work/$folder/storno.exe" "$@" >"$work/run.out" 2>&1 || status=$?
  tr -d '\r' <"$work/run.out" >"$work/run.txt"
}

cp "$exe" "$work/portable/storno.exe"
storno portable --version
[ "$status" -eq 0 ] || fail "--version ended with $status"
head -n1 "$work/run.txt" | grep -qx 'storno.exe 1.6.1.0' || fail "--version does not say 1.6.1.0"

storno portable --demo search 1001
[ "$status" -eq 0 ] || fail "--demo search 1001 ended with $status"
grep -q 'КАСОВ БОН № 1001' "$work/run.txt" || fail "--demo search 1001 does not show the receipt"
grep -q 'REFUND PLAN' "$work/run.txt" || fail "--demo search 1001 does not show the plan"

storno portable --demo refund 1001 --reason R --yes
[ "$status" -eq 0 ] || fail "--demo refund 1001 ended with $status"
grep -q 'No:1001' "$work/run.txt" || fail "--demo refund 1001 does not report the refund"
grep -q '^FISCAL RECEIPT' "$work/run.txt" || fail "the demo printer closed no refund receipt"
[ -d "$work/portable/Log" ] || fail "the portable copy keeps no log beside it"

# What this build cannot do is refused plainly: a PostgreSQL register, and the service.
mkdir -p "$work/server"
cp "$exe" "$work/server/storno.exe"
printf '[REGISTER]\r\nURL=postgresql://storno@db.example/storno\r\n' >"$work/server/storno.ini"
storno server history
[ "$status" -eq 1 ] || fail "history with a PostgreSQL register ended with $status, not 1"
grep -q 'postgresql://storno@db.example/storno' "$work/run.txt" ||
  fail "the refusal does not name the register"
grep -q 'cannot use a PostgreSQL server' "$work/server/Log/storno_Log.txt" ||
  fail "the log does not say why the PostgreSQL register is refused"
# Listening off the machine needs TLS, which this build lacks.
storno portable serve --listen 0.0.0.0:8715 --token-file token --tls-cert c.pem --tls-key k.pem
[ "$status" -eq 64 ] || fail "serve off the machine ended with $status, not 64"
grep -q 'needs TLS, which this build does not have' "$work/run.txt" ||
  fail "serve off the machine does not say why"

# The installed layout: the log machine-wide, nothing written beside the executable.
cp "$exe" "$work/installed/storno.exe"
: >"$work/installed/storno.installed"
log="$WINEPREFIX/drive_c/ProgramData/storno/Log/storno_Log.txt"
before=0
[ ! -f "$log" ] || before=$(wc -c <"$log")
storno installed --demo refund 1001 --reason R --yes
[ "$status" -eq 0 ] || fail "--demo refund 1001 of the installed copy ended with $status"
[ -f "$log" ] || fail "no log at %ProgramData%\\storno\\Log of the Wine prefix"
tail -c +"$((before + 1))" "$log" | grep -q '1001' || fail "the log under %ProgramData% has no refund of 1001"
left=$(ls "$work/installed" | grep -v -e '^storno.exe$' -e '^storno.installed$' || true)
[ -z "$left" ] || fail "the installed copy wrote beside itself: $left"
echo "storno.exe: version, demo search and refund, refusals, installed layout's log under %ProgramData%"
