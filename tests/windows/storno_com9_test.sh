#!/bin/sh
# storno.exe on a real line under Wine: `ports` lists COM9 (the registry's serial map), and a search
# and a refund of receipt 17 send the simulated device the same printer and journal requests as the
# Linux storno sends the same device. The device logs every request without its sequence number
# (which starts at random), so the two logs compare as they are, each device's requests in order.
#   storno_com9_test.sh STORNO.EXE WINE-RUN STORNO-DEVSIM LINUX-STORNO JOURNAL
set -eu
exe=$1
wine_run=$2
devsim=$3
linux_storno=$4
journal=$5

work=$(mktemp -d "${TMPDIR:-/tmp}/storno-wine-e2e.XXXXXX")
. "$(dirname "$0")/wine_com9.sh"

# Runs a command into $work/run.out; fails the test unless it exits 0.
run() {
  echo "run: $*"
  in_time "$@" >"$work/run.out" 2>&1 || fail "exit status $? of: $*"
  tr -d '\r' <"$work/run.out" >"$work/run.txt"
}

# Each copy alone in a folder of its own: the portable layout keeps its register there.
mkdir -p "$work/win" "$work/linux"
cp "$exe" "$work/win/storno.exe"
cp "$linux_storno" "$work/linux/storno"

start_devsim win --journal "$journal" --log-requests "$work/win.log"
map_com9
run "$wine_run" "$work/win/storno.exe" ports
grep -qx COM9 "$work/run.txt" || fail "ports does not list COM9"
run "$wine_run" "$work/win/storno.exe" --port COM9 search 17
grep -q 'Мляко прясно 3%' "$work/run.txt" || fail "search 17 does not show the receipt"
run "$wine_run" "$work/win/storno.exe" --port COM9 refund 17 --reason R --yes
grep -q 'No:17' "$work/run.txt" || fail "refund 17 does not report the refund"
stop_devsim

start_devsim linux --journal "$journal" --log-requests "$work/linux.log"
run env STORNO_PORTS="$work/ports-linux" "$work/linux/storno" --port COM9 search 17
run env STORNO_PORTS="$work/ports-linux" "$work/linux/storno" --port COM9 refund 17 --reason R --yes
stop_devsim

# Both devices' requests, each device's in the order received.
for os in win linux; do
  sort -s -k1,1 "$work/$os.log" >"$work/$os.sorted"
done
grep -q '^printer 38 ' "$work/linux.sorted" || fail "the Linux run closed no refund receipt"
grep -q '^journal ' "$work/linux.sorted" || fail "the Linux run read no journal"
if ! diff -u "$work/linux.sorted" "$work/win.sorted" >"$work/requests.diff"; then
  echo "FAIL: storno.exe sent other requests than the Linux storno (- Linux, + Windows):" >&2
  cat "$work/requests.diff" >&2
  exit 1
fi
echo "storno.exe and the Linux storno sent the same $(wc -l <"$work/win.sorted") requests"
