#!/bin/sh
# The Win32 back end under Wine against a real line: the simulated device of the Linux build
# serves a pseudo-terminal, which a throwaway Wine prefix maps as COM9 (HKLM\Software\Wine\Ports,
# then a wineserver restart makes its device link), and the Windows test program talks to it.
#   wine_com_port_test.sh TEST.exe WINE-RUN STORNO-DEVSIM
set -eu
probe=$1
wine_run=$2
devsim=$3

work=$(mktemp -d "${TMPDIR:-/tmp}/storno-wine-com.XXXXXX")
export WINEPREFIX="$work/prefix"
sim=""
cleanup() {
  [ -z "$sim" ] || kill "$sim" 2>/dev/null || true
  [ ! -d "$WINEPREFIX" ] || wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

mkdir -p "$work/ports"
"$devsim" --port COM9 --ports-dir "$work/ports" >"$work/devsim.out" 2>&1 &
sim=$!
pty=""
for _ in $(seq 100); do
  pty=$(sed -n 's/^storno-devsim: COM9 -> \(\/dev\/[^ ]*\) .*/\1/p' "$work/devsim.out")
  [ -z "$pty" ] || break
  sleep 0.1
done
if [ -z "$pty" ]; then
  echo "the simulated device did not start:" >&2
  cat "$work/devsim.out" >&2
  exit 1
fi

"$wine_run" reg add 'HKLM\Software\Wine\Ports' /v COM9 /t REG_SZ /d "$pty" /f >/dev/null
# The mapping takes effect when the wineserver starts again.
wineserver -k || true
wineserver -w || true
"$wine_run" "$probe"
