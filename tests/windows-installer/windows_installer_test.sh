#!/bin/sh
# The Windows installer end to end in a throwaway Wine prefix: builds storno-VERSION-setup.exe
# from the given storno.exe (packaging/windows/make-installer.sh), installs it silently, checks
# the files, the Start-menu entry and the uninstall key, runs the installed storno.exe (installed
# layout: its log under %ProgramData%\storno), then uninstalls silently and checks that the program
# is gone while the desk's data stays.
#   windows_installer_test.sh STORNO.EXE [MAKENSIS]
# Exits 77 (skipped) when Wine, makensis or the executable is missing.
set -eu
exe=$1
makensis=${2:-makensis}
root=$(cd "$(dirname "$0")/../.." && pwd)

for tool in wine wineserver "$makensis"; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: no $tool"; exit 77; }
done
[ -f "$exe" ] || { echo "SKIP: no storno.exe at $exe"; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/storno-installer-test.XXXXXX")
export WINEPREFIX="$work/prefix"
cleanup() {
  [ ! -d "$WINEPREFIX" ] || wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

fail() {
  echo "FAIL: $*" >&2
  [ ! -f "$work/run.out" ] || sed 's/^/  | /' "$work/run.out" >&2
  exit 1
}

# Runs a Windows program in the prefix (made on first use); $status and $work/run.txt (without
# CRs) receive what it did.
run() {
  status=0
  "$root/cmake/wine-run.sh" "$@" >"$work/run.out" 2>&1 || status=$?
  tr -d '\r' <"$work/run.out" >"$work/run.txt"
}

# The uninstall key as Wine keeps it in system.reg, written out when the wineserver ends.
uninstall_key() {
  wineserver -w
  awk '/^\[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\storno\]/ { on = 1; next }
       /^\[/ { on = 0 }
       on' "$WINEPREFIX/system.reg"
}

setup=$(MAKENSIS="$makensis" bash "$root/packaging/windows/make-installer.sh" \
          "$exe" "$root" "$work/out" 2>"$work/run.out" | tail -n1) || fail "make-installer.sh failed"
case "$setup" in
  "$work"/out/storno-*-setup.exe) [ -f "$setup" ] || fail "no installer at $setup" ;;
  *) fail "make-installer.sh printed no installer path: $setup" ;;
esac
version=$(basename "$setup" | sed 's/^storno-\(.*\)-setup\.exe$/\1/')

# A silent NSIS installer started by plain wine (not through start) runs to its end before wine
# returns.
run "$setup" /S
[ "$status" -eq 0 ] || fail "the silent installer ended with $status"
drive_c="$WINEPREFIX/drive_c"
program="$drive_c/Program Files/storno"
for f in storno.exe README.md LICENSE storno.installed uninstall.exe; do
  [ -f "$program/$f" ] || fail "no $f in Program Files\\storno"
done
[ ! -s "$program/storno.installed" ] || fail "storno.installed is not empty"
cmp -s "$root/LICENSE" "$program/LICENSE" || fail "the installed LICENSE is not the repository's"
[ -d "$drive_c/ProgramData/storno" ] || fail "no %ProgramData%\\storno"

link=$(find "$drive_c" -name 'Сторниране.lnk')
case "$link" in
  "$drive_c/ProgramData/"*"/Programs/Сторниране.lnk") ;;
  "") fail "no Start-menu entry Сторниране.lnk" ;;
  *) fail "the Start-menu entry is not the all-users one: $link" ;;
esac
grep -aqF 'C:\Program Files\storno\storno.exe' "$link" \
  || fail "the Start-menu entry does not start storno.exe"

# The installed copy knows it is installed: the places it prints are the machine-wide ones.
run "$program/storno.exe" --version
[ "$status" -eq 0 ] || fail "the installed storno.exe --version ended with $status"
head -n1 "$work/run.txt" | grep -qx "storno.exe $version" || fail "--version does not say $version"
grep -qxF 'log directory: C:\ProgramData\storno\Log' "$work/run.txt" \
  || fail "the installed storno.exe does not keep its log in %ProgramData%\\storno"

log="$drive_c/ProgramData/storno/Log/storno_Log.txt"
run "$program/storno.exe" --demo refund 1001 --reason R --yes
[ "$status" -eq 0 ] || fail "the installed storno.exe --demo refund 1001 ended with $status"
grep -q '1001' "$log" 2>/dev/null \
  || fail "no refund of 1001 in %ProgramData%\\storno\\Log\\storno_Log.txt"
left=$(ls "$program" | grep -vxE 'storno\.exe|README\.md|LICENSE|storno\.installed|uninstall\.exe' || true)
[ -z "$left" ] || fail "the installed storno.exe wrote into Program Files: $left"

key=$(uninstall_key)
printf "%s\n" "$key" | grep -qxF "\"DisplayVersion\"=\"$version\"" \
  || fail "the uninstall key has no DisplayVersion $version"
printf "%s\n" "$key" \
  | grep -qxF '"QuietUninstallString"="\"C:\\Program Files\\storno\\uninstall.exe\" /S"' \
  || fail "the uninstall key's QuietUninstallString is not uninstall.exe /S"
printf "%s\n" "$key" | grep -q '^"DisplayName"=' || fail "the uninstall key has no DisplayName"

# As Windows runs QuietUninstallString: the uninstaller copies itself to the temporary folder,
# starts the copy and ends at once; the wineserver ends when the copy has. (With _?= it would
# wait, but could then delete neither itself nor the folder.)
run "$program/uninstall.exe" /S
[ "$status" -eq 0 ] || fail "the silent uninstaller ended with $status"
[ -z "$(uninstall_key)" ] || fail "the uninstall key is still there"
[ ! -e "$program" ] || fail "Program Files\\storno is still there: $(ls "$program")"
[ ! -e "$link" ] || fail "the Start-menu entry is still there"
grep -q '1001' "$log" 2>/dev/null || fail "uninstalling took the log in %ProgramData%\\storno"
echo "installer: silent install, installed storno.exe's log under %ProgramData%, silent uninstall"
