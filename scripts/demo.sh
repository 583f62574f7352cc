#!/usr/bin/env bash
# The program's main job: a complete update against a local sample (see tests/e2e/demo.py).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh
cmake --preset default -G Ninja >/dev/null
cmake --build --preset default -j "$(nproc)"
VELQA_BIN_DIR="$top/build/default/bin" exec python3 tests/e2e/demo.py
