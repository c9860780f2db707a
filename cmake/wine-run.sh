#!/bin/sh
# Runs a Windows program under Wine without a display and without Wine's own noise: the emulator
# of the Windows build (CMAKE_CROSSCOMPILING_EMULATOR).
#   wine-run.sh PROGRAM.exe [ARGS...]
# The Wine prefix is $WINEPREFIX when set, else "wine-prefix" in the build folder that holds the
# program (the folder with CMakeCache.txt), made on first use under a lock, so that tests started
# side by side do not make it twice.
set -eu
export WINEDLLOVERRIDES="mscoree,mshtml="  # else wineboot waits for Mono and Gecko installers
export WINEDEBUG="${WINEDEBUG:--all}"
if [ -z "${WINEPREFIX:-}" ]; then
  dir=$(dirname "$(readlink -f "$1")")
  while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
  if [ "$dir" = / ]; then dir="${XDG_CACHE_HOME:-$HOME/.cache}/storno"; fi
  WINEPREFIX="$dir/wine-prefix"
fi
export WINEPREFIX
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  flock "$WINEPREFIX.lock" sh -c '[ -f "$WINEPREFIX/system.reg" ] || { wineboot -i >/dev/null 2>&1 && wineserver -w; }'
fi
exec wine "$@"
