#!/usr/bin/env bash
# The Windows part of the tests: installs what is missing, builds the mingw libraries once per
# machine, cross-builds the `windows` preset and runs its tests under Wine, in the build's own
# Wine prefix with one wineserver started and warmed before CTest (a cold one can hang a parallel
# first run) and ended afterwards. Prints how long each phase took.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
jobs=${VELQA_JOBS:-4}

export VELQA_WINEPREFIX=$top/build/windows/wine-prefix
export WINEPREFIX=$VELQA_WINEPREFIX WINEDEBUG=-all WINEARCH=win64

phase() {
    local name=$1
    shift
    local started=$SECONDS
    "$@"
    echo "windows: $name took $((SECONDS - started)) s"
}

stop_wineserver() {
    wineserver -k 2>/dev/null || true
}

phase "installing packages" bash scripts/install-deps.sh
phase "mingw libraries" bash scripts/build-mingw-deps.sh
configure() {
    cmake --preset windows -DVELQA_WERROR=ON >/dev/null
}
phase "configuring" configure

# The build already runs the test programs (to list their cases), so Wine is up before it.
mkdir -p "$WINEPREFIX"
trap stop_wineserver EXIT
warm_up() {
    # A wineserver already serving this prefix (left by an earlier run) is used as it is.
    wineserver -p 2>/dev/null || true
    scripts/wine-run.sh cmd /c exit
}
phase "starting Wine" warm_up
phase "building" cmake --build --preset windows -j "$jobs"
phase "testing" ctest --preset windows -j "$jobs" --timeout 120
