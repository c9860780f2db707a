#!/usr/bin/env bash
# Builds the program and runs it against the built-in simulated fiscal device: the window when a
# display is present, otherwise a demo refund on the command line that ends with the simulated
# printer's paper roll. Extra arguments replace the demo refund (e.g. scripts/run.sh search 1009).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target storno
exe=./build/app/storno
"$exe" --version
if [ "$#" -gt 0 ]; then
  exec "$exe" --demo "$@"
elif [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe" --demo
else
  echo "No display: a demo refund of receipt 1001 on the command line."
  exec "$exe" --demo refund 1001 --reason R --yes
fi
