#!/usr/bin/env bash
# Shared by the Xvfb scripts: starts a private X server and stops it on exit.
#   xvfb_start            sets DISPLAY to a free display with a 1280x800 screen
#   xvfb_shot FILE        a screenshot of the whole screen (ImageMagick's import)
#   xvfb_focus TITLE      gives the keyboard to the window of that exact title (there is no
#                         window manager, so nothing else does)
xvfb_start() {
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X${n}-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do
      xdpyinfo >/dev/null 2>&1 && return 0
      xdotool getmouselocation >/dev/null 2>&1 && return 0
      sleep 0.1
    done
    kill "$XVFB_PID" 2>/dev/null
  done
  echo "xvfb: no display could be started" >&2
  return 1
}

xvfb_stop() { [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null; wait 2>/dev/null || true; }

xvfb_shot() {
  if command -v import >/dev/null; then
    import -window root "$1"
  else
    echo "xvfb: ImageMagick's import is missing, no screenshot $1" >&2
  fi
}

# Waits until a window of exactly this title is visible; prints its id.
xvfb_wait_window() {
  local id
  for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  echo "xvfb: no window \"$1\"" >&2
  return 1
}

xvfb_focus() {
  local id
  id=$(xvfb_wait_window "$1") || return 1
  xdotool windowfocus --sync "$id"
  sleep 0.2
}
