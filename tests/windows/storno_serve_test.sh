#!/bin/bash
# storno.exe serve under Wine against the demo device: /v1/health answers, the same refund
# request sent twice is printed once and answered the same both times, and Ctrl+C (Wine turns
# SIGINT into the console's Ctrl+C event) stops the service as SIGTERM does on Linux: exit 0,
# "Refund service stopped" in the log. Talks HTTP through bash's /dev/tcp: nothing to install.
#   storno_serve_test.sh STORNO.EXE WINE-RUN WINE-PREFIX WORK-FOLDER
set -eu
exe=$1
wine_run=$2
export WINEPREFIX="$3"
work=$4
port=$((20000 + $$ % 20000))

rm -rf "$work"
mkdir -p "$work"
cp "$exe" "$work/storno.exe"
serving=""
cleanup() {
  [ -z "$serving" ] || kill "$serving" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  sed 's/^/  | /' "$work/serve.out" >&2 || true
  exit 1
}

# METHOD PATH [BODY]: the whole answer, CRs left out.
http() {
  exec 3<>"/dev/tcp/127.0.0.1/$port" || return 1
  if [ $# -ge 3 ]; then
    printf '%s %s HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: %s\r\nConnection: close\r\n\r\n%s' \
      "$1" "$2" "${#3}" "$3" >&3
  else
    printf '%s %s HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' "$1" "$2" >&3
  fi
  timeout 120 cat <&3 | tr -d '\r'
  exec 3<&-
}

echo "run: storno.exe --demo serve --listen 127.0.0.1:$port"
(cd "$work" && exec timeout -k 10 300 "$wine_run" ./storno.exe --demo serve \
   --listen "127.0.0.1:$port") >"$work/serve.out" 2>&1 &
serving=$!
for _ in $(seq 1 600); do
  grep -q 'listening on' "$work/serve.out" 2>/dev/null && break
  kill -0 "$serving" 2>/dev/null || fail "the service ended before it listened"
  sleep 0.1
done
grep -q 'listening on' "$work/serve.out" || fail "the service did not listen within a minute"

health=$(http GET /v1/health) || fail "no connection to the service"
echo "$health" | head -n1 | grep -q '^HTTP/1.1 200 ' || fail "health: $health"
echo "$health" | grep -q '"printerState":"ready"' || fail "health names no ready printer: $health"

body='{"receipt": 1001, "reason": "R", "requestId": "wine-1"}'
first=$(http POST /v1/refunds "$body")
echo "$first" | head -n1 | grep -q '^HTTP/1.1 201 ' || fail "refund: $first"
again=$(http POST /v1/refunds "$body")
[ "$(echo "$again" | tail -n1)" = "$(echo "$first" | tail -n1)" ] ||
  fail "the same request answered otherwise: $again"
rows=$(http GET '/v1/refunds?receipt=1001')
[ "$(echo "$rows" | tail -n1 | grep -o '"state":"closed"' | wc -l)" -eq 1 ] ||
  fail "not exactly one closed refund of 1001: $rows"

# Ctrl+C: the storno.exe process itself (not the script around it) gets SIGINT.
pid=$(pgrep -f "^./storno.exe --demo serve --listen 127.0.0.1:$port" | head -n1)
[ -n "$pid" ] || fail "no storno.exe process to stop"
kill -INT "$pid"
status=0
wait "$serving" || status=$?
serving=""
[ "$status" -eq 0 ] || fail "the service ended with $status after Ctrl+C"
grep -q 'Refund service stopped' "$work/Log/storno_Log.txt" || fail "the log does not say it stopped"
echo "storno.exe serve: health, one refund for a request sent twice, Ctrl+C stops it"
