#!/usr/bin/env bash
# The Windows build's tests: installs what is needed, builds the simulated device and the
# command-line storno for Linux (the far end of the COM9 tests, and the requests storno.exe's are
# compared with), cross-compiles the Windows build (scripts/windows.sh) and runs its suites and
# storno.exe's end-to-end tests under Wine through CTest. Any failure fails the run.
#   STORNO_HOST_DEVSIM=F  an storno-devsim already built for Linux (else the host build makes one)
#   STORNO_HOST_STORNO=F  a storno already built for Linux (else the host build makes one)
#   STORNO_WIN_HOST_BUILD=DIR  that Linux build's folder (default build-win-host)
#   STORNO_WIN_BUILD=DIR  the Windows build's folder (default build-win)
#   SKIP_SETUP=1          skips the package installation
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs="${JOBS:-$(nproc)}"

if [ "${SKIP_SETUP:-}" != 1 ]; then
  bash scripts/windows.sh --packages-only
fi

build="${STORNO_WIN_BUILD:-$root/build-win}"
host="${STORNO_WIN_HOST_BUILD:-$root/build-win-host}"
devsim="${STORNO_HOST_DEVSIM:-}"
storno="${STORNO_HOST_STORNO:-}"
host_targets=()
[ -n "$devsim" ] || host_targets+=(storno-devsim)
[ -n "$storno" ] || host_targets+=(storno)
if [ "${#host_targets[@]}" -gt 0 ]; then
  echo "== windows: ${host_targets[*]} for Linux"
  cmake -S . -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTORNO_WITH_QT=OFF >/dev/null
  cmake --build "$host" -j"$jobs" --target "${host_targets[@]}"
  devsim="${devsim:-$host/devsim/storno-devsim}"
  storno="${storno:-$host/app/storno}"
fi
[ -x "$devsim" ] || { echo "test-windows: no storno-devsim at $devsim" >&2; exit 1; }
[ -x "$storno" ] || { echo "test-windows: no storno at $storno" >&2; exit 1; }

echo "== windows: cross-compile"
SKIP_SETUP=1 STORNO_WIN_BUILD="$build" STORNO_HOST_DEVSIM="$devsim" STORNO_HOST_STORNO="$storno" \
  JOBS="$jobs" bash scripts/windows.sh

echo "== windows: test under Wine"
# One X display for the whole run. Wine's desktop process starts with the first program of the
# server below and stays bound to that program's display: started without one, or on a display
# that ends with its test, it leaves every later window unable to open.
source "$root/scripts/xvfb-common.sh"
xvfb_start
trap xvfb_stop EXIT
export STORNO_TEST_DISPLAY="$DISPLAY"
# One wineserver for the build's prefix through the whole run. A server left to itself ends a few
# seconds after its last program, and a test that starts just then loses its connection to it
# ("wine client error: recvmsg: Connection reset by peer").
WINEPREFIX_OF_BUILD="$build/wine-prefix"
WINEPREFIX="$WINEPREFIX_OF_BUILD" WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all \
  flock "$WINEPREFIX_OF_BUILD.lock" sh -c \
  '[ -f "$WINEPREFIX/system.reg" ] || { wineboot -i >/dev/null 2>&1 && wineserver -w; }'
WINEPREFIX="$WINEPREFIX_OF_BUILD" wineserver -p
# Wine's own services (started with the first program) live as long as the server: started here,
# away from the tests, they hold no test's output open, which CTest would wait for.
WINEPREFIX="$WINEPREFIX_OF_BUILD" WINEDEBUG=-all wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
trap 'WINEPREFIX="$WINEPREFIX_OF_BUILD" wineserver -k 2>/dev/null || true; xvfb_stop' EXIT
ctest --test-dir "$build" --output-on-failure --no-tests=error -j"$jobs"
echo "== windows: all tests passed"
