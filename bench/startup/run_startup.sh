#!/bin/sh
# Start to the first mapped window, the program against a bare QMainWindow of the same size,
# under a private Xvfb; prints both medians and their ratio.
#     run_startup.sh [BUILD_DIR] [RUNS]     (defaults: the build tree this script lies in, 30)
# TINTARO_PROGRAM names another build of the program to measure against the same floor.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$(cd "$here/../.." && pwd)}
runs=${2:-30}
program=${TINTARO_PROGRAM:-$build/gui/app/tintaro}
bare=$build/bench/startup/bench_bare_window
wait_map=$build/bench/startup/bench_map_wait
for f in "$program" "$bare" "$wait_map"; do
    [ -x "$f" ] || { echo "missing $f (build it first)" >&2; exit 2; }
done

. "$here/../xvfb.sh"
start_xvfb 1280x1024
export DISPLAY=$xvfb_display
export QT_QPA_PLATFORM=xcb
"$wait_map" --probe || { echo "cannot reach $DISPLAY" >&2; exit 2; }

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One start of each before measuring: the file cache holds both programs and their libraries.
"$wait_map" "$program" >/dev/null; "$wait_map" "$bare" >/dev/null
i=0
while [ $i -lt "$runs" ]; do
    "$wait_map" "$program" >>"$tmp/program"
    "$wait_map" "$bare" >>"$tmp/bare"
    i=$((i + 1))
done
p=$(median <"$tmp/program")
b=$(median <"$tmp/bare")
# The fastest start shows the least of other programs' load on a shared machine.
pmin=$(sort -n "$tmp/program" | head -1)
bmin=$(sort -n "$tmp/bare" | head -1)
echo "start to mapped window, $runs runs each under Xvfb (median, fastest)"
echo "tintaro:          $p ms, $pmin ms"
echo "bare QMainWindow: $b ms, $bmin ms"
awk -v p="$p" -v b="$b" -v pm="$pmin" -v bm="$bmin" \
    'BEGIN { printf "ratio: %.2f x (medians), %.2f x (fastest)   (goal <= 1.3 x)\n", p / b, pm / bm }'
