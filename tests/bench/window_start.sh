#!/usr/bin/env bash
# Window start-up: process start to the first paint of the main window with its port list filled,
# over 10 starts under Xvfb; prints every start, the median and the maximum in milliseconds.
#   tests/bench/window_start.sh path/to/storno [starts]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
storno="${1:?usage: window_start.sh path/to/storno [starts]}"
starts="${2:-10}"
source "$root/scripts/xvfb-common.sh"
work="$(mktemp -d)"
trap 'xvfb_stop; rm -rf "$work"' EXIT
cp "$storno" "$work/storno"
xvfb_start
times=()
for i in $(seq "$starts"); do
  begin=$(date +%s%3N)
  painted=$(cd "$work" && STORNO_FIRST_PAINT_EXIT=1 ./storno 2>&1 >/dev/null |
            sed -n 's/^first-paint \([0-9]*\)$/\1/p')
  [ -n "$painted" ] || { echo "window_start: start $i reported no first paint" >&2; exit 1; }
  times+=($((painted - begin)))
  echo "start $i: $((painted - begin)) ms"
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
n=${#sorted[@]}
if (( n % 2 )); then median=${sorted[$((n / 2))]}; else
  median=$(( (sorted[n / 2 - 1] + sorted[n / 2]) / 2 )); fi
echo "window start over $n starts: median ${median} ms, max ${sorted[$((n - 1))]} ms (limit 400 ms)"
