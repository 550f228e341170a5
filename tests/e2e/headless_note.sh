#!/usr/bin/env bash
# The road of a note through the headless driver: a reference server and two
# phones (two data directories), each run as `quorvel --headless` scripts in
# turn. Ann writes to Ben; Ben reads it once, it burns and the server forgets it.
#
#   headless_note.sh QUORVEL QUORVEL_DEVSERVER
set -euo pipefail

if [ $# -ne 2 ] || [ ! -x "$1" ] || [ ! -x "$2" ]; then
    cat >&2 <<'USAGE'
usage: headless_note.sh QUORVEL QUORVEL_DEVSERVER
  QUORVEL            the app binary (for example build/release/app/quorvel)
  QUORVEL_DEVSERVER  the reference server (for example build/release/devserver/quorvel-devserver)
Starts the server on a free loopback port, signs up two phones in temporary
folders, sends a note from one to the other, reads it and checks that it burnt.
Exit status 0 when the whole road worked.
USAGE
    exit 2
fi
NAME=headless_note
NOTE="Grüße + 100% 'ok'"
. "$(dirname "$0")/headless_lib.sh"

ANN_CODE="$(sign_up 1 2 3 4 | phone ann | json_field clipboard)"
[ ${#ANN_CODE} -eq 113 ] || fail "Ann's code is not a friend code: '$ANN_CODE'"
BEN_CODE="$({ sign_up 5 6 7 8; add_friend "$ANN_CODE" Ann open; } | phone ben | json_field clipboard)"
[ ${#BEN_CODE} -eq 113 ] || fail "Ben's code is not a friend code: '$BEN_CODE'"

{ unlock 1 2 3 4; add_friend "$BEN_CODE" Ben; write_first "$NOTE"; echo quit; } | phone ann > /dev/null

OUT="$({ unlock 5 6 7 8; cat <<EOS
wait-until "$INBOX/InboxRow0" shown 5000
text $INBOX/InboxRow0/NickName
text $INBOX/InboxRow0/Image/Text
tap $INBOX/InboxRow0
wait-until "$SEE/Exit" shown 5000
text $SEE/Paper/MsgText
tap $SEE/Exit
wait-until "$SEE/BurningAnimation" shown 5000
${BURN_SHOT:+wait 700}
${BURN_SHOT:+screenshot $BURN_SHOT}
wait-until "$SEE" hidden 5000
wait-until "$INBOX/InboxRow0" hidden 5000
text MainCanvas/Message/MessageMain/QuorvelCount
quit
EOS
} | phone ben)"

texts="$(printf '%s\n' "$OUT" | json_field text >/dev/null; printf '%s\n' "$OUT" | python3 -c '
import json,sys
for l in sys.stdin:
    l=l.strip()
    if l.startswith("{"):
        d=json.loads(l)
        if "text" in d: print(d["text"])')"
expected="$(printf '%s\n' "Ann" "1" "$NOTE" "Message")"
[ "$texts" = "$expected" ] || fail "Ben saw:
$texts
expected:
$expected"

# Gone from the server: a fresh start finds nothing waiting.
AGAIN="$({ unlock 5 6 7 8; cat <<EOS
wait 1000
text MainCanvas/Message/MessageMain/QuorvelCount
quit
EOS
} | phone ben | json_field text)"
[ "$AGAIN" = "Message" ] || fail "the note is still on the server: title '$AGAIN'"
echo "headless_note: the note went, was read once, burnt and is gone"
