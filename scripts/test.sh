#!/usr/bin/env bash
# Installs what the build and the tests need, checks the house rules
# (scripts/check-rules.sh: include layers, wrapped headers, formatting), then
# builds and runs every test:
#   1. the full build with warnings as errors, every test (ctest), and the
#      benchmarks at tiny sizes (scripts/bench.sh --quick);
#   2. an ASan+UBSan build, every test (window and benchmarks left out);
#   3. a TSan build of the threaded tests (label "tsan");
#   4. the libFuzzer targets of fuzz/, each for a short time (scripts/fuzz.sh).
# The PostgreSQL tests run on a throwaway cluster started here.
#
#   scripts/test.sh               all four
#   scripts/test.sh --no-install  skip installing the system packages
#   scripts/test.sh --only main|asan|tsan|fuzz
# Build trees go under build/test/ (QV_TEST_BUILD_ROOT overrides).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_ROOT="${QV_TEST_BUILD_ROOT:-$ROOT/build/test}"
INSTALL=1
ONLY=""
while [ $# -gt 0 ]; do
    case "$1" in
        --no-install) INSTALL=0; shift ;;
        --only) ONLY="${2:-}"; shift 2 ;;
        --help|-h) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "test.sh: unknown option '$1' (see --help)" >&2; exit 2 ;;
    esac
done
case "$ONLY" in ""|main|asan|tsan|fuzz) ;; *) echo "test.sh: --only wants main, asan, tsan or fuzz" >&2; exit 2 ;; esac

if [ "$INSTALL" = 1 ]; then
    "$ROOT/scripts/install-deps.sh"   # uses sudo itself when not run as root
fi

JOBS="${QV_JOBS:-$(nproc 2>/dev/null || echo 2)}"  # QV_JOBS: parallel jobs

# Line tables only (-g1) are enough for test failures and sanitizer reports and
# keep the builds within CI's time on two cores; the sanitizer builds use -O1.
configure() {  # configure DIR OPTFLAGS [cmake options...]
    local dir="$1" opt="$2"
    shift 2
    cmake -S "$ROOT" -B "$dir" -G Ninja -DQV_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$opt -g1 -DNDEBUG" \
        "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$opt -g1 -DNDEBUG" "$@" >/dev/null
}

run_ctest() {  # run_ctest DIR [ctest options...]
    local dir="$1"
    shift
    ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$JOBS" "$@"
}

step() { printf '\n=== %s ===\n' "$*"; }

# A throwaway PostgreSQL cluster for the tests of the PostgreSQL store and of
# several instances on it (scripts/pg-test-cluster.sh), stopped on exit. Where
# it cannot start, those tests are skipped and say so.
if [ "$ONLY" != fuzz ]; then
    PG_STATE="$(mktemp -d)"
    stop_pg() {
        "$ROOT/scripts/pg-test-cluster.sh" stop "$PG_STATE"
        rm -rf "$PG_STATE"
    }
    trap stop_pg EXIT
    step "throwaway PostgreSQL cluster"
    if QV_TEST_POSTGRES_URL="$("$ROOT/scripts/pg-test-cluster.sh" start "$PG_STATE")"; then
        export QV_TEST_POSTGRES_URL
        echo "PostgreSQL for the tests: $QV_TEST_POSTGRES_URL"
    else
        unset QV_TEST_POSTGRES_URL
        echo "test.sh: PostgreSQL did not start: the PostgreSQL tests will be SKIPPED" >&2
    fi
fi

if [ -z "$ONLY" ] || [ "$ONLY" = main ]; then
    step "house rules: include layers, wrapped headers, formatting"
    "$ROOT/scripts/check-rules.sh"
fi

if [ -z "$ONLY" ] || [ "$ONLY" = main ]; then
    step "build with warnings as errors, every test"
    configure "$BUILD_ROOT/main" -O2
    cmake --build "$BUILD_ROOT/main" -j "$JOBS"
    run_ctest "$BUILD_ROOT/main"
    step "benchmarks at tiny sizes (they keep working; no timing is checked)"
    QV_BENCH_BUILD="$BUILD_ROOT/main" "$ROOT/scripts/bench.sh" --quick
fi

if [ -z "$ONLY" ] || [ "$ONLY" = asan ]; then
    step "ASan + UBSan build, every test"
    configure "$BUILD_ROOT/asan" -O1 -DQV_SANITIZE=address -DQV_BUILD_DESKTOP=OFF -DQV_BUILD_BENCH=OFF
    cmake --build "$BUILD_ROOT/asan" -j "$JOBS"
    ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        run_ctest "$BUILD_ROOT/asan"
fi

if [ -z "$ONLY" ] || [ "$ONLY" = tsan ]; then
    step "TSan build, the threaded tests"
    configure "$BUILD_ROOT/tsan" -O1 -DQV_SANITIZE=thread -DQV_BUILD_DESKTOP=OFF -DQV_BUILD_BENCH=OFF
    # Only the test programs that carry a "tsan" test are built.
    mapfile -t TSAN_TARGETS < <(grep -l 'LABELS tsan' "$ROOT"/tests/*/CMakeLists.txt |
        xargs grep -ho 'qv_tests([A-Za-z0-9_]*' | sed 's/qv_tests(//' | sort -u)
    if [ "${#TSAN_TARGETS[@]}" -eq 0 ]; then
        echo "test.sh: no test is labelled tsan" >&2
        exit 1
    fi
    cmake --build "$BUILD_ROOT/tsan" -j "$JOBS" --target "${TSAN_TARGETS[@]}"
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" run_ctest "$BUILD_ROOT/tsan" -L tsan
fi

if [ -z "$ONLY" ] || [ "$ONLY" = fuzz ]; then
    # About three minutes in all, whatever the number of cores: the targets run
    # one after the other, each a single process.
    step "fuzz targets, ${QV_FUZZ_SECONDS:-15} s each"
    "$ROOT/scripts/fuzz.sh" --seconds "${QV_FUZZ_SECONDS:-15}"
fi

step "all tests passed"
