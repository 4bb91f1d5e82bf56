#!/usr/bin/env bash
# Installs what is missing, builds everything twice (plain and with ASan+UBSan) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

# Every test has a home of its own; the suite must leave the tester's home as it was. Compared:
# the names at the top of $HOME, and every entry (size, time) of its configuration, data and
# cache folders (the compiler cache aside, it is not written by tests).
home_listing() {
  {
    find "$HOME" -mindepth 1 -maxdepth 1 -printf '%P %y\n'
    for folder in .config .local .cache .qttest; do
      if [ -d "$HOME/$folder" ]; then
        find "$HOME/$folder" -xdev -path "$HOME/.cache/ccache" -prune -o -printf '%P %y %s %T@\n'
      fi
    done
  } | LC_ALL=C sort
}
# ctest with its arguments, then the check of the home.
ctest_keeping_home() {
  local before
  before=$(home_listing)
  ctest "$@"
  if ! diff <(printf '%s\n' "$before") <(home_listing) >&2; then
    echo "test.sh: the tests changed $HOME (lines above: < before, > after)" >&2
    exit 1
  fi
}

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTINTARO_BUILD_TESTS=ON -DTINTARO_SANITIZE=OFF >/dev/null
cmake --build build -j"$jobs"
ctest_keeping_home --test-dir build --no-tests=error --output-on-failure -j"$jobs"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTINTARO_BUILD_TESTS=ON -DTINTARO_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest_keeping_home --test-dir build-asan --no-tests=error --output-on-failure -j"$jobs" -LE "vm|fuzz|packaging|setup"
