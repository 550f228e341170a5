#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ in a tree of their own (clang,
# -fsanitize=fuzzer,address,undefined) and runs each for a bounded time on its
# seeds, the deep-nesting seeds and the JSON dictionary.
#
#   scripts/fuzz.sh                      every target, 15 s each
#   scripts/fuzz.sh --seconds 600 frame  one target (fuzz_frame) for ten minutes
#   scripts/fuzz.sh --list               the targets
# The tree is build/test/fuzz (QV_TEST_BUILD_ROOT overrides the build/test part);
# what a run finds is kept in its work/<target> folder, a crash as crash-* there.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TREE="${QV_TEST_BUILD_ROOT:-$ROOT/build/test}/fuzz"
SECONDS_EACH=15
LIST=0
TARGETS=()
while [ $# -gt 0 ]; do
    case "$1" in
        --seconds) SECONDS_EACH="${2:?--seconds wants a number}"; shift 2 ;;
        --list) LIST=1; shift ;;
        --help|-h) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        -*) echo "fuzz.sh: unknown option '$1' (see --help)" >&2; exit 2 ;;
        *) TARGETS+=("$1"); shift ;;
    esac
done

ALL=()
for seeds in "$ROOT"/fuzz/corpus/*/; do
    name="$(basename "$seeds")"
    [ "$name" = deep ] || ALL+=("$name")
done
if [ "$LIST" = 1 ]; then printf '%s\n' "${ALL[@]}"; exit 0; fi
[ "${#TARGETS[@]}" -gt 0 ] || TARGETS=("${ALL[@]}")

JOBS="${QV_JOBS:-$(nproc 2>/dev/null || echo 2)}"
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$TREE" -G Ninja -DQV_FUZZ=ON -DQV_BUILD_DESKTOP=OFF \
    -DQV_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1" >/dev/null
cmake --build "$TREE" -j "$JOBS" --target "${TARGETS[@]/#/fuzz_}"

failed=0
for name in "${TARGETS[@]}"; do
    work="$TREE/work/$name"
    mkdir -p "$work/corpus"
    printf 'fuzz_%s: %s s\n' "$name" "$SECONDS_EACH"
    # The first folder collects what the run finds; the seeds stay as they are.
    if ! UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        "$TREE/fuzz/fuzz_$name" "$work/corpus" "$ROOT/fuzz/corpus/$name" "$ROOT/fuzz/corpus/deep" \
        -dict="$ROOT/fuzz/json.dict" -max_total_time="$SECONDS_EACH" -max_len=65536 -timeout=10 \
        -artifact_prefix="$work/" -print_final_stats=1 >"$work/log" 2>&1; then
        failed=1
        echo "fuzz_$name FAILED; the input is in $work/, the report:" >&2
        grep -A40 -m1 -E '^==[0-9]+==ERROR|runtime error|deadly signal' "$work/log" >&2 || tail -40 "$work/log" >&2
    else
        grep -E '^stat::number_of_executed_units' "$work/log" | sed 's/^stat::/  /'
    fi
done
exit "$failed"
