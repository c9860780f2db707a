#!/usr/bin/env bash
# Installs every Debian package the project needs. Safe to run again: apt-get install keeps what is
# already there.
set -euo pipefail
packages=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  qt6-base-dev qt6-translations-l10n
  libsqlite3-dev
  postgresql libpq-dev
  libcpp-httplib-dev nlohmann-json3-dev libssl-dev openssl curl
  xvfb xauth xdotool fonts-dejavu-core
  dpkg-dev file lintian desktop-file-utils man-db groff-base
)
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${packages[@]}" >/dev/null
echo "setup: packages installed"
