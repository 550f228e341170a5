#!/usr/bin/env bash
# Checks the house rules that a reviewer would otherwise have to catch:
#   1. layers: a folder includes only itself and the folders added before it
#      in the top-level CMakeLists.txt (platform first, then the subsystems
#      bottom up); tests/, bench/ and fuzz/ may include any of them;
#   2. SDL, ImGui, Beast/Asio and curl headers appear only where their
#      wrappers live (platform/net, desktop/, the reference server's socket
#      layer) and in the tests and benchmarks of those wrappers;
#   3. every C++ source is formatted as .clang-format says.
#
#   scripts/check-rules.sh           all checks, exit 1 on any finding
#   scripts/check-rules.sh --fix     reformat the tree in place first
# CLANG_FORMAT overrides the formatter program.
set -uo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT" || exit 2
FORMAT="${CLANG_FORMAT:-clang-format}"
FIX=0
case "${1:-}" in
    "") ;;
    --fix) FIX=1 ;;
    *) echo "check-rules.sh: unknown option '$1'" >&2; exit 2 ;;
esac

# The sources: tracked files when this is a git checkout (so build trees and
# stray files are left out), else everything outside build/.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t SOURCES < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' |
        while read -r f; do [ -f "$f" ] && echo "$f"; done)
else
    mapfile -t SOURCES < <(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) \
        -type f -print | sed 's|^\./||')
fi
if [ "${#SOURCES[@]}" -eq 0 ]; then
    echo "check-rules.sh: no sources found" >&2
    exit 2
fi

FAILED=0
fail() { echo "$*"; FAILED=1; }

# --- 1. layer order ---------------------------------------------------------
# The order of add_subdirectory() in CMakeLists.txt is the layer order.
mapfile -t LAYERS < <(sed -nE 's/^\s*add_subdirectory\(\s*([a-z_]+)\s*\).*/\1/p' CMakeLists.txt)
declare -A RANK=()
for i in "${!LAYERS[@]}"; do RANK[${LAYERS[$i]}]=$i; done
FREE=" tests bench fuzz "   # above every layer, and free to include one another
for free in $FREE; do RANK[$free]=1000; done

for f in "${SOURCES[@]}"; do
    top="${f%%/*}"
    [ -n "${RANK[$top]:-}" ] || continue
    [[ "$FREE" == *" $top "* ]] && continue
    mine=${RANK[$top]}
    while IFS=: read -r line target; do
        dir="${target%%/*}"
        [ "$dir" != "$target" ] || continue            # a file beside this one
        [ -n "${RANK[$dir]:-}" ] || continue            # not a project folder
        if [ "$dir" != "$top" ] && [ "${RANK[$dir]}" -ge "$mine" ]; then
            fail "$f:$line: $top/ includes \"$target\", a layer at or above it"
        fi
    done < <(grep -nE '^\s*#\s*include\s*"' "$f" | sed -E 's/^([0-9]+):.*"([^"]+)".*/\1:\2/')
done

# --- 2. third-party front-end and transport headers -------------------------
WRAPPED='^\s*#\s*include\s*[<"](SDL[^/]*\.h|SDL2/|imgui|backends/imgui|boost/beast|boost/asio|curl/)'
wrapped_allowed() {
    case "$1" in
        platform/net/* | desktop/*) return 0 ;;
        devserver/BeastServer.cpp) return 0 ;;           # the server's socket layer
        tests/net/* | tests/desktop/* | bench/desktop_bench.cpp | bench/net_bench.cpp) return 0 ;;
        bench/load_bench.cpp) return 0 ;;                # the open-loop load generator
        *) return 1 ;;
    esac
}
for f in "${SOURCES[@]}"; do
    wrapped_allowed "$f" && continue
    while IFS= read -r hit; do
        fail "$f:${hit%%:*}: includes ${hit#*:} outside the folders that wrap it"
    done < <(grep -nE "$WRAPPED" "$f" | sed -E 's/^([0-9]+):\s*#\s*include\s*/\1:/')
done

# --- 3. formatting ----------------------------------------------------------
if ! command -v "$FORMAT" >/dev/null 2>&1; then
    fail "check-rules.sh: $FORMAT not found (scripts/install-deps.sh installs it)"
else
    if [ "$FIX" = 1 ]; then
        printf '%s\0' "${SOURCES[@]}" | xargs -0 "$FORMAT" -i
    fi
    unformatted=$(printf '%s\0' "${SOURCES[@]}" |
        xargs -0 "$FORMAT" --dry-run --Werror 2>&1 | grep -oE '^[^:]+\.(cpp|h):' | sort -u | tr -d ':')
    for f in $unformatted; do
        fail "$f: not formatted (run: $FORMAT -i $f)"
    done
fi

if [ "$FAILED" = 0 ]; then
    echo "check-rules.sh: layers, wrapped headers and formatting are in order (${#SOURCES[@]} files)"
fi
exit "$FAILED"
