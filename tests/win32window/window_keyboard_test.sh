#!/bin/sh
# The native window under Wine on an X server of the tests (Xvfb), driven by keyboard alone as an
# operator would, in one of two runs:
#   whole: receipt 1001 of the demo is searched (its number and Enter) and refunded whole;
#   part:  receipt 1006 (two articles, discounts on one and on the subtotal) is searched, and in
#          its article list (Alt with the Latin A for "&Артикули") the first article's quantity
#          is typed down from 2 to 1 and the second is unticked by Space, so that one chocolate
#          alone is refunded with its share of the subtotal's discounts.
# Either is refunded by Alt with the Latin S for "&Сторниране", V for the reason "Връщане" (a
# receipt paid in cash asks nothing else) and Enter on the result; the history list is opened
# (F9) and must show the refund as whole ("цяла") or part ("част") with what it paid back, and
# the window is closed (Alt+Z, Enter on the question). The log must then hold the articles
# refunded, the refund receipt and the close, and the INI the window's placement.
# Screenshots of the preview and of the reason dialog go to the screenshot folder.
#   window_keyboard_test.sh whole|part DEMO.EXE WINE-RUN WINE-PREFIX WORK-FOLDER SCREENSHOT-FOLDER
set -eu
if [ "${1:-}" != --inside ]; then
  exec sh "$(dirname "$0")/../../cmake/with-display.sh" sh "$0" --inside "$@"
fi
shift
mode=$1
exe=$2
wine_run=$3
export WINEPREFIX="$4"
work=$5
shots=$6
# What each run refunds, how the history list names it, what it pays back, and the articles the
# refund takes ("number:quantity"). One chocolate of 1006: 2.50 less 10%, less 5% and 0.30 as its
# share of the 1.00 off the subtotal.
case $mode in
  whole) receipt=1001 part=цяла paid="4.90 EUR" articles="1:2.000;2:1.000" ;;
  part) receipt=1006 part=част paid="1.84 EUR" articles="1:1.000" ;;
  *) echo "unknown run: $mode (whole or part)" >&2; exit 2 ;;
esac

rm -rf "$work"
mkdir -p "$work" "$shots"
cp "$exe" "$work/storno.exe"
log="$work/Log/storno_Log.txt"
rows="$work/history-rows.txt"

STORNO_HISTORY_ROWS="$rows" "$wine_run" "$work/storno.exe" >"$work/run.out" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

fail() {
  echo "FAIL: $*" >&2
  [ ! -f "$log" ] || iconv -f cp1251 -t utf-8 "$log" | sed 's/^/  | /' >&2
  import -window root "$work/failure.png" 2>/dev/null && echo "screen: $work/failure.png" >&2
  exit 1
}

# The id of the window with exactly this title, waited for (at most a minute).
window() {
  for _ in $(seq 1 600); do
    id=$(xdotool search --name "^$1\$" 2>/dev/null | head -n1 || true)
    [ -z "$id" ] || { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

gone() {
  for _ in $(seq 1 600); do
    xdotool search --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}

logged() {
  for _ in $(seq 1 600); do
    [ -f "$log" ] && iconv -f cp1251 -t utf-8 "$log" | tr -d '\r' | grep -q "$1" && return 0
    sleep 0.1
  done
  return 1
}

# Keys to a window: without a window manager the keyboard goes where the focus was put.
keys() {
  id=$1
  shift
  echo "keys: $*"
  xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id" 2>/dev/null || true
  xdotool "$@" || fail "xdotool $* failed"
}

shot() {
  geometry=$(xdotool getwindowgeometry --shell "$main") || fail "no geometry of the main window"
  eval "$geometry"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$shots/$1" ||
    fail "no screenshot $1"
}

main=$(window "Сторниране") || fail "the main window did not open"
logged "started" || fail "the window did not start"
keys "$main" type --delay 30 $receipt
keys "$main" key Return
logged "Closing connection" || fail "the search of $receipt did not end"
sleep 1
if [ "$mode" = part ]; then
  # Every article starts ticked at all that is left; each change is handed to the form, which
  # logs the whole choice.
  keys "$main" key alt+a
  keys "$main" type 1
  keys "$main" key Return
  logged "Articles chosen in the preview: 1:1.000,2:1.000$" ||
    fail "typing 1 and Enter did not lower the first article's quantity"
  keys "$main" key Down space
  logged "Articles chosen in the preview: 1:1.000$" || fail "Space did not untick the second article"
  sleep 0.5
  shot win32-partial-preview.png
else
  shot win32-preview.png
fi

keys "$main" key alt+s
reason=$(window "Потвърждение") || fail "Alt+S opened no reason dialog"
sleep 0.5
[ "$mode" = part ] || shot win32-reason.png
keys "$reason" key v
info=$(window "Информация") || fail "no result after the reason"
logged "Reciept closed" || fail "the refund receipt was not closed"
logged "Articles to refund: $articles$" || fail "the refund did not take the articles $articles"
keys "$info" key Return
gone "Информация" || fail "Enter did not close the result"

# The refund's action may still be ending (the window takes no key until it has): F9 again
# until the list opens.
history=""
for _ in 1 2 3 4 5 6 7 8 9 10; do
  keys "$main" key F9
  history=$(xdotool search --name "^История на сторнирането\$" 2>/dev/null | head -n1 || true)
  [ -z "$history" ] || break
  sleep 1
done
[ -n "$history" ] || fail "F9 opened no history list"
# The row of the receipt: date;receipt;reason;refund receipt;credit note;operator;part;paid;state
row=$(iconv -f cp1251 -t utf-8 "$rows" | grep "^[^;]*;$receipt;" | head -n1 || true)
[ -n "$row" ] || fail "the history list has no refund of $receipt"
echo "history row: $row"
echo "$row" | grep -q "^[^;]*;$receipt;Връщане;[1-9][0-9]*;;[^;]*;$part;$paid;" ||
  fail "the history list does not show the refund of $receipt as $part, for Връщане, $paid"
keys "$history" key Escape
gone "История на сторнирането" || fail "Escape did not close the history list"

keys "$main" key alt+z
question=$(window "Потвърждение") || fail "Alt+Z asked nothing"
keys "$question" key Return
for _ in $(seq 1 300); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "the window did not close"
trap - EXIT
logged "Application closed" || fail "the log has no close"
grep -q '^NormPos=' "$work/storno.ini" || fail "the INI keeps no window placement"
grep -q "^eRecieptNo_Text=$receipt" "$work/storno.ini" || fail "the INI keeps no receipt number"
rm -rf "$work"
echo "native window ($mode refund of $receipt): search, refund, reason, history and close by" \
  "keyboard; screenshots in $shots"
