# Sourced by the benchmark scripts: start_xvfb WxH starts a private Xvfb, which picks a free
# display itself and writes its number into a file. It sets $tmp (a scratch folder removed
# on exit, with the X server), $xvfb (the server's pid) and $xvfb_display (":N").
start_xvfb() {
    tmp=$(mktemp -d)
    Xvfb -displayfd 3 -noreset -screen 0 "$1x24" -nolisten tcp 3>"$tmp/display" >/dev/null 2>&1 &
    xvfb=$!
    trap 'kill $xvfb 2>/dev/null; rm -r "$tmp"' EXIT INT TERM
    tries=0
    until [ -s "$tmp/display" ]; do
        tries=$((tries + 1)); [ $tries -lt 200 ] || { echo "Xvfb did not start" >&2; exit 2; }
        sleep 0.05
    done
    xvfb_display=:$(cat "$tmp/display")
}
