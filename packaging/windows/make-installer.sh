#!/usr/bin/env bash
# Makes the Windows installer storno-VERSION-setup.exe from a built storno.exe with NSIS
# (Debian's nsis package: scripts/windows.sh installs it). The version is the one of the top-level
# CMakeLists.txt's project(), so the installer never disagrees with the program it carries. The
# executable goes in without its debugging information, as in the zip. The last line printed is
# the installer's absolute path.
#   make-installer.sh STORNO.EXE REPOSITORY-ROOT OUTPUT-FOLDER
#   MAKENSIS=F  the makensis to run (default: makensis on the PATH)
set -euo pipefail
if [ "$#" -ne 3 ]; then
  echo "usage: $0 STORNO.EXE REPOSITORY-ROOT OUTPUT-FOLDER" >&2
  exit 2
fi
exe="$(readlink -f "$1")"
root="$(cd "$2" && pwd)"
makensis="${MAKENSIS:-makensis}"
here="$(cd "$(dirname "$0")" && pwd)"
[ -f "$exe" ] || { echo "make-installer: no storno.exe at $1" >&2; exit 1; }
command -v "$makensis" >/dev/null || { echo "make-installer: no makensis ($makensis)" >&2; exit 1; }

version="$(sed -nE 's/^project\(storno VERSION ([0-9]+(\.[0-9]+)*).*/\1/p' "$root/CMakeLists.txt" | head -n1)"
if [ -z "$version" ]; then
  echo "make-installer: no project(storno VERSION ...) in $root/CMakeLists.txt" >&2
  exit 1
fi
# The version resource takes exactly four numbers.
while [ "$(tr -cd . <<<"$version" | wc -c)" -lt 3 ]; do version="$version.0"; done

mkdir -p "$3"
out="$(cd "$3" && pwd)/storno-$version-setup.exe"
stage="$(mktemp -d "${TMPDIR:-/tmp}/storno-installer.XXXXXX")"
trap 'rm -rf "$stage"' EXIT
if command -v x86_64-w64-mingw32-strip >/dev/null; then
  x86_64-w64-mingw32-strip -o "$stage/storno.exe" "$exe"
else
  cp "$exe" "$stage/storno.exe"
fi

rm -f "$out"
# -V2: warnings and errors only; -WX: a warning (a misspelt constant) fails the build. The script
# is UTF-8 (its byte-order mark says so as well).
"$makensis" -V2 -WX -INPUTCHARSET UTF8 -DVERSION="$version" -DEXE="$stage/storno.exe" \
  -DROOT="$root" -DOUTFILE="$out" "$here/storno.nsi" >&2
[ -f "$out" ] || { echo "make-installer: makensis made no $out" >&2; exit 1; }
echo "$out"
