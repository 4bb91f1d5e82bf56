#!/usr/bin/env bash
# Builds the program and photographs its window under Xvfb (no desktop needed).
#   scripts/screenshot.sh [OUT.png] [SCREEN] [window|screen] [KEYS]
# OUT.png defaults to docs/tintaro-window.png (the README's picture), SCREEN to 1280x1024.
# "screen" takes the whole virtual screen instead of the window, to see how the window
# meets a small screen (for example 1366x768). KEYS are pressed in the window before the
# picture (xdotool key names), e.g. "alt+b" opens the menu "Bearbeiten":
#   scripts/screenshot.sh docs/tintaro-edit-menu.png 1280x1024 screen alt+b
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/tintaro-window.png}
screen=${2:-1280x1024}
what=${3:-window}
keys=${4:-}

if [ "${TINTARO_SCREENSHOT_INSIDE:-}" != 1 ]; then
  scripts/install-deps.sh
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build --target tintaro -j"$(nproc)" >/dev/null
  mkdir -p "$(dirname "$out")"
  TINTARO_SCREENSHOT_INSIDE=1 exec xvfb-run -a -s "-screen 0 ${screen}x24" "$0" "$out" "$screen" "$what" "$keys"
fi

# Inside Xvfb: start the window, wait until it is mapped and painted, take the picture.
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=xcb build/gui/app/tintaro &
pid=$!
window=
for _ in $(seq 100); do
  window=$(xwininfo -root -tree 2>/dev/null | awk '/"Tintaro V4\.1  / {print $1; exit}')
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -z "$window" ]; then
  kill "$pid" 2>/dev/null || true
  echo "screenshot: the window did not appear" >&2
  exit 1
fi
sleep 2   # the first paint and the first device scan
if [ -n "$keys" ]; then
  # Xvfb has no window manager: give the window the focus, then type as a keyboard would.
  xdotool windowfocus --sync "$window"
  for key in $keys; do
    xdotool key "$key"
    sleep 0.5
  done
  sleep 1   # the popup's first paint
fi
if [ "$what" = screen ]; then
  import -window root "$out"
else
  import -window "$window" "$out"
fi
kill "$pid"
wait "$pid" 2>/dev/null || true
echo "screenshot: $out"
