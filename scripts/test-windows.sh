#!/usr/bin/env bash
# The Windows build's tests: installs what is needed, builds the simulated device for Linux (the
# far end of the COM9 test), cross-compiles the Windows build (scripts/windows.sh) and runs its
# suites under Wine through CTest. Any failure fails the run.
#   STORNO_HOST_DEVSIM=F  an storno-devsim already built for Linux (else build-win-host makes one)
#   SKIP_SETUP=1          skips the package installation
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs="${JOBS:-$(nproc)}"

if [ "${SKIP_SETUP:-}" != 1 ]; then
  bash scripts/windows.sh --packages-only
fi

devsim="${STORNO_HOST_DEVSIM:-}"
if [ -z "$devsim" ]; then
  echo "== windows: the simulated device for Linux"
  cmake -S . -B build-win-host -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTORNO_WITH_QT=OFF \
    >/dev/null
  cmake --build build-win-host -j"$jobs" --target storno-devsim
  devsim="$root/build-win-host/devsim/storno-devsim"
fi
[ -x "$devsim" ] || { echo "test-windows: no storno-devsim at $devsim" >&2; exit 1; }

echo "== windows: cross-compile"
SKIP_SETUP=1 STORNO_HOST_DEVSIM="$devsim" JOBS="$jobs" bash scripts/windows.sh

echo "== windows: test under Wine"
ctest --test-dir build-win --output-on-failure --no-tests=error -j"$jobs"
echo "== windows: all tests passed"
