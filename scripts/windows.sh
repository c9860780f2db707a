#!/usr/bin/env bash
# Cross-compiles the Windows build with Debian's mingw-w64: the command-line program storno.exe
# and the layers under it with their test suites, for Wine (scripts/test-windows.sh runs them).
# Installs what it needs from Debian's packages (through scripts/setup.sh), makes SQLite's
# amalgamation from Debian's sqlite3 source package, configures build-win with
# cmake/toolchain-mingw64.cmake, builds it, packs storno-win64.zip (storno.exe without its
# debugging information, README.md, LICENSE) and makes the installer storno-VERSION-setup.exe
# (packaging/windows/). Its last lines are the absolute paths of what it made: the build folder,
# storno.exe, the zip and the installer.
#   windows.sh [--packages-only]
#   SKIP_SETUP=1          skips the package installation (already done by the caller)
#   STORNO_WIN_BUILD=DIR  the build folder (default build-win)
#   STORNO_HOST_DEVSIM=F  storno-devsim of a Linux build: the far end of the COM9 tests under Wine
#   STORNO_HOST_STORNO=F  storno of a Linux build: the COM9 test compares the requests of both
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs="${JOBS:-$(nproc)}"
build="${STORNO_WIN_BUILD:-$root/build-win}"
deps="$root/build-win-deps"

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

if [ "${SKIP_SETUP:-}" != 1 ]; then
  bash scripts/setup.sh
  # mingw-w64 (posix threads) and its windres, Wine to run the tests, GoogleTest's sources, what
  # making SQLite's amalgamation takes (dpkg-source, tclsh, a host C compiler), NSIS for the
  # installer, and ImageMagick's import for the native window's screenshots under Xvfb.
  $SUDO apt-get install -y -qq --no-install-recommends \
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
    wine wine64 googletest dpkg-dev tcl gcc make xz-utils util-linux nsis imagemagick >/dev/null
  echo "windows: packages installed"
fi
[ "${1:-}" != --packages-only ] || exit 0

# SQLite from Debian's own source package. Its deb-src line lives in an apt configuration of this
# script's own (sources list, lists and cache under build-win-deps/apt), so the system's sources
# are never touched.
sqlite_dir="$deps/sqlite"
if [ ! -f "$sqlite_dir/sqlite3.c" ]; then
  apt_dir="$deps/apt"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$deps/source"
  suite="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $suite main" \
    >"$apt_dir/sources.list"
  apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=/dev/null"
            -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
            -o "APT::Sandbox::User=root")
  apt-get "${apt_opts[@]}" update -qq
  rm -rf "$deps/source" && mkdir -p "$deps/source"
  (cd "$deps/source" && apt-get "${apt_opts[@]}" source -qq --download-only sqlite3 >/dev/null)
  dsc="$(ls "$deps"/source/sqlite3_*.dsc | head -n1)"
  # apt checked the package against the archive's signed index; dpkg-source has no keyring for
  # its maintainer's own signature and would only warn.
  dpkg-source -x "$dsc" "$deps/source/sqlite3" >/dev/null 2>&1
  rm -rf "$deps/source/build" && mkdir -p "$deps/source/build"
  (cd "$deps/source/build" && ../sqlite3/configure --disable-tcl >/dev/null && make -j"$jobs" sqlite3.c >/dev/null)
  mkdir -p "$sqlite_dir"
  cp "$deps/source/build/sqlite3.c" "$deps/source/build/sqlite3.h" "$sqlite_dir/"
  echo "windows: SQLite amalgamation made from $(basename "$dsc" .dsc)"
fi

# The JSON headers (nlohmann-json, headers only) from a copy of their own folder: the host's
# /usr/include as a whole is never given to the cross compiler.
json_dir="$deps/json"
if [ ! -f "$json_dir/nlohmann/json.hpp" ]; then
  rm -rf "$json_dir" && mkdir -p "$json_dir"
  cp -r /usr/include/nlohmann "$json_dir/"
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake" \
  -DSTORNO_WINDOWS_LOWER=ON -DSTORNO_WITH_QT=OFF -DSTORNO_WERROR="${STORNO_WERROR:-ON}" \
  -DSTORNO_SQLITE_AMALGAMATION="$sqlite_dir" -DSTORNO_NLOHMANN_INCLUDE="$json_dir" \
  -DSTORNO_HOST_DEVSIM="${STORNO_HOST_DEVSIM:-}" \
  -DSTORNO_HOST_STORNO="${STORNO_HOST_STORNO:-}" >/dev/null
cmake --build "$build" -j"$jobs"
echo "windows: built (storno.exe, the layers under it and their tests, for Wine)"

# The zip for users: the executable runs copied alone (static runtime); its debugging information
# stays in the build.
exe="$build/app/storno.exe"
zip="$build/storno-win64.zip"
stage="$build/storno-win64"
rm -rf "$stage" "$zip"
mkdir -p "$stage"
x86_64-w64-mingw32-strip -o "$stage/storno.exe" "$exe"
cp README.md LICENSE "$stage/"
(cd "$stage" && cmake -E tar cf "$zip" --format=zip storno.exe README.md LICENSE)
rm -rf "$stage"
echo "windows: packed $(basename "$zip")"
setup="$(bash packaging/windows/make-installer.sh "$exe" "$root" "$build" | tail -n1)"
echo "windows: made $(basename "$setup")"
echo "$build"
echo "$exe"
echo "$zip"
echo "$setup"
