#!/usr/bin/env bash
# Two server instances on one PostgreSQL database, a phone on each, through
# the headless driver: Ann's phone talks to instance 1 only, Ben's to
# instance 2 only. They sign up and become friends; Ann's note reaches Ben
# while he is connected to the other instance, he sees the count, reads it
# once and it burns: gone from the database, and instance 1 has nothing for
# him either. Ann sends Ben 250 points through instance 1: it is applied
# once, both balances and both histories say so, seen by each phone on its
# own instance and on the other one.
#
#   headless_instances.sh QUORVEL QUORVEL_DEVSERVER
#
# The database comes from QV_TEST_POSTGRES_URL, else from the ctest fixture's
# folder (QV_TEST_POSTGRES_STATE, scripts/pg-test-cluster.sh); a database of
# its own is made there and dropped afterwards. Without PostgreSQL the road
# exits 77 (skipped), saying why.
set -euo pipefail

if [ $# -ne 2 ] || [ ! -x "$1" ] || [ ! -x "$2" ]; then
    echo "usage: headless_instances.sh QUORVEL QUORVEL_DEVSERVER" >&2
    exit 2
fi
NAME=headless_instances
skip() {
    echo "$NAME: SKIPPED: $*"
    exit 77
}

CLUSTER="${QV_TEST_POSTGRES_URL:-}"
if [ -z "$CLUSTER" ]; then
    STATE="${QV_TEST_POSTGRES_STATE:-}"
    [ -n "$STATE" ] || skip "no QV_TEST_POSTGRES_URL and no test cluster (run it through ctest)"
    if [ -f "$STATE/url" ]; then
        CLUSTER="$(cat "$STATE/url")"
    else
        skip "the test cluster did not start: $(cat "$STATE/reason" 2>/dev/null || echo "see scripts/pg-test-cluster.sh")"
    fi
fi
command -v psql >/dev/null || skip "no psql (install the postgresql package)"

START_SERVER=no
. "$(dirname "$0")/headless_lib.sh"

# A database of its own: the cluster's URL with another database name.
DB="qv_road_$$_$RANDOM"
STORE="$(python3 - "$CLUSTER" "$DB" <<'PY'
import sys, urllib.parse as u
url, db = sys.argv[1], sys.argv[2]
p = u.urlsplit(url)
query = [(k, v) for k, v in u.parse_qsl(p.query, keep_blank_values=True) if k != "dbname"]
print(u.urlunsplit((p.scheme, p.netloc, "/" + db, u.urlencode(query, quote_via=u.quote), "")))
PY
)"
psql -q -X -v ON_ERROR_STOP=1 -d "$CLUSTER" -c "CREATE DATABASE $DB" >/dev/null 2>"$WORK/psql.err" ||
    skip "the test cluster refused a database: $(tr '\n' ' ' < "$WORK/psql.err")"
drop_db() { psql -q -X -d "$CLUSTER" -c "DROP DATABASE IF EXISTS $DB WITH (FORCE)" >/dev/null 2>&1 || true; }
trap 'cleanup; drop_db' EXIT
sql() { psql -q -X -A -t -v ON_ERROR_STOP=1 -d "$STORE" -c "$1"; }

PORT1="$(free_port)"
PORT2="$(free_port)"
# No grant on a first look (which may come after the history is asked for):
# the points come from the shared ledger's one-off grants below.
start_instance "$PORT1" "$WORK/server1" --store "$STORE" --wallet-grant 0
start_instance "$PORT2" "$WORK/server2" --store "$STORE" --wallet-grant 0

