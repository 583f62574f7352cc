#!/usr/bin/env bash
# Runs a libFuzzer target for a bounded time: scripts/fuzz.sh <target> <seconds>.
# Builds it with clang in build/fuzz (AddressSanitizer and the fuzzer's coverage), seeds the
# corpus with that target's test fixtures and prints the executions reached.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
target=${1:?usage: fuzz.sh <target> <seconds>}
seconds=${2:-60}
build="$top/build/fuzz"

flags="-g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DVELQA_FUZZ=ON -DVELQA_TESTS=OFF >/dev/null
cmake --build "$build" -j 4 --target "velqa_${target}_fuzzer"

seeds="$build/seeds/$target"
corpus="$build/corpus/$target"
rm -rf "$seeds"
mkdir -p "$seeds" "$corpus"
case "$target" in
    zip)
        cmake --build "$build" -j 4 --target velqa_zip_seed_writer
        python3 "$top/tests/zip/make_fixtures.py" "$seeds/all"
        "$build/bin/velqa_zip_seed_writer" "$seeds/all"
        # Small seeds keep every run quick; the large fixtures add only bigger copies of the same.
        find "$seeds/all" -maxdepth 1 -type f -size -64k -exec cp {} "$seeds" \;
        rm -rf "$seeds/all"
        ;;
    shelllink)
        # Shortcuts written by Windows programs, the damaged ones included.
        find "$top/tests/shelllink/samples" -name '*.lnk' -size -64k -exec cp {} "$seeds" \;
        ;;
    # The texts of their test tables, and each table row's texts joined by NUL bytes.
    url)
        python3 "$top/fuzz/table_seeds.py" "$seeds" "$top"/tests/url/*.cpp
        ;;
    command_line)
        python3 "$top/fuzz/table_seeds.py" "$seeds" "$top/tests/main/command_line_match_test.cpp"
        ;;
    asset_path)
        python3 "$top/fuzz/table_seeds.py" "$seeds" "$top/tests/assets/serve_asset_test.cpp"
        ;;
    http_response)
        python3 "$top/fuzz/table_seeds.py" "$seeds" "$top/tests/http/raw_response_test.cpp"
        ;;
esac

export ASAN_OPTIONS=detect_leaks=1
# The target writes and deletes a small tree per run; a memory file system keeps that cheap.
[[ -d /dev/shm && -w /dev/shm ]] && export TMPDIR=/dev/shm
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
log="$build/fuzz-$target.log"
"$build/bin/velqa_${target}_fuzzer" -max_total_time="$seconds" -max_len=65536 -timeout=20 \
    -print_final_stats=1 "$corpus" "$seeds" 2>&1 | tee "$log" | grep -E '^(#|stat::|==|SUMMARY)' | tail -8
executions=$(grep -Eo 'stat::number_of_executed_units: [0-9]+' "$log" | grep -Eo '[0-9]+$' || true)
echo "fuzz $target: ${executions:-0} executions in ${seconds} s"
