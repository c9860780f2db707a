#!/bin/sh
# storno.exe on a real line under Wine, a refund interrupted: the printer runs the payment of a
# refund of receipt 17 but its answer is lost (nor does it answer more until the port is opened
# again). The refund ends in doubt; the same refund again leaves exactly one closed refund receipt
# on the paper roll, and the register holds it closed.
#   storno_lost_answer_test.sh STORNO.EXE WINE-RUN STORNO-DEVSIM JOURNAL
set -eu
exe=$1
wine_run=$2
devsim=$3
journal=$4

work=$(mktemp -d "${TMPDIR:-/tmp}/storno-wine-lost.XXXXXX")
. "$(dirname "$0")/wine_com9.sh"

storno() {
  echo "run: storno.exe --port COM9 $*"
  status=0
  in_time "$wine_run" "$work/win/storno.exe" --port COM9 "$@" >"$work/run.out" 2>&1 || status=$?
  tr -d '\r' <"$work/run.out" >"$work/run.txt"
}

mkdir -p "$work/win"
cp "$exe" "$work/win/storno.exe"
start_devsim lost --journal "$journal" --lose-answer 35
map_com9

storno refund 17 --reason R --yes
[ "$status" -eq 1 ] || fail "the refund whose payment's answer was lost ended with $status, not 1"

storno refund 17 --reason R --yes
[ "$status" -eq 0 ] || fail "the same refund again ended with $status, not 0"
stop_devsim

# The paper roll: every receipt the printer printed, one block each.
closed=$(awk '/^----- printed -----$/ { r = "" } { r = r $0 "\n" }
              /^-------------------$/ && r ~ /FISCAL RECEIPT/ && r ~ /No 17\n/ { n++ }
              END { print n + 0 }' "$work/lost.out")
[ "$closed" -eq 1 ] || { cat "$work/lost.out" >&2; fail "$closed refund receipts of 17 closed, not 1"; }

storno history 17
[ "$status" -eq 0 ] || fail "history 17 ended with $status"
# One row, closed ("приключено"), and nothing else in the register.
rows=$(grep -c '^[0-9-]* [0-9:]* *17 ' "$work/run.txt" || true)
[ "$rows" -eq 1 ] || fail "the register holds $rows refunds of 17, not 1"
grep -q ' 17 .* приключено ' "$work/run.txt" || fail "the register's refund of 17 is not closed"
echo "one refund of 17 closed after the lost answer"
