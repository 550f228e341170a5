#!/usr/bin/env bash
# Screenshots of every screen but the wallet's, taken from the real window
# under a virtual display, written as PNGs to a temporary folder (printed at
# the end) for a person to look at.
#   scripts/screenshots.sh [--build DIR] [test filter, e.g. --gtest_filter=ScreenTour.*]
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/dev
if [ "${1:-}" = --build ]; then
    build=$2
    shift 2
fi
command -v xvfb-run >/dev/null || { echo "screenshots: needs xvfb-run (apt-get install xvfb)" >&2; exit 2; }
cmake --build "$build" --target desktop_screen_tour >/dev/null
out=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-shots.XXXXXX")
QV_SHOT_DIR="$out" xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$build/tests/desktop/desktop_screen_tour" "$@" >"$out/tour.log" 2>&1 || {
    tail -40 "$out/tour.log" >&2
    echo "screenshots: the tour stopped early; what it took is in $out" >&2
    exit 1
}
ls "$out"/*.png | wc -l | xargs printf "screenshots: %s pictures in "
echo "$out"
