#!/usr/bin/env bash
# A push through the headless driver: Ben's app runs on (paused) while Ann
# sends him a note; Ben's notification area shows one notification that says
# nothing of the note, resuming removes it and the note is in the inbox; with
# his switch off, a pause brings no notification.
#
#   headless_push.sh QUORVEL QUORVEL_DEVSERVER
set -euo pipefail
NAME=headless_push
. "$(dirname "$0")/headless_lib.sh"
NOTE="the key is under the mat"

ANN_CODE="$(sign_up 1 2 3 4 | phone ann | json_field clipboard)"
[ ${#ANN_CODE} -eq 113 ] || fail "Ann's code is not a friend code: '$ANN_CODE'"
BEN_CODE="$({ sign_up 5 6 7 8; add_friend "$ANN_CODE" Ann open; } | phone ben | json_field clipboard)"
[ ${#BEN_CODE} -eq 113 ] || fail "Ben's code is not a friend code: '$BEN_CODE'"

# Ben's app stays up: its commands come one by one through a pipe.
mkfifo "$WORK/ben.in"
"$APP" --headless --clock real --server "127.0.0.1:$PORT" --data-dir "$WORK/ben" \
    < "$WORK/ben.in" > "$WORK/ben.out" 2> "$WORK/ben.err" &
BEN_PID=$!
exec 4> "$WORK/ben.in"
trap 'exec 4>&-; kill $BEN_PID 2>/dev/null || true; cleanup' EXIT
ben() { printf '%s\n' "$@" >&4; }
# ben_until KEY PYTHON-CONDITION-ON-VALUE [COMMAND]: asks Ben (COMMAND, by
# default KEY) until the answer's KEY fits; prints that answer.
ben_until() {
    local key="$1" cond="$2" command="${3:-$1}" i last=""
    for i in $(seq 1 100); do
        ben "$command"
        sleep 0.1
        last="$(grep "\"$key\":" "$WORK/ben.out" | tail -1 || true)"
        if [ -n "$last" ] && printf '%s' "$last" | python3 -c "import json,sys; v=json.load(sys.stdin)['$key']; sys.exit(0 if ($cond) else 1)"; then
            printf '%s\n' "$last"
            return 0
        fi
    done
    cat "$WORK/ben.out" "$WORK/ben.err" >&2
    fail "Ben never reached $key: $cond (last: $last)"
}

unlock 5 6 7 8 | while IFS= read -r l; do ben "$l"; done
ben_until scene "v == 1" > /dev/null
ben "wait 1000" pause
ben_until scene "v == 0" > /dev/null

{ unlock 1 2 3 4; add_friend "$BEN_CODE" Ben; write_first "$NOTE"; echo quit; } | phone ann > /dev/null

SHOWN="$(ben_until notifications "len(v) >= 1")"
python3 - "$SHOWN" "$NOTE" <<'PY' || fail "Ben's notification is not one content-free 'New note': $SHOWN"
import json, sys
shown = json.loads(sys.argv[1])["notifications"]
assert shown == [{"title": "Quorvel", "body": "New note"}], shown
assert sys.argv[2] not in sys.argv[1] and "Ann" not in sys.argv[1]
PY

ben resume
ben_until notifications "v == []" > /dev/null
unlock 5 6 7 8 | while IFS= read -r l; do ben "$l"; done
ben_until text "v == '1'" "text $INBOX/InboxRow0/Image/Text" > /dev/null

# Switched off: nothing shows while paused.
ben "tap MainCanvas/BottomBar/SettingsTab" "wait 1000" \
    "tap MainCanvas/Settings/SettingsMain/SettingsList/PushNotificationRow/Toggle" "wait 500" pause
ben_until scene "v == 0" > /dev/null
{ unlock 1 2 3 4; echo "tap MainCanvas/BottomBar/ContactTab"; write_first third; echo quit; } | phone ann > /dev/null
sleep 1
ben notifications quit
wait $BEN_PID || true
LAST="$(grep '^{"notifications"' "$WORK/ben.out" | tail -1)"
[ "$LAST" = '{"notifications":[]}' ] || fail "a notification with the switch off: $LAST"
echo "headless_push: one content-free notification while paused, gone on resume, none when off"