ANN_CODE="$(sign_up 1 2 3 4 | PORT=$PORT1 phone ann | json_field clipboard)"
[ ${#ANN_CODE} -eq 113 ] || fail "Ann's code is not a friend code: '$ANN_CODE'"
BEN_CODE="$({ sign_up 5 6 7 8; add_friend "$ANN_CODE" Ann open; } | PORT=$PORT2 phone ben | json_field clipboard)"
[ ${#BEN_CODE} -eq 113 ] || fail "Ben's code is not a friend code: '$BEN_CODE'"
ANN_ADDRESS="${ANN_CODE%%+*}"
BEN_ADDRESS="${BEN_CODE%%+*}"
"$SERVER" --data-dir "$WORK/grants" --store "$STORE" --quiet \
    --grant "$ANN_ADDRESS" 1000 --grant "$BEN_ADDRESS" 1000 > /dev/null || fail "no grants"

# sql_until QUERY VALUE: waits (10 s at the most) until the query answers VALUE.
sql_until() {
    local got=""
    for _ in $(seq 1 100); do
        got="$(sql "$1")"
        [ "$got" = "$2" ] && return 0
        sleep 0.1
    done
    fail "'$1' answered '$got', not '$2'"
}
# online NAME ADDRESS: waits until the live phone shows its main scene and its
# connection is known to the database.
online() {
    live_until "$1" scene "v == 1" > /dev/null
    sql_until "SELECT count(*) FROM online WHERE address = '$2'" 1
}
# phones_on PORT_ANN PORT_BEN: both phones live, Ann's on the instance of
# PORT_ANN and Ben's on PORT_BEN, unlocked and connected.
phones_on() {
    PORT=$1 live_start ann
    PORT=$2 live_start ben
    unlock 1 2 3 4 | live_run ann
    unlock 5 6 7 8 | live_run ben
    online ann "$ANN_ADDRESS"
    online ben "$BEN_ADDRESS"
}
# phones_off: both quit, once nothing they did failed, and are offline everywhere.
phones_off() {
    local who
    for who in ann ben; do
        ! grep -q '"error"' "$WORK/$who.out" || fail "$who's app said: $(grep '"error"' "$WORK/$who.out")"
        live_end "$who"
    done
    sql_until "SELECT count(*) FROM online" 0
}
# open_wallet ENTRIES: the first wallet's detail page, once its history shows
# that many entries.
open_wallet() {
    cat <<EOS
tap MainCanvas/BottomBar/WalletTab
wait-until "$ROWS/WalletRow0/OpenBtn" shown 5000
tap "$ROWS/WalletRow0/OpenBtn"
wait-until "$HISTORY/$(($1 - 1))" shown 5000
EOS
}
# wallet_is NAME BALANCE ENTRY...: waits until the open wallet of that live
# phone shows BALANCE and exactly these history entries ("AMOUNT WHO"), newest first.
wallet_is() {
    local name="$1" balance="$2"
    shift 2
    live_text "$name" "$DETAIL/TransferDetailBalance" "$balance"
    live_wait "$name" "dump $HISTORY" '{"dump":' '
import json,sys
rows=[c for c in json.load(sys.stdin)["dump"].get("children",[]) if c["name"].isdigit()]
rows.sort(key=lambda c: -c["position"][1])
seen=[]
for r in rows:
    kids={c["name"]: c for c in r.get("children",[])}
    pill={c["name"]: c for c in kids["AmountPill"].get("children",[])}
    seen.append(pill["AmountText"].get("text","") + " " + kids["SendToText"].get("text",""))
sys.exit(0 if seen == sys.argv[1:] else 1)' "$@" > /dev/null
}
# said NAME PATH: the last text that phone printed for PATH.
said() {
    grep -F "{\"path\":\"$2\",\"text\":" "$WORK/$1.out" | tail -1 |
        python3 -c 'import json,sys; print(json.load(sys.stdin)["text"])'
}

phones_on "$PORT1" "$PORT2"

# Ann writes through instance 1: the note waits in the database...
NOTE="across the instances"
{ add_friend "$BEN_CODE" Ben; write_first "$NOTE"; echo "tap MainCanvas/Contact/SuccessMessage/Card/OkBtn"; } |
    live_run ann
sql_until "SELECT count(*) FROM messages" 1
# ...and reaches Ben on instance 2 without his asking again: he sees the
# count, reads it once and it burns, in the database too.
live ben "wait-until \"$INBOX/InboxRow0\" shown 10000"
live_text ben "$INBOX/InboxRow0/Image/Text" 1
live_text ben MainCanvas/Message/MessageMain/QuorvelCount "Message (1)"
live_text ben "$INBOX/InboxRow0/NickName" Ann
live ben "tap $INBOX/InboxRow0" "wait-until \"$SEE/Exit\" shown 5000"
live_text ben "$SEE/Paper/MsgText" "$NOTE"
live ben "tap $SEE/Exit" "wait-until \"$SEE\" hidden 5000"
live_text ben MainCanvas/Message/MessageMain/QuorvelCount Message
sql_until "SELECT count(*) FROM messages" 0

# Ann sends Ben 250 of her 1,000 points through instance 1: applied once.
{ open_wallet 1; send_points 250 1234; } | live_run ann
wallet_is ann 750 "-250 ZP Ben" "+1,000 ZP Vorod 50"
[ "$(said ann "$TO/SendFriendRow0/NickName")" = Ben ] || fail "Ann's friend list to send to is not Ben"
[ "$(said ann "$WALLET/SendConfirmPopup/SendAmount")" = "250 ZP" ] || fail "Ann confirmed another amount"
[ "$(said ann "$WALLET/WalletPopUp/Content")" = "$(printf 'Transaction\nhas been completed')" ] ||
    fail "Ann's transfer did not complete: $(said ann "$WALLET/WalletPopUp/Content")"
open_wallet 2 | live_run ben
wallet_is ben 1,250 "+250 ZP Ann" "+1,000 ZP Vorod 50"
sql_until "SELECT count(*) FROM entries WHERE from_address = '$ANN_ADDRESS' AND to_address = '$BEN_ADDRESS'" 1
phones_off

# Each phone on the other instance sees the same: Ben on instance 1 no note
# and the same wallet, Ann on instance 2 the same 750.
phones_on "$PORT2" "$PORT1"
open_wallet 2 | live_run ben
open_wallet 2 | live_run ann
wallet_is ben 1,250 "+250 ZP Ann" "+1,000 ZP Vorod 50"
live_text ben MainCanvas/Message/MessageMain/QuorvelCount Message
wallet_is ann 750 "-250 ZP Ben" "+1,000 ZP Vorod 50"
phones_off
echo "$NAME: the note crossed the instances, was read once and burnt; the 250 points moved once"
