#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
# Only missing packages are installed, so a prepared machine needs no network.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev libhidapi-dev libudev-dev libfontconfig-dev
  libbenchmark-dev clang libclang-rt-14-dev
  fonts-liberation2 qt6-translations-l10n xvfb xauth imagemagick x11-utils xdotool libxcb1-dev
  qemu-system-x86 busybox-static cpio
  dpkg-dev devscripts file lintian appstream desktop-file-utils
  libmosquitto-dev mosquitto mosquitto-clients openssl
)
if [ "${1:-}" = "--runtime-only" ]; then
  packages=(build-essential dpkg-dev cmake pkg-config qt6-base-dev libhidapi-dev libudev-dev libfontconfig-dev fonts-liberation2
    qt6-translations-l10n libmosquitto-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
