#!/usr/bin/env bash
# Builds the Debian package storno_<version>_amd64.deb: a Release build of storno (with the
# window) and storno-devsim in a build directory of its own, then CPack. Prints the package's path
# as its last line.
#   scripts/package.sh [BUILD_DIR]      (default: build-package in the repository)
# Needs the packages of scripts/setup.sh (it does not run it).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-package}"
jobs="${JOBS:-$(nproc)}"

# Debian's own compiler and linker flags, with every hardening feature (stack protector, fortified
# functions, read-only relocations, immediate binding): what lintian expects of a binary.
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" -j"$jobs" --target storno storno-devsim packaging_files
rm -f "$build"/storno_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/storno_*.deb)
[ -f "${debs[0]}" ] || { echo "package: cpack made no package in $build" >&2; exit 1; }
echo "${debs[0]}"
