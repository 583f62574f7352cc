#!/usr/bin/env bash
# Draws the icons afresh into a scratch folder and fails when a committed icon file differs, so
# the icons and the embedded window icon can never go stale against icons/source.svg.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

bash "$top/tools/make-icons.sh" "$scratch"
generated=(icons/32x32.png icons/128x128.png icons/128x128@2x.png icons/icon.icns icons/icon.ico
    icons/32x32.rgba src/main/default_window_icon_data.inc)
stale=0
for file in "${generated[@]}"; do
    if ! cmp -s "$top/$file" "$scratch/$file"; then
        echo "$file differs from a fresh run of tools/make-icons.sh" >&2
        stale=1
    fi
done
if ((stale)); then
    echo "run tools/make-icons.sh and commit the icon files" >&2
    exit 1
fi
echo "the icon files match a fresh run of tools/make-icons.sh"
