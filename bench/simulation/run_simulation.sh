#!/bin/sh
# The simulation's share of a core as a user runs it: bench_simulation_share under a private
# Xvfb (xcb platform, accessibility off, the X server's CPU shown beside), then the same on the
# offscreen platform.
#     run_simulation.sh [BUILD_DIR] [SECONDS] [ROUNDS] [SETTING]    (defaults: this build tree, 4, 3, all)
# TINTARO_PERF=FILE: the xcb run is sampled by `perf record -e cpu-clock -g` into FILE (best
# with one SETTING, for instance "20 ms"; the first 3 s, start-up and warm-up, are left out).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$(cd "$here/../.." && pwd)}
seconds=${2:-4}
rounds=${3:-3}
setting=${4:-}
bench=$build/bench/simulation/bench_simulation_share
[ -x "$bench" ] || { echo "missing $bench (build it first)" >&2; exit 2; }

. "$here/../xvfb.sh"
start_xvfb 1920x1080

# Accessibility off, as on a desktop without a screen reader: no bridge to talk to.
mkdir -m 700 "$tmp/runtime"
export XDG_RUNTIME_DIR="$tmp/runtime"
export QT_ACCESSIBILITY=0 NO_AT_BRIDGE=1
unset QT_LINUX_ACCESSIBILITY_ALWAYS_ON
if [ -n "${TINTARO_PERF:-}" ]; then
    DISPLAY=$xvfb_display QT_QPA_PLATFORM=xcb TINTARO_SERVER_PID=$xvfb \
        perf record -q -D 3000 -e cpu-clock -g -o "$TINTARO_PERF" "$bench" "$seconds" "$rounds" ${setting:+"$setting"}
else
    DISPLAY=$xvfb_display QT_QPA_PLATFORM=xcb TINTARO_SERVER_PID=$xvfb "$bench" "$seconds" "$rounds" ${setting:+"$setting"}
fi
echo
QT_QPA_PLATFORM=offscreen "$bench" "$seconds" "$rounds" ${setting:+"$setting"}
