#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests: initdb + pg_ctl in a temporary
# folder, run by a non-root user (the "postgres" account when called as root),
# reachable only by a unix socket in that folder.
#
#   pg-test-cluster.sh start STATE   starts it; prints its URL and writes it to STATE/url
#                                    (fsync off; QV_PG_DURABLE=yes keeps every commit on
#                                    disk, as a deployment runs, for the load benchmark)
#   pg-test-cluster.sh stop STATE    stops it and removes its folder
#   pg-test-cluster.sh fixture STATE the ctest fixture: nothing when QV_TEST_POSTGRES_URL
#                                    names a cluster already, else "start"; never fails,
#                                    so that the tests run and skip, saying why
#
# When it cannot start, "start" says why on stderr and in STATE/reason, and
# exits 1; the PostgreSQL tests then skip, saying so.
set -uo pipefail

ACTION="${1:-}"
STATE="${2:-}"
case "$ACTION" in start|stop|fixture) ;; *) STATE="" ;; esac
if [ -z "$STATE" ]; then
    echo "usage: pg-test-cluster.sh start|stop|fixture STATE_DIR" >&2
    exit 2
fi
if [ "$ACTION" = fixture ]; then
    if [ -n "${QV_TEST_POSTGRES_URL:-}" ]; then
        echo "pg-test-cluster: the tests use the cluster of QV_TEST_POSTGRES_URL"
        exit 0
    fi
    "$0" start "$STATE" || echo "pg-test-cluster: the PostgreSQL tests will be SKIPPED"
    exit 0
fi
mkdir -p "$STATE"

BIN="${QV_PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)}"

as_owner() {  # the cluster's commands, as its owner
    if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

stop() {
    [ -f "$STATE/cluster" ] || return 0
    local dir
    dir="$(cat "$STATE/cluster")"
    if [ -d "$dir/data" ]; then as_owner "$BIN/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1; fi
    rm -rf "$dir" "$STATE/cluster" "$STATE/url"
}

give_up() {
    echo "pg-test-cluster: PostgreSQL cannot start: $*" >&2
    echo "$*" >"$STATE/reason"
    stop
    exit 1
}

if [ "$ACTION" = stop ]; then
    stop
    exit 0
fi

stop  # a cluster left behind by a run that was killed
rm -f "$STATE/reason"
[ -x "$BIN/initdb" ] && [ -x "$BIN/pg_ctl" ] || give_up "no initdb/pg_ctl (install the postgresql package)"
if [ "$(id -u)" -eq 0 ] && ! id postgres >/dev/null 2>&1; then
    give_up "running as root and there is no postgres user to run the cluster"
fi
DIR="$(mktemp -d /tmp/qv-pg.XXXXXX)" || give_up "no temporary folder"
echo "$DIR" >"$STATE/cluster"
if [ "$(id -u)" -eq 0 ]; then chown postgres: "$DIR"; fi
chmod 700 "$DIR"

as_owner "$BIN/initdb" -D "$DIR/data" -U quorvel --auth=trust --encoding=UTF8 --locale=C \
    >"$DIR/initdb.log" 2>&1 || give_up "initdb failed: $(tail -3 "$DIR/initdb.log" | tr '\n' ' ')"
# No TCP at all: the socket lives in the private folder, so the port (random,
# to keep clusters apart in the lock files) cannot collide with anything.
PORT=$((20000 + RANDOM % 40000))
OPTS="-c listen_addresses='' -c unix_socket_directories='$DIR' -p $PORT -c max_connections=400"
if [ "${QV_PG_DURABLE:-}" = yes ]; then
    # For a throughput figure: every commit on disk, as a deployment runs it.
    OPTS="$OPTS -c shared_buffers=256MB"
else
    OPTS="$OPTS -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c shared_buffers=32MB"
fi
as_owner "$BIN/pg_ctl" -D "$DIR/data" -l "$DIR/server.log" -o "$OPTS" -w -t 30 start >/dev/null 2>&1 ||
    give_up "pg_ctl start failed: $(tail -3 "$DIR/server.log" 2>/dev/null | tr '\n' ' ')"
URL="postgresql://quorvel@/postgres?host=$DIR&port=$PORT"
echo "$URL" >"$STATE/url"
echo "$URL"
