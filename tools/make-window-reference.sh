#!/usr/bin/env bash
# Draws tests/main/reference/window.png again: builds the optimised build, starts the program under
# a private Xvfb the way the window test does, and keeps its screenshot once the page has come to
# rest. Look at the new picture before committing it: the test compares every later run with it.
#
# Usage: tools/make-window-reference.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

cmake --preset default -G Ninja >/dev/null
cmake --build --preset default --target velqa_window_tests
VELQA_UPDATE_WINDOW_REFERENCE=1 build/default/bin/velqa_window_tests \
    --gtest_filter='KioskWindow.TheWaitingCardIsDrawnLikeItsReference'
echo "wrote tests/main/reference/window.png"
