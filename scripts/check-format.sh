#!/usr/bin/env bash
# Fails when a C++ source differs from what clang-format makes of it with the repository's
# .clang-format, and names each such file. Generated tables (*.inc) are left as their tools
# write them.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

mapfile -d '' sources < <(find src tests fuzz bench tools -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
# One run over all files; each difference is reported as "<file>:<line>:<column>: error: ...".
if report=$(clang-format --dry-run --Werror "${sources[@]}" 2>&1); then
    echo "format: ${#sources[@]} C++ files as .clang-format says"
    exit 0
fi
mapfile -t drifted < <(grep -oE '^[^:]+:[0-9]+:[0-9]+: error' <<<"$report" | cut -d: -f1 | sort -u)
if ((${#drifted[@]} == 0)); then
    echo "$report" >&2
    exit 1
fi
printf '%s is not formatted as .clang-format says\n' "${drifted[@]}" >&2
echo "run: clang-format -i ${drifted[*]}" >&2
exit 1
