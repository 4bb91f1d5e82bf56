#!/usr/bin/env bash
# Follows the README as a newcomer does, each recipe on its own fresh minimal Debian 12 root
# (debootstrap --variant=minbase bookworm), so that one recipe's installs cannot hide another's
# gaps:
#   run      the first command, scripts/run.sh, until the window is mapped on an X server
#   package  the commands of "From the Debian package" up to "apt install ./build/…deb"
# Usage: readme-fresh-debian.sh SOURCE-DIR BUILD-DIR [run] [package]
# Needs root (chroot, mounts in a private mount namespace), debootstrap, Xvfb and xwininfo,
# and the Debian mirror named in the machine's apt sources. Where one of them is missing the
# test says why and exits 77 (skipped); it never passes then.
# The pristine root is kept as a tarball in BUILD-DIR/setup-cache (TINTARO_SETUP_CACHE), and
# so are the downloaded .deb files, which apt checks against the signed package lists.
set -euo pipefail

if [ "${1:-}" = --inside ]; then
    # Second stage, in a private mount namespace made by unshare: mounts made here are gone
    # when this namespace ends, and none of them propagates to the machine's own tree.
    root=$2 archives=$3 x11=$4 script=$5
    mounted=()
    cleanup() {
        local i
        for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
    }
    trap cleanup EXIT
    mnt() { mount "$@"; mounted+=("${!#}"); }
    mnt -t proc proc "$root/proc"
    mnt -t sysfs -o ro sysfs "$root/sys"
    mnt --bind /dev "$root/dev"
    mnt -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
    mnt -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
    mnt --bind "$archives" "$root/var/cache/apt/archives"
    if [ -n "$x11" ]; then
        # Only our own X server's socket, at the place clients look for it.
        mkdir -p -m 1777 "$root/tmp/.X11-unix"
        touch "$root/tmp/.X11-unix/${x11##*/}"
        mnt --bind "$x11" "$root/tmp/.X11-unix/${x11##*/}"
    fi
    # A clean login environment, as on a new machine; DISPLAY only where a window is wanted.
    env_vars=(HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
        TERM=dumb LANG=C.UTF-8 SHELL=/bin/bash DEBIAN_FRONTEND=noninteractive)
    [ -n "${DISPLAY_FOR_ROOT:-}" ] && env_vars+=(DISPLAY="$DISPLAY_FOR_ROOT")
    status=0
    chroot "$root" /usr/bin/env -i "${env_vars[@]}" /bin/bash -euo pipefail -c "$script" || status=$?
    exit "$status"
fi

skip() { echo "SKIPPED: $*"; exit 77; }
say() { echo "== $(date -u +%H:%M:%S) $*"; }

src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
shift 2
recipes=("$@")
[ ${#recipes[@]} -gt 0 ] || recipes=(run package)

[ "$(id -u)" -eq 0 ] || skip "needs root for chroot and mounts"
for tool in debootstrap unshare chroot mount Xvfb xwininfo tar awk; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is missing (scripts/install-deps.sh installs it)"
done
unshare --mount --propagation private true 2>/dev/null || skip "cannot make a private mount namespace here"

# The mirror: the Debian archive the machine's own apt sources name for bookworm (one-line and
# deb822 files), plus its updates and security suites where they are listed, as on a fresh install.
sources() {
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] && awk '$1 == "deb" { i = 2; if ($2 ~ /^\[/) while ($i !~ /\]$/) i++; if ($2 ~ /^\[/) i++; print $i, $(i + 1) }' "$f"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] && awk '
            function flush(  u, s, nu, ns, a, b) {
                if (deb && enabled) { nu = split(uris, a, " "); ns = split(suites, b, " ")
                    for (u = 1; u <= nu; u++) for (s = 1; s <= ns; s++) print a[u], b[s] }
                deb = 0; enabled = 1; uris = ""; suites = "" }
            BEGIN { enabled = 1 }
            /^[ \t]*$/ { flush(); next }
            /^#/ { next }
            tolower($1) == "types:" { deb = ($0 ~ /[ \t]deb([ \t]|$)/) }
            tolower($1) == "uris:" { $1 = ""; uris = $0 }
            tolower($1) == "suites:" { $1 = ""; suites = $0 }
            tolower($1) == "enabled:" { enabled = (tolower($2) != "no") }
            END { flush() }' "$f"
    done
}
mirror=$(sources | awk '$2 == "bookworm" { print $1; exit }')
[ -n "$mirror" ] || skip "no Debian bookworm mirror in /etc/apt/sources.list*"
mirror=${mirror%/}
updates=$(sources | awk '$2 == "bookworm-updates" { print $1; exit }')
security=$(sources | awk '$2 == "bookworm-security" { print $1; exit }')

