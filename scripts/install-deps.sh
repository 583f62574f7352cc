#!/usr/bin/env bash
# Installs everything the project needs on a Debian 12 machine. Safe to run again: it installs
# only what is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git python3
    libboost1.81-dev libboost-json1.81-dev
    libssl-dev openssl zlib1g-dev libbz2-dev libzstd-dev libbrotli-dev libutf8proc-dev libidn2-dev
    libgtest-dev googletest
    libgtk-3-dev libwebkit2gtk-4.1-dev xvfb xauth x11-utils xdotool
    clang libclang-rt-14-dev
    zip unzip libarchive-tools p7zip-full time curl tinyproxy util-linux
    chromium
    imagemagick librsvg2-bin icnsutils
    # The window's reference picture is drawn with these fonts (Helvetica and Arial resolve to them).
    fonts-urw-base35
    # The Windows cross build and its tests under Wine (scripts/test-windows.sh).
    g++-mingw-w64-x86-64-posix wine wine64 libz-mingw-w64-dev osslsigncode
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done

# Node.js may come from another source than Debian's (with npm inside); take Debian's only when absent.
command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)

if ((${#missing[@]})); then
    echo "installing: ${missing[*]}"
    sudo_cmd=()
    [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
fi

# tinyproxy's packaged service is not wanted: tests start their own on loopback.
if command -v systemctl >/dev/null 2>&1 && systemctl is-active --quiet tinyproxy 2>/dev/null; then
    systemctl stop tinyproxy || true
fi

top=$(cd "$(dirname "$0")/.." && pwd)
if [[ -f "$top/ui/package-lock.json" ]]; then
    (cd "$top/ui" && npm ci --no-audit --no-fund --loglevel=error)
fi
