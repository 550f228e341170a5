#!/usr/bin/env bash
# Builds Release, runs the benchmarks that exist and prints one table: each
# figure, its reference measured in the same run, the ratio, and the goal,
# with the machine's core count.
#
#   scripts/bench.sh            the full sizes (a few minutes)
#   scripts/bench.sh --quick    tiny sizes, in seconds: the benchmarks keep
#                               working (scripts/test.sh runs it); no goal is
#                               checked
# QV_BENCH_BUILD=DIR uses an existing build tree instead of build/bench.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
QUICK=0
case "${1:-}" in
    "") ;;
    --quick) QUICK=1 ;;
    --help|-h) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "bench.sh: unknown option '$1' (see --help)" >&2; exit 2 ;;
esac

BUILD="${QV_BENCH_BUILD:-$ROOT/build/bench}"
JOBS="${QV_JOBS:-$(nproc 2>/dev/null || echo 2)}"
if [ -z "${QV_BENCH_BUILD:-}" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_BENCH=ON >/dev/null
fi
targets=(bench_link bench_messaging bench_contacts bench_net bench_server bench_load)
if grep -q '^QV_BUILD_DESKTOP:BOOL=ON' "$BUILD/CMakeCache.txt" 2>/dev/null; then
    targets+=(bench_desktop)
fi
cmake --build "$BUILD" -j "$JOBS" --target "${targets[@]}" >/dev/null

OUT="$(mktemp -d)"
trap 'rm -rf "$OUT"' EXIT
if [ "$QUICK" = 1 ]; then
    export QV_BENCH_NOTES=5
    MIN=(--benchmark_min_time=0.01)
else
    export QV_BENCH_NOTES=1000
    MIN=()
fi

# run NAME PROGRAM [benchmark flags...]: CSV results in $OUT/NAME.csv (one
# file per kind of counters: the CSV header has the first run's counters)
run() {
    local name="$1" prog="$2"
    shift 2
    if ! "$BUILD/bench/$prog" --benchmark_format=csv "${MIN[@]}" "$@" >"$OUT/$name.csv" \
        2>"$OUT/$name.err"; then
        echo "bench.sh: $prog failed:" >&2
        tail -5 "$OUT/$name.err" >&2
        FAILED=1
    fi
}
FAILED=0

# val PROGRAM BENCHMARK COLUMN: the value in milliseconds for the time
# columns, as written for the counters.
val() {
    awk -F, -v name="$2" -v col="$3" '
        NR == 1 { for (i = 1; i <= NF; i++) { h = $i; gsub(/"/, "", h); idx[h] = i }; next }
        { n = $1; gsub(/"/, "", n) }
        n == name && (col in idx) {
            v = $(idx[col])
            if (col == "real_time" || col == "cpu_time") {
                u = $(idx["time_unit"])
                f = (u == "ns") ? 1e-6 : (u == "us") ? 1e-3 : (u == "s") ? 1e3 : 1
                v = v * f
            }
            print v; exit
        }' "$OUT/$1.csv" 2>/dev/null || true  # no file: no figure
}

run bench_link bench_link --benchmark_filter='BuildAndSign|RawBoxAndSign'
run bench_messaging bench_messaging --benchmark_filter='Inbox|OtherList'
run delivery bench_messaging --benchmark_filter='EndToEnd'
# Notes received and read for the memory figure: 10,000 (5 in --quick).
QV_BENCH_READ_NOTES=$([ "$QUICK" = 1 ] && echo 5 || echo 10000) \
    run read_memory bench_messaging --benchmark_filter='MemoryAfterReadingNotes'
run bench_contacts bench_contacts --benchmark_filter='Rebuild|Opened|Placed|Added|Checked|Save|Start|Ready|Parsed|Ordered|Scrolled'
run contacts_memory bench_contacts --benchmark_filter='Memory'
run bench_net bench_net
# Notes per client under load: 20 (2 in --quick, which loads 100 clients only).
if [ "$QUICK" = 1 ]; then
    QV_BENCH_NOTES=2 run bench_server bench_server --benchmark_filter='clients:100/'
else
    QV_BENCH_NOTES=20 run bench_server bench_server --benchmark_filter='DevServerNotes'
fi
run sweep bench_server --benchmark_filter='HeartbeatSweep'
# Open loop: 5,000 to 30,000 notes/s over 1,000 connections for 4 s per rate (100
# connections for half a second at 5,000/s in --quick); idle connections
# held by the server: 10,000 (1,000 in --quick).
if [ "$QUICK" = 1 ]; then
    QV_LOAD_CLIENTS=100 QV_LOAD_SECONDS=0.5 run load bench_load --benchmark_filter='OpenLoop/rate:5000/'
    run idle bench_load --benchmark_filter='Idle.*conns:1000/'
else
    run load bench_load --benchmark_filter='OpenLoop'
    run idle bench_load --benchmark_filter='Idle.*conns:10000/'
fi
HAVE_WINDOW=0
if [[ " ${targets[*]} " == *" bench_desktop "* ]] && command -v xvfb-run >/dev/null; then
    # One program run per kind of counters: a CSV holds one header only.
    xvfb-run -a "$BUILD/bench/bench_desktop" --benchmark_format=csv \
        --benchmark_filter='IdleMainSceneMemory' >"$OUT/desktop_memory.csv" 2>/dev/null || true
    if [ "$QUICK" = 0 ]; then
        xvfb-run -a "$BUILD/bench/bench_desktop" --benchmark_format=csv \
            --benchmark_filter='IdleWindowCpu' >"$OUT/bench_desktop.csv" 2>/dev/null || true
    fi
    HAVE_WINDOW=1
fi

rows=()
row() { rows+=("$1|$2|$3|$4|$5"); }  # what | figure | reference | ratio | goal
fmt() { [ -n "$1" ] && printf "%.${2:-2}f" "$1" || printf "n/a"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "" || b == 0) print "n/a"; else printf "%.2f×", a / b }'; }

a=$(val bench_link BM_BuildAndSignSendMsg real_time); b=$(val bench_link BM_RawBoxAndSign real_time)
row "signed envelope (200-byte note) / bare box + signature" "$(fmt "$a" 4) ms" "$(fmt "$b" 4) ms" "$(ratio "$a" "$b")" "close to 1×"

for mode in 0 1; do
    who=$([ $mode = 0 ] && echo "B idle, 1 frame in 10" || echo "B active")
    n="BM_EndToEndSendToCount/active:$mode/iterations:1"
    p50=$(val delivery "$n" p50_ms); p99=$(val delivery "$n" p99_ms)
    bare=$(val delivery "$n" bare_p50_ms)
    row "note from A to B's count on screen, p50 ($who)" "$(fmt "$p50") ms" "$(fmt "$bare" 3) ms bare round trip" "$(ratio "$p50" "$bare")" "≤ 5 ms"
    row "note from A to B's count on screen, p99 ($who)" "$(fmt "$p99") ms" "" "" "≤ 20 ms"
done

r10=$(val bench_messaging BM_InboxRebuild/10 real_time)
r1k=$(val bench_messaging BM_InboxRebuild/1000 real_time)
r10k=$(val bench_messaging BM_InboxRebuild/10000 real_time)
row "inbox opened from the count map's frame text, 1,000 senders" "$(fmt "$r1k") ms" "$(fmt "$r10" 3) ms at 10" "$(ratio "$r1k" "$r10")" "≤ 5 ms"
row "inbox opened, 10,000 senders (first frame once linked: read whole)" "$(fmt "$r10k") ms" "$(fmt "$r10" 3) ms at 10" "$(ratio "$r10k" "$r10")" "≤ 2× (not met: the whole 970 KB frame is read, see the parse)"
a10=$(val bench_messaging BM_InboxShownAgain/10 real_time)
a10k=$(val bench_messaging BM_InboxShownAgain/10000 real_time)
row "inbox shown again while linked (the same frame back), 10,000 senders" "$(fmt "$a10k" 3) ms" "$(fmt "$a10" 5) ms at 10" "$(ratio "$a10k" "$a10")" "≤ 2× (not met in ratio: one compare of the frame's text with the last)"
p10=$(val bench_messaging BM_InboxCountMapParse/10 real_time)
p10k=$(val bench_messaging BM_InboxCountMapParse/10000 real_time)
row "  of which the count map frame read (O(n): the whole map comes), 10,000 senders" "$(fmt "$p10k") ms" "$(fmt "$p10" 4) ms at 10" "$(ratio "$p10k" "$p10")" "(stays linear)"
o10=$(val bench_messaging BM_InboxOneMoreNote/10 real_time)
o10k=$(val bench_messaging BM_InboxOneMoreNote/10000 real_time)
row "one more note, inbox of 10,000 senders: frame read against the last + update" "$(fmt "$o10k" 3) ms" "$(fmt "$o10" 3) ms at 10" "$(ratio "$o10k" "$o10")" "≤ 1 ms"
u10=$(val bench_messaging BM_InboxOneMoreNoteUpdate/10 real_time)
u10k=$(val bench_messaging BM_InboxOneMoreNoteUpdate/10000 real_time)
row "  of which the update (change found, moved rows written), 10,000 senders" "$(fmt "$u10k" 3) ms" "$(fmt "$u10" 3) ms at 10" "$(ratio "$u10k" "$u10")" "≤ 1 ms"
s10=$(val bench_messaging BM_InboxScrollOneRow/10 cpu_time)
s100=$(val bench_messaging BM_InboxScrollOneRow/100 cpu_time)
s10k=$(val bench_messaging BM_InboxScrollOneRow/10000 cpu_time)
sv=$(val bench_messaging BM_InboxScrollOneRow/10000 rows)
row "inbox scrolled by one row (CPU), 10,000 senders ($(fmt "$sv" 0) row views)" "$(fmt "$s10k" 5) ms" "$(fmt "$s100" 5) ms at 100 ($(fmt "$s10" 5) ms at 10: no row moves)" "$(ratio "$s10k" "$s100")" "≤ 2×"
for l in 0 1; do
    what=$([ $l = 0 ] && echo "send-failed list" || echo "blocked list")
    o100=$(val bench_messaging "BM_OtherListScrolled/blocked:$l/n:100" cpu_time)
    o10k=$(val bench_messaging "BM_OtherListScrolled/blocked:$l/n:10000" cpu_time)
    ov=$(val bench_messaging "BM_OtherListScrolled/blocked:$l/n:10000" rows)
    row "$what scrolled by one row (CPU), 10,000 entries ($(fmt "$ov" 0) row views)" "$(fmt "$o10k" 5) ms" "$(fmt "$o100" 5) ms at 100" "$(ratio "$o10k" "$o100")" "≤ 2×"
done
p10=$(val bench_contacts BM_FriendPageOpened/10 cpu_time)
p60=$(val bench_contacts BM_FriendPageOpened/60 cpu_time)
p10k=$(val bench_contacts BM_FriendPageOpened/10000 cpu_time)
pv=$(val bench_contacts BM_FriendPageOpened/10000 rows)
pv10=$(val bench_contacts BM_FriendPageOpened/10 rows)
row "friend page opened: shown, one frame (CPU), 10,000 friends ($(fmt "$pv" 0) row views)" "$(fmt "$p10k" 4) ms" "$(fmt "$p10" 4) ms at 10 ($(fmt "$pv10" 0) rows), $(fmt "$p60" 4) ms at 60" "$(ratio "$p10k" "$p10") ($(ratio "$p10k" "$p60") of 60)" "≤ 2×"
c10=$(val bench_contacts BM_FriendListScrolled/10 cpu_time)
c60=$(val bench_contacts BM_FriendListScrolled/60 cpu_time)
c10k=$(val bench_contacts BM_FriendListScrolled/10000 cpu_time)
row "friend list scrolled by one row (CPU), 10,000 friends" "$(fmt "$c10k" 5) ms" "$(fmt "$c60" 5) ms at 60 (at 10 no row moves)" "$(ratio "$c10k" "$c60")" "≤ 2×"
f10=$(val bench_contacts BM_FriendListRebuild/10 cpu_time)
f10k=$(val bench_contacts BM_FriendListRebuild/10000 cpu_time)
row "friend list and colour groups rebuilt, nothing changed (CPU), 10,000 friends" "$(fmt "$f10k" 5) ms" "$(fmt "$f10" 5) ms at 10" "$(ratio "$f10k" "$f10")" "≤ 2×"
f10=$(val bench_contacts BM_FriendPlaced/10/iterations:1000 cpu_time)
f60=$(val bench_contacts BM_FriendPlaced/60/iterations:1000 cpu_time)
f10k=$(val bench_contacts BM_FriendPlaced/10000/iterations:1000 cpu_time)
row "one new friend placed, the lists updated (in memory, CPU), 10,000 friends" "$(fmt "$f10k" 4) ms" "$(fmt "$f10" 4) ms at 10, $(fmt "$f60" 4) ms at 60" "$(ratio "$f10k" "$f10") ($(ratio "$f10k" "$f60") of 60)" "≤ 2×"
f10=$(val bench_contacts BM_FriendAdded/10 real_time)
f10k=$(val bench_contacts BM_FriendAdded/10000 real_time)
fc10k=$(val bench_contacts BM_FriendAdded/10000 cpu_time)
row "one new friend added whole: placed, friend file written to disk, lists updated, 10,000 friends" "$(fmt "$f10k") ms ($(fmt "$fc10k") CPU)" "$(fmt "$f10" 3) ms at 10" "$(ratio "$f10k" "$f10")" "≤ 50 ms (the file's save goal: the file is written whole)"
k10=$(val bench_contacts BM_NewFriendChecked/10 cpu_time)
k10k=$(val bench_contacts BM_NewFriendChecked/10000 cpu_time)
row "  before it, the add panel's checks: name and key new (CPU), 10,000 friends" "$(fmt "$k10k" 3) ms" "$(fmt "$k10" 5) ms at 10" "$(ratio "$k10k" "$k10")" "(linear: compared with every friend)"
t0=$(val bench_contacts BM_StartWithFriends/0 real_time)
t10k=$(val bench_contacts BM_StartWithFriends/10000 real_time)
row "start-up to the first frame of the main scene, 10,000 friends" "$(fmt "$t10k" 3) ms" "$(fmt "$t0" 3) ms with none" "$(ratio "$t10k" "$t0")" "≤ 2×"
r0=$(val bench_contacts BM_FriendTableReady/0 real_time)
r10k=$(val bench_contacts BM_FriendTableReady/10000 real_time)
row "start-up to the friend table taken and the lists built (worker), 10,000 friends" "$(fmt "$r10k") ms" "$(fmt "$r0" 3) ms with none" "$(ratio "$r10k" "$r0")" "(the main thread is free meanwhile)"
f10=$(val bench_contacts BM_FriendListOpened/10 cpu_time)
f10k=$(val bench_contacts BM_FriendListOpened/10000 cpu_time)
row "friend file read again after an outside change: read, parsed, order checked (CPU), 10,000 friends" "$(fmt "$f10k") ms" "$(fmt "$f10" 3) ms at 10" "$(ratio "$f10k" "$f10")" "(once per outside change)"
a=$(val bench_contacts BM_FriendFileParsed/10000 cpu_time); b=$(val bench_contacts BM_FriendsOrdered/10000 cpu_time)
row "of which: text parsed into records / records ordered by nickname, 10,000 friends" "$(fmt "$a") / $(fmt "$b") ms" "" "" ""
w10=$(val bench_contacts BM_SaveFriendFile/10 real_time)
w10k=$(val bench_contacts BM_SaveFriendFile/10000 real_time)
row "friend file saved, 10,000 friends" "$(fmt "$w10k") ms" "$(fmt "$w10") ms at 10" "$(ratio "$w10k" "$w10")" "≤ 50 ms"

rm_name="BM_MemoryAfterReadingNotes/iterations:1"
rg=$(val read_memory "$rm_name" growth_mb); rs=$(val read_memory "$rm_name" start_mb)
rq=$(val read_memory "$rm_name" sqlite_growth_mb); rn=$(val read_memory "$rm_name" notes)
row "resident memory growth after receiving and reading $(fmt "$rn" 0) notes (both phones and the server)" "$(fmt "$rg" 1) MB" "$(fmt "$rs" 1) MB at the start; SQLite $(fmt "$rq" 1) MB more (server replay guard)" "" "≤ 5 MB"

mem=$(val contacts_memory "BM_FriendListMemory/iterations:1" added_mb)
row "memory held by a friend list of 10,000 beyond one of 10" "$(fmt "$mem" 1) MB" "" "" "≤ 10 MB"

m=$(val bench_net "BM_DevServerRelay100Clients/iterations:30/real_time" messages_per_s)
p=$(val bench_net "BM_DevServerRelay100Clients/iterations:30/real_time" p99_ms)
row "reference server relaying among 100 loopback clients" "$(fmt "$m" 0) msg/s" "p99 $(fmt "$p" 1) ms" "" "(server-scale issue)"
for n in 100 1000; do
    b="BM_DevServerNotes/clients:$n/iterations:1/real_time"
    r=$(val bench_server "$b" notes_per_s); bare=$(val bench_server "$b" bare_p50_ms)
    [ -z "$r" ] && continue
    row "signed notes acknowledged, $n loopback clients" "$(fmt "$r" 0) notes/s" "" "" "≥ 20,000 at 1,000"
    row "note delivery p50 / p99, $n clients" "$(fmt "$(val bench_server "$b" p50_ms)" 1) / $(fmt "$(val bench_server "$b" p99_ms)" 1) ms" "$(fmt "$bare" 3) ms bare round trip" "$(ratio "$(val bench_server "$b" p50_ms)" "$bare")" "p99 ≤ 50 ms"
done

s1=$(val sweep "BM_HeartbeatSweepNothingDue/rows:1000" cpu_time)
s2=$(val sweep "BM_HeartbeatSweepNothingDue/rows:200000" cpu_time)
row "heartbeat sweeps with nothing due, 200,000 waiting notes and seen hashes (CPU)" "$(fmt "$s2" 4) ms" "$(fmt "$s1" 4) ms at 1,000" "$(ratio "$s2" "$s1")" "flat in the store's size"

for rate in 5000 10000 15000 20000 30000; do
    b="BM_OpenLoop/rate:$rate/iterations:1/manual_time"
    r=$(val load "$b" notes_per_s)
    [ -z "$r" ] && continue
    c=$(fmt "$(val load "$b" connections)" 0)
    row "open loop, $rate notes/s offered over $c connections: acknowledged (server cores, client's busiest thread)" "$(fmt "$r" 0) notes/s ($(fmt "$(val load "$b" server_cores)" 1), $(fmt "$(val load "$b" client_busiest)" 2))" "" "" "≥ 20,000 at 20,000 offered"
    row "open loop, $rate/s: delivery p50 / p99 from each note's due time" "$(fmt "$(val load "$b" p50_ms)" 1) / $(fmt "$(val load "$b" p99_ms)" 1) ms" "$(fmt "$(val load "$b" bare_p50_ms)" 3) ms bare round trip" "$(ratio "$(val load "$b" p99_ms)" "$(val load "$b" bare_p50_ms)")" "p99 ≤ 50 ms"
done
for n in 1000 10000; do
    b="BM_IdleConnections/conns:$n/iterations:1"
    k=$(val idle "$b" kb_per_conn)
    [ -z "$k" ] && continue
    row "idle connections held: server memory per connection, $n" "$(fmt "$k" 1) KB" "$(fmt "$(val idle "$b" server_rss_mb)" 0) MB resident in all" "" "≤ 20 KB at 10,000"
done

if [ "$HAVE_WINDOW" = 1 ]; then
    pol=$(val bench_desktop "BM_IdleWindowCpu/iterations:1" policy_cpu_pct)
    every=$(val bench_desktop "BM_IdleWindowCpu/iterations:1" every_frame_cpu_pct)
    [ -n "$pol" ] && row "idle window CPU, frame-rate policy" "$(fmt "$pol" 1) %" "$(fmt "$every" 1) % every frame" "$(ratio "$pol" "$every")" "(window issue)"
    m="BM_IdleMainSceneMemory/iterations:1"
    mb=$(val desktop_memory "$m" resident_mb)
    [ -n "$mb" ] && row "main scene idle, resident memory" "$(fmt "$mb" 1) MB" "" "" "≤ 40 MB"
    [ -n "$mb" ] && row "of which: heap and other anonymous / libraries / GL, X and shared images / program / fonts" \
        "$(fmt "$(val desktop_memory "$m" anon_mb)" 1) / $(fmt "$(val desktop_memory "$m" libs_mb)" 1) / $(fmt "$(val desktop_memory "$m" gl_x_mb)" 1) / $(fmt "$(val desktop_memory "$m" exe_files_mb)" 1) / $(fmt "$(val desktop_memory "$m" fonts_mb)" 1) MB" \
        "malloc holds $(fmt "$(val desktop_memory "$m" malloc_used_mb)" 1) MB in use" "" ""
fi

printf '\nQuorvel benchmarks (%s), %s cores%s\n\n' "$(date -u +%Y-%m-%d)" "$(nproc 2>/dev/null || echo '?')" \
    "$([ "$QUICK" = 1 ] && echo ', --quick: tiny sizes, figures not comparable')"
printf '| %s | %s | %s | %s | %s |\n' "figure" "value" "reference" "ratio" "goal"
printf '|---|---|---|---|---|\n'
for r in "${rows[@]}"; do
    IFS='|' read -r what fig ref rat goal <<<"$r"
    printf '| %s | %s | %s | %s | %s |\n' "$what" "$fig" "$ref" "$rat" "$goal"
done
exit "$FAILED"
