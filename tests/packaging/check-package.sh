#!/usr/bin/env bash
# Builds the Debian package from a build tree into a scratch folder and checks it the way
# a distribution would. Usage: check-package.sh <build-dir> <version>
set -euo pipefail
build=$(cd "$1" && pwd)
version=$2

for tool in cpack dpkg-deb dpkg-shlibdeps lintian appstreamcli desktop-file-validate file hardening-check readelf; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: $tool is missing (scripts/install-deps.sh installs it)"
    exit 77
  fi
done

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; exit 1; }
deb="$out/tintaro_${version}-1_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "FAIL: $(basename "$deb") was not made"; ls "$out"; exit 1; }

fail=0
check() { if ! "$@"; then echo "FAIL: $*"; fail=1; fi; }

listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
expected=(
  ./usr/bin/tintaro
  ./usr/share/applications/org.tintaro.Tintaro.desktop
  ./usr/share/metainfo/org.tintaro.Tintaro.metainfo.xml
  ./usr/share/icons/hicolor/scalable/apps/org.tintaro.Tintaro.svg
  ./usr/share/icons/hicolor/64x64/apps/org.tintaro.Tintaro.png
  ./usr/share/man/man1/tintaro.1.gz
  ./usr/lib/udev/rules.d/70-tintaro-transmitter.rules
  ./usr/share/doc/tintaro/copyright
  ./usr/share/doc/tintaro/changelog.Debian.gz
  ./usr/share/mime/packages/org.tintaro.Tintaro.xml
  ./usr/bin/tintaro-send
  ./usr/share/man/man1/tintaro-send.1.gz
  ./usr/share/bash-completion/completions/tintaro-send
  ./usr/bin/tintaro-bridge
  ./usr/share/man/man1/tintaro-bridge.1.gz
  ./usr/lib/systemd/system/tintaro-bridge.service
  ./usr/lib/udev/rules.d/71-tintaro-bridge.rules
  ./usr/lib/sysusers.d/tintaro.conf
  ./etc/tintaro/bridge.conf
)
for path in "${expected[@]}"; do
  grep -qxF "$path" <<<"$listing" || { echo "FAIL: $path is not in the package"; fail=1; }
done

depends=$(dpkg-deb -f "$deb" Depends)
for dep in fonts-liberation2 qt6-translations-l10n libqt6widgets6 libhidapi-hidraw0 libudev1 libmosquitto1; do
  grep -q "\b$dep\b" <<<"$depends" || { echo "FAIL: Depends lacks $dep: $depends"; fail=1; }
done
check test "$(dpkg-deb -f "$deb" Recommends)" = "qt6-wayland"

mkdir "$out/root"
dpkg-deb -x "$deb" "$out/root"
for program in "$out"/root/usr/bin/*; do
  file "$program" | grep -q ', stripped' || { echo "FAIL: $(basename "$program") is not stripped"; fail=1; }
done

# The bridge's unit is stopped before removal and its links go with a purge (the purge itself
# is tried on a fresh Debian by readme-fresh-debian.sh, ctest -L setup).
mkdir "$out/control"
dpkg-deb -e "$deb" "$out/control"
check grep -qF "deb-systemd-invoke stop 'tintaro-bridge.service'" "$out/control/prerm"
check grep -qF "deb-systemd-helper update-state 'tintaro-bridge.service'" "$out/control/postinst"
check grep -qF "deb-systemd-helper purge 'tintaro-bridge.service'" "$out/control/postrm"

# The version comes from the project version into every file that names it.
check grep -q "release version=\"$version\"" "$out/root/usr/share/metainfo/org.tintaro.Tintaro.metainfo.xml"
check zgrep -q "\"Tintaro $version\"" "$out/root/usr/share/man/man1/tintaro.1.gz"
check zgrep -q "tintaro-send $version" "$out/root/usr/share/man/man1/tintaro-send.1.gz"
check zgrep -q "^tintaro ($version-1)" "$out/root/usr/share/doc/tintaro/changelog.Debian.gz"
if grep -rlzq "@PROJECT_VERSION@" "$out/root" 2>/dev/null || zgrep -lq "@PROJECT_VERSION@" "$out"/root/usr/share/man/man1/*.gz; then
  echo "FAIL: a file in the package still holds @PROJECT_VERSION@"; fail=1
fi

echo "== hardening-check"
# Control-flow protection needs every linked object to carry the IBT/SHSTK note. Where the C
# library's own start files lack it (Debian 12), no program can have it, so it is not asked for.
hardening_skip=()
startfile=$(gcc -print-file-name=Scrt1.o 2>/dev/null || true)
if [ -f "$startfile" ] && ! readelf -n "$startfile" | grep -q 'x86 feature: IBT, SHSTK'; then
  hardening_skip=(--nocfprotection)
  echo "(control-flow protection not checked: $startfile carries no IBT/SHSTK note)"
fi
for program in "$out"/root/usr/bin/*; do
  check hardening-check "${hardening_skip[@]}" "$program"
done
echo "== lintian"
lint_status=0
lint=$(lintian --fail-on error "$deb" 2>&1) || lint_status=$?
grep -v 'running with root privileges' <<<"$lint" || true
[ "$lint_status" -eq 0 ] || { echo "FAIL: lintian reports errors"; fail=1; }
if grep -q ' hardening-' <<<"$lint"; then echo "FAIL: lintian reports missing hardening"; fail=1; fi
echo "== appstreamcli validate"
check appstreamcli validate --no-net "$out/root/usr/share/metainfo/org.tintaro.Tintaro.metainfo.xml"
echo "== desktop-file-validate"
check desktop-file-validate "$out/root/usr/share/applications/org.tintaro.Tintaro.desktop"

[ "$fail" -eq 0 ] && echo "package $(basename "$deb") checked"
exit "$fail"
