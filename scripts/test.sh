#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test:
#   1. the whole project (Qt included) and its test suites, beside a throwaway PostgreSQL cluster
#      (scripts/with-postgres.sh) for the register's server store;
#   2. storno.exe and the layers under it cross-compiled for Windows (mingw-w64) and tested under
#      Wine, end to end as well (scripts/test-windows.sh);
#   3. the non-Qt libraries and their tests again under AddressSanitizer and UBSan;
#   4. the libFuzzer targets (clang), each for a while on its seed corpus;
#   5. the Debian package: built, unpacked read-only and run from there (tests/install/).
# Any failure, sanitizer report or fuzzer finding fails the run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs="${JOBS:-$(nproc)}"
fuzz_seconds="${FUZZ_SECONDS:-60}"

bash scripts/setup.sh

echo "== build and test: project"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTORNO_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
bash scripts/with-postgres.sh \
  ctest --test-dir build --output-on-failure --no-tests=error -j"$jobs" -E '^(bench|fuzz)'

echo "== build and test: Windows (mingw-w64, under Wine)"
STORNO_HOST_DEVSIM="$root/build/devsim/storno-devsim" STORNO_HOST_STORNO="$root/build/app/storno" \
  JOBS="$jobs" bash scripts/test-windows.sh

echo "== build and test: sanitizers (ASan + UBSan), non-Qt"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSTORNO_WITH_QT=OFF \
  -DSTORNO_SANITIZE=ON -DSTORNO_WERROR=ON >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:abort_on_error=1" \
  UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
  bash scripts/with-postgres.sh \
  ctest --test-dir build-asan --output-on-failure --no-tests=error -j"$jobs" -E '^(bench|fuzz)'

echo "== fuzz: ${fuzz_seconds}s per target"
CXX=clang++ CC=clang cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSTORNO_WITH_QT=OFF -DSTORNO_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"$jobs" --target fuzzers
bash scripts/fuzz.sh build-fuzz "$fuzz_seconds"

echo "== package: build, unpack read-only, run the installed program"
JOBS="$jobs" bash tests/install/package_test.sh "$root/build-package"
echo "== all tests passed"
