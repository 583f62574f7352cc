#!/usr/bin/env bash
# Builds the project and runs every test: the sanitizer build runs the whole suite, the
# optimised build is built too (and runs the window tests, whose toolkit is not ours to chase),
# and the Windows cross build runs its tests under Wine.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

bash scripts/install-deps.sh
# The committed page and icons must be what their sources build, and every C++ file formatted.
bash scripts/check-page.sh
bash scripts/check-icons.sh
bash scripts/check-format.sh

jobs=$(nproc)
cmake --preset asan -G Ninja -DVELQA_WERROR=ON
cmake --build --preset asan -j "$jobs"
cmake --preset default -G Ninja -DVELQA_WERROR=ON
cmake --build --preset default -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --preset asan -j "$jobs" --label-exclude window
# Each window test starts its own X server and web view: fewer at once keeps them steady.
ctest --preset default -j 4 --label-regex window --no-tests=ignore
# Downloads under an address-space limit, which the sanitizer build cannot run under.
ctest --preset default --label-regex address-space

# Bounded fuzzing of the readers of outside input, on seed corpora of their fixtures.
bash scripts/fuzz.sh zip 60
bash scripts/fuzz.sh shelllink 30
bash scripts/fuzz.sh url 20
bash scripts/fuzz.sh command_line 20
bash scripts/fuzz.sh asset_path 20
bash scripts/fuzz.sh http_response 30

# The Windows side: the mingw libraries (built once per machine), the cross build, its tests.
VELQA_JOBS=$jobs bash scripts/test-windows.sh
