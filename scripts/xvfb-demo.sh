#!/usr/bin/env bash
# A real run of the window under Xvfb, by keyboard alone: `storno --demo`, receipt 1004 searched
# with Enter (its preview in leva), receipt 1001 typed over it, Alt+С, "В" for the reason
# "Връщане", the success box, 1001 searched again (the preview says nothing of it is left), 1004
# refunded in two parts, F9 for the history list (today's refunds with the day's total), then the
# close. Screenshots go to
# docs/screenshots/: the main window with the preview of 1004, the reason dialog, what the refund
# ended with, the receipt with nothing left, the history with the day's total, the wait window
# (from a search on a silent line) and the main window with the preview of 1004 at scale 1.5.
#   scripts/xvfb-demo.sh [path/to/storno]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
storno="${1:-$root/build/app/storno}"
shots="$root/docs/screenshots"
source "$root/scripts/xvfb-common.sh"
[ -x "$storno" ] || { echo "xvfb-demo: no executable $storno" >&2; exit 1; }

work="$(mktemp -d)"
trap 'status=$?; kill ${app_pid:-} ${pty_pid:-} 2>/dev/null || true; [ $status = 0 ] || cat "$work/demo.out" >&2; xvfb_stop; rm -rf "$work"' EXIT
cp "$storno" "$work/storno"   # alone in its directory: settings and log stay there
mkdir -p "$shots"
xvfb_start

key() { xdotool key --delay 80 "$@"; sleep 0.3; }

# The refund ends in an information box (success) or an error box.
wait_result() {
  for _ in $(seq 600); do
    xdotool search --onlyvisible --name '^(Информация|Грешка)$' >/dev/null 2>&1 && break
    sleep 0.1
  done
  sleep 0.3
}

# Alt+С for the refund of what the preview has ticked, "В" for "Връщане", Enter on the result.
refund_return() {
  key alt+Cyrillic_es
  xvfb_focus "Потвърждение"
  key Cyrillic_ve
  wait_result
  key Return
  xvfb_focus "Сторниране"
}

# --- the demo: preview, refund, the receipt again, the history, close ---
(cd "$work" && exec ./storno --demo) >"$work/demo.out" 2>&1 &
app_pid=$!
xvfb_focus "Сторниране"
xdotool type --delay 60 "1004"
key Return
sleep 1.5
xvfb_shot "$shots/main-window.png"
xdotool type --delay 60 "1001"           # the number is selected: typing replaces it
key Return
sleep 1.5
key alt+Cyrillic_es
xvfb_wait_window "Потвърждение" >/dev/null
xvfb_focus "Потвърждение"
xvfb_shot "$shots/reason-dialog.png"
key Cyrillic_ve                           # "В": "Връщане"
wait_result
xvfb_shot "$shots/refund-result.png"
key Return
xvfb_focus "Сторниране"
xdotool type --delay 60 "1001"
key Return
sleep 1.5
xvfb_shot "$shots/nothing-left.png"
# Receipt 1004 in two parts for the history: first the banitsi alone (Alt+А to the articles,
# Down, Space unticks the ayran), then what is left.
xdotool type --delay 60 "1004"
key Return
sleep 1.5
key alt+Cyrillic_a
key Down
key space
sleep 0.5
refund_return
xdotool type --delay 60 "1004"
key Return
sleep 1.5
refund_return
key F9
xvfb_focus "История на сторнирането"   # opens on today, with the day's total
sleep 0.3
xvfb_shot "$shots/history-day.png"
key Escape
xvfb_focus "Сторниране"
key alt+Cyrillic_ze                       # "&Затвори"
xvfb_focus "Потвърждение"
key Return                                # Yes
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app_pid" 2>/dev/null; then echo "xvfb-demo: the window did not close" >&2; exit 1; fi
echo "xvfb-demo: log of the run:"
iconv -f cp1251 -t utf-8 "$work"/Log/*_Log.txt | cut -c1-160

# --- the wait window: a search on a line where nothing answers ---
python3 -c 'import os,pty,sys,time; m,s=pty.openpty(); print(os.ttyname(s), flush=True); time.sleep(120)' \
  >"$work/pty" &
pty_pid=$!
for _ in $(seq 50); do [ -s "$work/pty" ] && break; sleep 0.1; done
mkdir -p "$work/ports" && ln -s "$(head -1 "$work/pty")" "$work/ports/com9"
(cd "$work" && STORNO_PORTS="$work/ports" exec ./storno --port COM9) >>"$work/demo.out" 2>&1 &
app_pid=$!
xvfb_focus "Сторниране"
key ctrl+a                                # the field comes back with the last number
xdotool type --delay 60 "1001"
key Return
sleep 0.4
xvfb_shot "$shots/wait-window.png"
for _ in $(seq 100); do
  xdotool search --onlyvisible --name '^Грешка$' >/dev/null 2>&1 && break
  sleep 0.1
done
key Return
kill "$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true       # its window gone before the next one is looked for

# --- the window at scale 1.5 on the 1280 x 800 screen, with the preview of 1004 ---
(cd "$work" && QT_SCALE_FACTOR=1.5 exec ./storno --demo) >>"$work/demo.out" 2>&1 &
app_pid=$!
xvfb_focus "Сторниране"
key ctrl+a
xdotool type --delay 60 "1004"
key Return
sleep 1.5
xvfb_shot "$shots/scale-150.png"
key alt+Cyrillic_ze                       # "&Затвори"
xvfb_focus "Потвърждение"
key Return                                # Yes
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app_pid" 2>/dev/null; then echo "xvfb-demo: the window at 1.5 did not close" >&2; exit 1; fi

if command -v import >/dev/null; then
  echo "xvfb-demo: screenshots in $shots"
else
  echo "xvfb-demo: no screenshots taken (ImageMagick's import is missing); the run itself passed"
fi
