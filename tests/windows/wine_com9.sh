# Shared by the tests that run storno.exe against the simulated device of the Linux build on a
# real line: a throwaway Wine prefix maps COM9 to the device's pseudo-terminal (as
# tests/serial/wine_com_port_test.sh does). Sourced; the caller sets `work` (an empty folder of
# its own), `devsim` and `wine_run`; the cleanup is installed here.
#   in_time COMMAND...              runs a command that fails after 180 s rather than hang
#   start_devsim NAME [OPTIONS...]  serves COM9 in $work/ports-NAME; sets sim and pty, and
#                                   $work/NAME.out receives what the device prints
#   stop_devsim                     ends it (it writes its request log before it goes)
#   map_com9                        maps COM9 of the Wine prefix to $pty and restarts wineserver

export WINEPREFIX="$work/prefix"
sim=""
pty=""

stop_devsim() {
  if [ -n "$sim" ]; then
    kill "$sim" 2>/dev/null || true
    wait "$sim" 2>/dev/null || true
    sim=""
  fi
}

wine_com9_cleanup() {
  stop_devsim
  [ ! -d "$WINEPREFIX" ] || wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap wine_com9_cleanup EXIT
trap 'exit 1' INT TERM

in_time() {
  timeout -k 10 180 "$@"
}

start_devsim() {
  name=$1
  shift
  mkdir -p "$work/ports-$name"
  "$devsim" --port COM9 --ports-dir "$work/ports-$name" "$@" >"$work/$name.out" 2>&1 &
  sim=$!
  pty=""
  for _ in $(seq 100); do
    pty=$(sed -n 's/^storno-devsim: COM9 -> \(\/dev\/[^ ]*\) .*/\1/p' "$work/$name.out")
    [ -z "$pty" ] || return 0
    sleep 0.1
  done
  echo "the simulated device did not start:" >&2
  cat "$work/$name.out" >&2
  exit 1
}

map_com9() {
  in_time "$wine_run" reg add 'HKLM\Software\Wine\Ports' /v COM9 /t REG_SZ /d "$pty" /f \
    >/dev/null || { echo "FAIL: COM9 not mapped in the Wine prefix" >&2; exit 1; }
  # The mapping takes effect when the wineserver starts again.
  wineserver -k >/dev/null 2>&1 || true
  in_time wineserver -w >/dev/null 2>&1 || true
}

# Fails the test with a message and the output of the last run.
fail() {
  echo "FAIL: $*" >&2
  [ ! -f "$work/run.out" ] || sed 's/^/  | /' "$work/run.out" >&2
  exit 1
}
