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
APP="$1"
SERVER="$2"
WORK="$(mktemp -d)"
SERVER_PID=""
cleanup() {
    if [ -n "$SERVER_PID" ]; then kill "$SERVER_PID" 2>/dev/null || true; wait "$SERVER_PID" 2>/dev/null || true; fi
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() { echo "headless_note: $*" >&2; exit 1; }

# A free loopback port for the server.
PORT="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')"
"$SERVER" --listen "127.0.0.1:$PORT" --data-dir "$WORK/server" --no-service-account --quiet &
SERVER_PID=$!
for _ in $(seq 1 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null && break
    sleep 0.05
done

START="StartCanvas"
PAD="$START/Pin/PinPad"
UNLOCK="$START/PinForAutoLogin/UnlockPin/PinPad"
ADD="MainCanvas/AddFriendPopUp/Add Friend/AddFriendPanel"
FRIENDS="MainCanvas/Contact/Panel/Scroll View For Alphabet/Viewport/Panel For Friend List"
INBOX="MainCanvas/Message/MessageMain/Message Scroll View/Viewport/Panel For Message"
SEE="MainCanvas/Message/SeeMsg"
WRITE="MainCanvas/Contact/Write Message"
NOTE="Grüße + 100% 'ok'"

# phone NAME SCRIPT: runs a script on that phone's data directory; prints its output.
phone() {
    local name="$1" script="$WORK/$1-$RANDOM.txt"
    cat > "$script"
    "$APP" --headless --clock real --server "127.0.0.1:$PORT" --data-dir "$WORK/$name" \
        --script "$script" > "$script.out" 2>"$script.err" || {
        cat "$script.out" "$script.err" >&2
        fail "$name's script failed"
    }
    cat "$script.out"
}
json_field() { python3 -c 'import json,sys; k=sys.argv[1]
for l in sys.stdin:
    l=l.strip()
    if l.startswith("{"):
        d=json.loads(l)
        if k in d: print(d[k]); break' "$1"; }

sign_up() {
    cat <<EOS
wait 1500
tap $START/Welcome/SignUpBtn
tap $PAD/$1
tap $PAD/$2
tap $PAD/$3
tap $PAD/$4
tap $PAD/$1
tap $PAD/$2
tap $PAD/$3
tap $PAD/$4
tap $START/Pin/SignUpPanel/NextSceneBtn
wait-until MainCanvas/Message shown 5000
tap MainCanvas/BottomBar/ContactTab
tap MainCanvas/Contact/Panel/PlusDropdown/DropdownContainer/MyCodeEntry
tap MainCanvas/AddFriendPopUp/Add Friend/MyInfoPanel/CopyBtn
clipboard-get
EOS
}
unlock() {
    cat <<EOS
wait 1500
tap $UNLOCK/$1
tap $UNLOCK/$2
tap $UNLOCK/$3
tap $UNLOCK/$4
wait-until MainCanvas/Message shown 5000
wait 500
EOS
}
# add_friend CODE NAME [open]: "open" when the add pop-up already shows the own code.
add_friend() {
    if [ "${3:-}" = open ]; then
        echo "tap MainCanvas/AddFriendPopUp/Add Friend/ToggleGroup/AddFriendBtn"
    else
        printf '%s\n' "tap MainCanvas/BottomBar/ContactTab" \
            "tap MainCanvas/Contact/Panel/PlusDropdown/PlusBtn" \
            "tap MainCanvas/Contact/Panel/PlusDropdown/DropdownContainer/AddFriendEntry"
    fi
    cat <<EOS
clipboard-set "$1"
tap $ADD/FriendQRinfo/PasteBtn
type "$ADD/NickNameInput" $2
tap $ADD/AddBtn
tap $ADD/SuccessView/DoneBtn
EOS
}

ANN_CODE="$(sign_up 1 2 3 4 | phone ann | json_field clipboard)"
[ ${#ANN_CODE} -eq 113 ] || fail "Ann's code is not a friend code: '$ANN_CODE'"
BEN_CODE="$({ sign_up 5 6 7 8; add_friend "$ANN_CODE" Ann open; } | phone ben | json_field clipboard)"
[ ${#BEN_CODE} -eq 113 ] || fail "Ben's code is not a friend code: '$BEN_CODE'"

{ unlock 1 2 3 4; add_friend "$BEN_CODE" Ben; cat <<EOS
tap $FRIENDS/FriendRow0/writeMsgBtn
wait-until "$WRITE" shown 2000
type "$WRITE/MsgInput" $NOTE
submit $WRITE/MsgInput
tap $WRITE/QuorvelBtn
wait-until "$WRITE" hidden 2000
wait 1000
quit
EOS
} | phone ann > /dev/null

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
