#!/usr/bin/env bash
# Runs each libFuzzer target of a fuzzing build for the given seconds on a copy of its seed corpus
# (tests/fuzz/corpus/<layer>/ for the target <layer>_fuzz). A crash fails the run; the crashing
# input is left in the build directory, to be kept as a regression fixture.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-build-fuzz}"
seconds="${2:-60}"
found=0
# A report of the undefined-behaviour checks ends the run like a crash.
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
for target in "$root/$build"/tests/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  found=1
  name="$(basename "$target")"
  layer="${name%_fuzz}"
  work="$root/$build/fuzz-work/$name"
  rm -rf "$work" && mkdir -p "$work/corpus" "$work/artifacts"
  [ -d "$root/tests/fuzz/corpus/$layer" ] && cp -r "$root/tests/fuzz/corpus/$layer/." "$work/corpus/"
  echo "fuzz: $name for ${seconds}s"
  (cd "$work" && "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$work/artifacts/" -print_final_stats=1 corpus 2>&1 | tail -n 12)
done
if [ "$found" = 0 ]; then
  echo "fuzz: no targets in $root/$build/tests/fuzz" >&2
  exit 1
fi
