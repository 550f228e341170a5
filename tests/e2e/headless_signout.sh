#!/usr/bin/env bash
# Signing out through the headless driver against the reference server: Ann
# has a friend and a note waiting, signs out (confirming, after copying her
# key), lands on the welcome page, signs up again and finds nothing of the old
# account. The server saw the connection closed with "Sign Out" and the
# request that clears the push token of her old address.
#
#   headless_signout.sh QUORVEL QUORVEL_DEVSERVER
set -euo pipefail

if [ $# -ne 2 ] || [ ! -x "$1" ] || [ ! -x "$2" ]; then
    cat >&2 <<'USAGE'
usage: headless_signout.sh QUORVEL QUORVEL_DEVSERVER
  QUORVEL            the app binary (for example build/release/app/quorvel)
  QUORVEL_DEVSERVER  the reference server (for example build/release/devserver/quorvel-devserver)
Starts the server on a free loopback port, signs up two phones in temporary
folders, gives one a friend and a waiting note, signs it out and up again, and
checks that nothing of the old account is left. Exit status 0 when it held.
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

fail() { echo "headless_signout: $*" >&2; exit 1; }

PORT="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')"
# Not quiet: its diagnostic lines are what the server saw.
"$SERVER" --listen "127.0.0.1:$PORT" --data-dir "$WORK/server" --no-service-account \
    2>"$WORK/server.log" &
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
WRITE="MainCanvas/Contact/Write Message"
SIGNOUT="MainCanvas/Settings/SignOutPopup/Card"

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
# field NAME: the first value of that member among the JSON lines on stdin.
field() { python3 -c 'import json,sys; k=sys.argv[1]
for l in sys.stdin:
    l=l.strip()
    if l.startswith("{"):
        d=json.loads(l)
        if k in d: print(json.dumps(d[k]) if not isinstance(d[k], str) else d[k]); break' "$1"; }
# nth_prefs N: the Nth "prefs" dump (1-based) among the JSON lines on stdin, as JSON.
nth_prefs() { python3 -c 'import json,sys; n=int(sys.argv[1]); seen=[]
for l in sys.stdin:
    l=l.strip()
    if l.startswith("{"):
        d=json.loads(l)
        if "prefs" in d: seen.append(d["prefs"])
print(json.dumps(seen[n-1]))' "$1"; }

digits() { for d in $(echo "$2" | grep -o .); do echo "tap $1/$d"; done; }
sign_up() {
    echo "wait 1500"
    echo "tap $START/Welcome/SignUpBtn"
    digits "$PAD" "$1"
    digits "$PAD" "$1"
    echo "tap $START/Pin/SignUpPanel/NextSceneBtn"
    echo "wait-until MainCanvas/Message shown 5000"
}
my_code() {
    cat <<EOS
tap MainCanvas/BottomBar/ContactTab
tap MainCanvas/Contact/Panel/PlusDropdown/PlusBtn
tap MainCanvas/Contact/Panel/PlusDropdown/DropdownContainer/MyCodeEntry
tap MainCanvas/AddFriendPopUp/Add Friend/MyInfoPanel/CopyBtn
clipboard-get
tap MainCanvas/AddFriendPopUp/Add Friend/CloseBtn
EOS
}
unlock() {
    echo "wait 1500"
    digits "$UNLOCK" "$1"
    echo "wait-until MainCanvas/Message shown 5000"
    echo "wait 500"
}
add_friend() {
    cat <<EOS
tap MainCanvas/BottomBar/ContactTab
tap MainCanvas/Contact/Panel/PlusDropdown/PlusBtn
tap MainCanvas/Contact/Panel/PlusDropdown/DropdownContainer/AddFriendEntry
clipboard-set "$1"
tap $ADD/FriendQRinfo/PasteBtn
type "$ADD/NickNameInput" $2
tap $ADD/AddBtn
tap $ADD/SuccessView/DoneBtn
EOS
}

BEN_CODE="$({ sign_up 5678; my_code; echo quit; } | phone ben | field clipboard)"
[ ${#BEN_CODE} -eq 113 ] || fail "Ben's code is not a friend code: '$BEN_CODE'"
ANN_CODE="$({ sign_up 1234; my_code; echo quit; } | phone ann | field clipboard)"
[ ${#ANN_CODE} -eq 113 ] || fail "Ann's code is not a friend code: '$ANN_CODE'"
ANN_ADDRESS="${ANN_CODE%%+*}"
BEN_ADDRESS="${BEN_CODE%%+*}"

# Ben befriends Ann and leaves her a note.
{ unlock 5678; add_friend "$ANN_CODE" Ann; cat <<EOS
tap $FRIENDS/FriendRow0/writeMsgBtn
wait-until "$WRITE" shown 2000
type "$WRITE/MsgInput" "for your eyes only"
submit $WRITE/MsgInput
tap $WRITE/QuorvelBtn
wait-until "$WRITE" hidden 2000
wait 1000
quit
EOS
} | phone ben > /dev/null

# Ann: a friend, the note waiting; she copies her key, signs out and up again.
OUT="$({ unlock 1234; add_friend "$BEN_CODE" Ben; cat <<EOS
tap MainCanvas/BottomBar/MessageTab
wait-until "$INBOX/InboxRow0" shown 5000
tap MainCanvas/BottomBar/SettingsTab
tap MainCanvas/Settings/SettingsMain/SettingsList/SignOutEntry
tap $SIGNOUT/ViewKeyBtn
tap $SIGNOUT/KeyBox/CopyBtn
clipboard-get
tap $SIGNOUT/SignOutBtn
wait-until $START/Welcome shown 3000
wait 1500
scene
prefs
EOS
sign_up 9999; cat <<EOS
wait 1500
prefs
tap MainCanvas/BottomBar/ContactTab
tree
quit
EOS
} | phone ann)"

KEY="$(printf '%s\n' "$OUT" | field clipboard)"
[ ${#KEY} -eq 64 ] || fail "the key offered before signing out is not a key: '$KEY'"
[ "$(printf '%s\n' "$OUT" | field scene)" = 0 ] || fail "not back on the start scene"

AFTER="$(printf '%s\n' "$OUT" | nth_prefs 1)"
python3 - "$AFTER" <<'EOF' || fail "preferences left after the sign-out: $AFTER"
import json, sys
prefs = json.loads(sys.argv[1])
# The start scene sets its vibration switch again; nothing else may be there.
sys.exit(0 if set(prefs) <= {"Vibration"} else 1)
EOF

AGAIN="$(printf '%s\n' "$OUT" | nth_prefs 2)"
python3 - "$AGAIN" "$ANN_ADDRESS" <<'EOF' || fail "the new account is not clean: $AGAIN"
import json, sys
prefs, old = json.loads(sys.argv[1]), sys.argv[2]
ok = (prefs.get("MyAddress") not in ("", None, old)
      and prefs.get("WalletLength") == 1 and prefs.get("WalletName1") == "wallet1"
      and "WalletKey2" not in prefs and prefs.get("WalletKey1") == prefs.get("MyPrivateKey")
      and not any(k.startswith("Opp") or k.startswith("Friend") for k in prefs))
sys.exit(0 if ok else 1)
EOF

TREE="$(printf '%s\n' "$OUT" | field tree)"
if printf '%s' "$TREE" | grep -q "Panel For Message/InboxRow"; then fail "an inbox row survived: $TREE"; fi
if printf '%s' "$TREE" | grep -q "Panel For Friend List/FriendRow"; then
    fail "a friend row survived (no built-in contact is configured here): $TREE"
fi
if [ -e "$WORK/ann/FriendJson.json" ] && grep -q "$BEN_ADDRESS" "$WORK/ann/FriendJson.json"; then
    fail "the old friend is still in the friend file"
fi
grep -q "\"clientAddress\":\"0x1k" "$WORK/ann/SettingJson.json" || fail "the settings file lost its address"

grep -q "connection closed: Sign Out" "$WORK/server.log" || {
    cat "$WORK/server.log" >&2
    fail "the server did not see a close with 'Sign Out'"
}
grep -q "clearFcmToken $ANN_ADDRESS" "$WORK/server.log" || {
    cat "$WORK/server.log" >&2
    fail "the server did not get the clearing request for the old address"
}
echo "headless_signout: signed out, signed up again, nothing of the old account left"
