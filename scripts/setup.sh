#!/usr/bin/env bash
# Installs the Debian packages this project builds, runs and tests with, when missing.
# Idempotent and quiet; works as root and uses sudo otherwise.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql
  qt6-charts-dev libqt6opengl6-dev qt6-serialport-dev qt6-image-formats-plugins qt6-translations-l10n
  libcups2-dev libsodium-dev libxlsxwriter-dev libfreexl-dev libzip-dev libsqlite3-dev
  libjpeg-dev libfreetype-dev libfontconfig-dev fonts-wqy-zenhei
  libgtest-dev libgmock-dev libbenchmark-dev
  libzint-dev libzxing-dev socat cups clang libclang-rt-14-dev
  postgresql-15 postgresql-client-15 sqlite3 poppler-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq >/dev/null
# The server package must not start a cluster of its own on the machine's port.
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
