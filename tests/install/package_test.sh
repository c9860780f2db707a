#!/usr/bin/env bash
# The Debian package as a user gets it: builds it (scripts/package.sh), unpacks it into a tree
# that is then made read-only, and runs the installed storno from there with a fresh home. The
# log must land under ~/.local/state/storno/, the refund register in the till's folder (here a
# temporary one named by STORNO_STATE_DIR, made as the postinst makes /var/lib/storno, which
# dpkg-deb -x does not run), and nothing may be written into the tree (compared file by file,
# since root writes into read-only folders all the same). Also: the files a package must hold, its
# maintainer scripts, the desktop entry, the manual pages and lintian.
#   tests/install/package_test.sh [BUILD_DIR]     (default: build-package in the repository)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build-package}"

failures=0
fail() { echo "package_test: FAIL: $*" >&2; failures=$((failures + 1)); }

deb="$(bash "$root/scripts/package.sh" "$build" | tail -n 1)"
echo "package_test: $deb"
[ "$(basename "$deb")" = "storno_1.6.1.0_amd64.deb" ] || fail "package name $(basename "$deb")"

work="$(mktemp -d)"
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
tree="$work/tree"
home="$work/home"
state="$work/till"
mkdir -p "$tree" "$home" "$state"
chmod 2775 "$state"
dpkg-deb -x "$deb" "$tree"

# The till's folder and its group are made by the maintainer scripts, which must be in the control
# archive, executable and valid shell.
dpkg-deb -e "$deb" "$work/control"
for script in postinst postrm; do
  if [ ! -x "$work/control/$script" ]; then
    fail "the package has no executable $script"
  elif ! sh -n "$work/control/$script"; then
    fail "$script is not valid sh"
  fi
done
dpkg-deb -f "$deb" Depends | grep -qw adduser || fail "the package does not depend on adduser"

for path in usr/bin/storno usr/bin/storno-devsim usr/share/storno \
  usr/share/applications/storno.desktop usr/share/icons/hicolor/scalable/apps/storno.svg \
  usr/share/man/man1/storno.1.gz usr/share/man/man1/storno-devsim.1.gz \
  usr/share/doc/storno/README.md usr/share/doc/storno/copyright; do
  [ -e "$tree/$path" ] || fail "the package holds no /$path"
done

chmod -R a-w "$tree"
listing() { (cd "$tree" && find . -printf '%p %y %m %s %T@\n' | LC_ALL=C sort); }
before="$(listing)"

# The installed program as a user with a fresh home runs it: no XDG folders named, no display,
# the till's folder the temporary one, or $till (the tests run as root and must not touch /var/lib).
installed() {
  env -u XDG_CONFIG_HOME -u XDG_STATE_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u STORNO_PORTS \
    -u DISPLAY -u WAYLAND_DISPLAY -u STORNO_REGISTER_URL HOME="$home" STORNO_STATE_DIR="${till:-$state}" \
    "$tree/usr/bin/storno" "$@"
}

version="$(installed --version)"
expected="storno 1.6.1.0
settings: $home/.config/storno/storno.ini
log directory: $home/.local/state/storno/Log
register: $state/storno-refunds.db
desk identity: $state/storno-desk.ini"
[ "$version" = "$expected" ] || fail "storno --version printed:
$version"

if ! installed --demo refund 1001 --reason R --yes >"$work/refund.out" 2>&1; then
  cat "$work/refund.out" >&2
  fail "the demo refund failed"
fi
log="$home/.local/state/storno/Log/storno_Log.txt"
[ -s "$log" ] || fail "no log at $log"
for dir in "$home/.local/state/storno" "$home/.local/state/storno/Log"; do
  [ "$(stat -c %a "$dir" 2>/dev/null)" = 700 ] || fail "$dir is not private (mode 0700)"
done

# The demo keeps its register in memory; a command on the real register makes the file, in the
# till's folder and writable by the group, whatever the umask, for the next operator of the till.
if ! (umask 022 && installed history) >"$work/history.out" 2>&1; then
  cat "$work/history.out" >&2
  fail "storno history failed"
fi
register="$state/storno-refunds.db"
[ -s "$register" ] || fail "no refund register at $register"
[ "$(stat -c %a "$register" 2>/dev/null)" = 660 ] || fail "$register is not group-writable (0660)"
[ ! -e "$home/.local/state/storno/storno-refunds.db" ] || fail "a register in the user's home"

# Without the till's folder nothing is recorded, so nothing may be printed: the command fails,
# names the folder and its group, and does not make the folder.
if till="$work/no-till" installed history >"$work/missing.out" 2>&1; then
  fail "storno history ran without the till's folder"
elif ! grep -q "$work/no-till" "$work/missing.out" ||
  ! grep -q "usermod -aG storno" "$work/missing.out"; then
  cat "$work/missing.out" >&2
  fail "the error does not name the missing folder and the group storno"
fi
[ ! -e "$work/no-till" ] || fail "storno made the till's folder itself"

after="$(listing)"
if [ "$before" != "$after" ]; then
  diff <(echo "$before") <(echo "$after") >&2 || true
  fail "the run wrote into the installed tree"
fi

desktop-file-validate "$tree/usr/share/applications/storno.desktop" || fail "desktop entry"
for page in storno storno-devsim; do
  warnings="$(MANWIDTH=80 man --warnings -l "$tree/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "man page $page.1: $warnings"
done

# Errors fail; warnings and notes are shown for whoever reads the log.
if ! lintian --fail-on error "$deb" >"$work/lintian.out" 2>&1; then
  fail "lintian found errors"
fi
sed 's/^/lintian: /' "$work/lintian.out"

if [ "$failures" -ne 0 ]; then
  echo "package_test: $failures check(s) failed" >&2
  exit 1
fi
echo "package_test: passed"
