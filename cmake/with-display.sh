#!/bin/sh
# Runs a command with an X display for Wine's windows: the one the Windows test run shares
# ($STORNO_TEST_DISPLAY, set by scripts/test-windows.sh), else a private Xvfb of its own.
# Wine's desktop process binds to the display of the program that starts it and lives as long as
# the wineserver: a server kept for a whole run needs one display that outlives every test.
#   with-display.sh COMMAND [ARGS...]
set -eu
if [ -n "${STORNO_TEST_DISPLAY:-}" ]; then
  DISPLAY="$STORNO_TEST_DISPLAY" exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1280x800x24" "$@"
