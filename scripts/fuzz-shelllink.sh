#!/usr/bin/env bash
# Runs the shell-link parser's libFuzzer target for a bounded time: scripts/fuzz-shelllink.sh
# [seconds]. Builds it with clang in build/fuzz (AddressSanitizer, UndefinedBehaviorSanitizer and
# the fuzzer's coverage), seeds the corpus with the real shortcut samples and prints the
# executions reached.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build="$top/build/fuzz"

flags="-g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DVELQA_FUZZ=ON -DVELQA_TESTS=OFF >/dev/null
cmake --build "$build" -j 4 --target velqa_shelllink_fuzzer

seeds="$build/seeds/shelllink"
corpus="$build/corpus/shelllink"
rm -rf "$seeds"
mkdir -p "$seeds" "$corpus"
find "$top/../shared/testdata/lnk" -name '*.lnk' -size -64k -exec cp {} "$seeds" \;

export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
log="$build/fuzz-shelllink.log"
"$build/bin/velqa_shelllink_fuzzer" -max_total_time="$seconds" -max_len=16384 -timeout=20 \
    -print_final_stats=1 "$corpus" "$seeds" 2>&1 | tee "$log" |
    grep -E '^(#|stat::|==|SUMMARY)' | tail -8
executions=$(grep -Eo 'stat::number_of_executed_units: [0-9]+' "$log" | grep -Eo '[0-9]+$' || true)
echo "fuzz shelllink: ${executions:-0} executions in ${seconds} s"
