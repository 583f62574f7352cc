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

# The first run makes the prefix; parallel first runs wait for it instead of racing. A running
# wineserver writes system.reg only some seconds later, so a marker tells that the prefix is
# made; the services that wineboot leaves running must not inherit the lock, or they hold it for
# as long as they run.
made=$WINEPREFIX/.velqa-prefix-made
if [[ ! -f $made && ! -f $WINEPREFIX/system.reg ]]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    exec 9>"$WINEPREFIX.lock"
    flock 9
    if [[ ! -f $made && ! -f $WINEPREFIX/system.reg ]]; then
        "$wine" wineboot --init >/dev/null 2>&1 9>&- || true
        touch "$made"
    fi
    exec 9>&-
fi

exec "$wine" "$@"
