#!/usr/bin/env bash
# Installs the Debian packages a task needs; only missing ones, so a prepared machine needs no
# network.
#   scripts/install-deps.sh [--tests]   everything: the program, its tests, benchmarks and CI
#   scripts/install-deps.sh --build     what building and starting the program needs
#   scripts/install-deps.sh --package   that, and what `cpack -G DEB` needs (file, dpkg-shlibdeps)
# --runtime-only is the old name of --build.
set -euo pipefail

# Compiler, CMake, the libraries' development files; dpkg-dev for dpkg-buildflags (hardening).
build=(build-essential dpkg-dev cmake pkg-config qt6-base-dev libhidapi-dev libudev-dev libfontconfig-dev
  libmosquitto-dev fonts-liberation2 qt6-translations-l10n)
# CPack's Debian generator calls file; dpkg-shlibdeps comes with dpkg-dev.
package=("${build[@]}" file)
tests=("${package[@]}"
  libbenchmark-dev clang libclang-rt-14-dev
  xvfb xauth imagemagick x11-utils xdotool libxcb1-dev
  qemu-system-x86 busybox-static cpio debootstrap
  devscripts lintian appstream desktop-file-utils
  mosquitto mosquitto-clients openssl
)
case "${1:---tests}" in
  --tests) packages=("${tests[@]}") ;;
  --build | --runtime-only) packages=("${build[@]}") ;;
  --package) packages=("${package[@]}") ;;
  *) echo "usage: scripts/install-deps.sh [--tests | --build | --package]" >&2; exit 2 ;;
esac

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
