#!/usr/bin/env bash
# Runs a Windows program under Wine for the cross build's tests: quiet, in a UTF-8 locale, in the
# build's own Wine prefix (made on first use), never the user's ~/.wine.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${VELQA_WINEPREFIX:-$top/build/windows/wine-prefix}
export WINEDEBUG=-all
export LANG=C.UTF-8 LC_ALL=C.UTF-8
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEARCH=win64

wine=$(command -v wine64 || true)
[[ -n $wine ]] || wine=/usr/lib/wine/wine64

# The first run makes the prefix; parallel first runs wait for it instead of racing.
if [[ ! -f $WINEPREFIX/system.reg ]]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    exec 9>"$WINEPREFIX.lock"
    flock 9
    if [[ ! -f $WINEPREFIX/system.reg ]]; then
        "$wine" wineboot --init >/dev/null 2>&1 || true
    fi
    exec 9>&-
fi

exec "$wine" "$@"
