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
live_start ben
ben() { live ben "$@"; }
ben_until() { live_until ben "$@"; }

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
ben notifications
live_end ben
LAST="$(grep '^{"notifications"' "$WORK/ben.out" | tail -1)"
[ "$LAST" = '{"notifications":[]}' ] || fail "a notification with the switch off: $LAST"
echo "headless_push: one content-free notification while paused, gone on resume, none when off"