# The cache: ours alone (root's, not writable by others), never followed through a link.
cache=${TINTARO_SETUP_CACHE:-$build/setup-cache}
mkdir -p -m 0700 "$cache"
[ ! -L "$cache" ] && [ "$(stat -c %u "$cache")" = 0 ] && [ "$(( 0$(stat -c %a "$cache") & 022 ))" = 0 ] ||
    { echo "FAIL: $cache is a link, not root's, or writable by others"; exit 1; }
mkdir -p "$cache/archives/partial"
key=$(printf '%s\n' "$mirror" | cksum | cut -d' ' -f1)
tarball=$cache/bookworm-minbase-$key.tar

work=$(mktemp -d "$cache/work.XXXXXX")
xvfb=
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    # Every process still running in one of our roots (a program left behind) ends first.
    local p
    for p in /proc/[0-9]*; do
        case "$(readlink "$p/root" 2>/dev/null)" in "$work"/*) kill -9 "${p#/proc/}" 2>/dev/null || true ;; esac
    done
    # Mounts live only in the namespaces of the second stage; --one-file-system keeps rm from
    # ever crossing into one that is somehow still there.
    if findmnt -rn -o TARGET | grep -q "^$work/"; then
        echo "FAIL: something is still mounted below $work; left in place"
    else
        rm -rf --one-file-system "$work"
    fi
}
trap cleanup EXIT

if [ ! -f "$tarball" ] || [ -n "$(find "$tarball" -mtime +7)" ]; then
    say "debootstrap --variant=minbase bookworm $mirror (cached in $tarball)"
    fresh=$work/debootstrap
    if ! unshare --mount --propagation private debootstrap --variant=minbase bookworm "$fresh" "$mirror" \
        >"$work/debootstrap.log" 2>&1; then
        tail -n 20 "$work/debootstrap.log"
        skip "debootstrap could not make a root from $mirror"
    fi
    tar -C "$fresh" --numeric-owner -cf "$tarball.new" .
    mv "$tarball.new" "$tarball"
    rm -rf --one-file-system "$fresh"
fi

# The checkout a newcomer has: the tracked files and the new ones, nothing built.
copy_source() {
    local to=$1
    mkdir -p "$to"
    # A build tree inside the checkout (with this test's roots in it) is never part of it.
    local inner=//
    case "$build/" in "$src"/*) inner=${build#"$src"/}/ ;; esac
    if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        (cd "$src" && git ls-files -z --cached --others --exclude-standard | grep -zv "^$inner" |
            tar --null --no-recursion -T - -cf -) | tar -C "$to" -xf -
    else
        tar -C "$src" --exclude='./build*' --exclude="./$inner" --exclude=./.git -cf - . | tar -C "$to" -xf -
    fi
}

new_root() {
    local root=$work/$1
    mkdir "$root"
    tar -C "$root" --numeric-owner -xf "$tarball"
    {
        echo "deb $mirror bookworm main"
        [ -z "$updates" ] || echo "deb ${updates%/} bookworm-updates main"
        [ -z "$security" ] || echo "deb ${security%/} bookworm-security main"
    } >"$root/etc/apt/sources.list"
    # Packages must not start their services in a chroot (Debian's usual guard for it).
    printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
    chmod 0755 "$root/usr/sbin/policy-rc.d"
    cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
    # The newcomer answers apt's "Do you want to continue?" with yes.
    echo 'APT::Get::Assume-Yes "true";' >"$root/etc/apt/apt.conf.d/90newcomer-says-yes"
    copy_source "$root/root/tintaro"
    chroot "$root" dpkg-query -W -f='${Package}\n' | sort >"$work/$1.before"
}

in_root() { # ROOT X11-DIR SCRIPT
    unshare --mount --propagation private "$0" --inside "$work/$1" "$cache/archives" "$2" "$3"
}

installed() { # ROOT: the packages the recipe installed, by name
    chroot "$work/$1" dpkg-query -W -f='${Package}\n' | sort | comm -13 "$work/$1.before" - | tr '\n' ' '
    echo
}

# A failure for want of the mirror is no verdict on the recipe.
mirror_failed() { grep -qE "Temporary failure resolving|Could not resolve|Unable to connect|Could not connect|Network is unreachable" "$1"; }

# The indented commands of the README's section "From the Debian package", in order.
package_recipe() {
    awk '/^### From the Debian package/ { on = 1; next } on && /^#/ { exit }
         on && /^    [^ ]/ { block = 1; sub(/^    /, ""); print; next }
         on && block && !/^    / && !/^$/ { exit }' "$src/README.md"
}

fail=0
times=()
run_recipe() {
    local start=$SECONDS status=0 log=$work/run.log
    say "recipe run: scripts/run.sh in a fresh root"
    new_root run
    # An X server of our own; it picks a free display and writes its number.
    Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" >/dev/null 2>&1 &
    xvfb=$!
    local tries=0 display
    until [ -s "$work/display" ]; do
        tries=$((tries + 1)); [ $tries -lt 200 ] || skip "Xvfb did not start"
        sleep 0.05
    done
    display=$(cat "$work/display")
    DISPLAY_FOR_ROOT=:$display in_root run "/tmp/.X11-unix/X$display" 'cd /root/tintaro && exec scripts/run.sh' >"$log" 2>&1 &
    local pid=$! window= deadline=$((SECONDS + 2700))
    # The install and the build come first; the window must then appear while the program runs.
    while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
        window=$(DISPLAY=:$display xwininfo -root -tree 2>/dev/null | awk '/"Tintaro V4\.1 / { print $1; exit }')
        if [ -n "$window" ] && DISPLAY=:$display xwininfo -id "$window" | grep -q 'Map State: IsViewable'; then
            break
        fi
        window=
        sleep 2
    done
    if [ -n "$window" ]; then
        local title
        title=$(DISPLAY=:$display xwininfo -id "$window" 2>/dev/null | sed -n 's/^xwininfo: Window id: [^"]*"\(.*\)"$/\1/p')
        # The program ends first; then the second stage returns by itself.
        for p in /proc/[0-9]*; do
            case "$(readlink "$p/root" 2>/dev/null)" in "$work/run") kill "${p#/proc/}" 2>/dev/null || true ;; esac
        done
        wait "$pid" 2>/dev/null || true
        tail -n 5 "$log"
        echo "run: the window \"$title\" is mapped"
        echo "run: installed on the fresh root: $(installed run)"
    else
        if kill -0 "$pid" 2>/dev/null; then
            echo "run: no window after $((SECONDS - start)) s"
            status=124
            for p in /proc/[0-9]*; do
                case "$(readlink "$p/root" 2>/dev/null)" in "$work/run") kill -9 "${p#/proc/}" 2>/dev/null || true ;; esac
            done
        fi
        wait "$pid" || status=$?
        tail -n 40 "$log"
        mirror_failed "$log" && skip "the mirror $mirror cannot be reached"
        echo "FAIL: scripts/run.sh ended with $status before its window was mapped"
        fail=1
    fi
    times+=("run $((SECONDS - start)) s")
}

package_recipe_run() {
    local start=$SECONDS status=0 log=$work/package.log recipe
    recipe=$(package_recipe)
    [ -n "$recipe" ] || { echo "FAIL: no commands under \"From the Debian package\" in README.md"; fail=1; return; }
    say "recipe package: the README's commands in a fresh root:"
    sed 's/^/    /' <<<"$recipe"
    new_root package
    # Each command as the README prints it, then a look at what apt installed.
    in_root package "" "cd /root/tintaro
$recipe
dpkg-query -W -f='\${Package} \${Version} \${Status}\n' tintaro
test -x /usr/bin/tintaro && tintaro-send --version && tintaro-bridge --version" >"$log" 2>&1 || status=$?
    tail -n 25 "$log"
    if [ "$status" -ne 0 ]; then
        mirror_failed "$log" && skip "the mirror $mirror cannot be reached"
        echo "FAIL: the package recipe ended with $status"
        fail=1
    else
        echo "package: installed on the fresh root: $(installed package)"
        # The bridge enabled as the README says, then removed and purged: nothing of its unit
        # may be left (systemd comes in only for systemctl; it does not run in the chroot).
        say "package: systemctl enable tintaro-bridge, apt remove, apt purge"
        in_root package "" "apt-get install -y --no-install-recommends systemd >/dev/null
systemctl enable tintaro-bridge
ls -l /etc/systemd/system/multi-user.target.wants/tintaro-bridge.service
apt remove tintaro
apt purge tintaro
left=\$(find /etc/systemd /var/lib/systemd /usr/lib/systemd -name '*tintaro*' 2>/dev/null || true)
if [ -n \"\$left\" ]; then echo 'left after apt purge tintaro:'; ls -l \$left; exit 1; fi
echo 'nothing of tintaro-bridge.service is left after the purge'" >"$log.purge" 2>&1 || status=$?
        grep -v '^\(Reading\|Building\|Get:\|Fetched\|Selecting\|Preparing\|Unpacking\|Setting up\|Processing\|(Reading\)' "$log.purge" | tail -n 20
        if [ "$status" -ne 0 ]; then
            mirror_failed "$log.purge" && skip "the mirror $mirror cannot be reached"
            echo "FAIL: enabling the bridge and purging the package left something behind or failed ($status)"
            fail=1
        fi
    fi
    times+=("package $((SECONDS - start)) s")
}

for recipe in "${recipes[@]}"; do
    case $recipe in
        run) run_recipe ;;
        package) package_recipe_run ;;
        *) echo "unknown recipe $recipe"; exit 2 ;;
    esac
done
echo "times: ${times[*]}"
[ "$fail" -eq 0 ] && echo "the README's recipes work on a fresh Debian 12"
exit "$fail"
