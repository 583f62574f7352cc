#!/usr/bin/env bash
# Rebuilds the page into a scratch folder and fails when the committed dist/ differs from it, so
# the page the program embeds can never go stale against ui/. Needs ui/node_modules (npm ci).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

(cd "$top/ui" && npm run --silent build -- --outDir "$scratch/dist" --emptyOutDir --logLevel warn)
if ! diff -r "$top/dist" "$scratch/dist"; then
    echo "dist/ differs from a fresh build of ui/: run 'npm run build' in ui/ and commit dist/" >&2
    exit 1
fi
echo "dist/ matches a fresh build of ui/"
