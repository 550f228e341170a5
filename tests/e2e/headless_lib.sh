# Shared by the headless end-to-end scripts: the reference server on a free
# loopback port, phones as data directories, and the steps every script takes.
# Source it with NAME set, after `set -euo pipefail`:  . headless_lib.sh QUORVEL QUORVEL_DEVSERVER
# With SERVER_LOG=yes the server is not quiet and its diagnostics, what it saw,
# go to $WORK/server.log for the script to check.
APP="$1"
SERVER="$2"
WORK="$(mktemp -d)"
SERVER_PID=""
cleanup() {
    if [ -n "$SERVER_PID" ]; then kill "$SERVER_PID" 2>/dev/null || true; wait "$SERVER_PID" 2>/dev/null || true; fi
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() { echo "$NAME: $*" >&2; exit 1; }

# A free loopback port for the server.
PORT="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')"
# start_server [OPTIONS]: the server on $PORT with its data in $WORK/server;
# stop_server ends it (start it again on the same port and data with more options).
start_server() {
    if [ "${SERVER_LOG:-}" = yes ]; then
        "$SERVER" --listen "127.0.0.1:$PORT" --data-dir "$WORK/server" --no-service-account \
            "$@" 2>>"$WORK/server.log" &
    else
        "$SERVER" --listen "127.0.0.1:$PORT" --data-dir "$WORK/server" --no-service-account \
            --quiet "$@" &
    fi
    SERVER_PID=$!
    for _ in $(seq 1 100); do
        (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null && break
        sleep 0.05
    done
}
stop_server() {
    kill "$SERVER_PID" 2>/dev/null || true
    wait "$SERVER_PID" 2>/dev/null || true
    SERVER_PID=""
}
start_server

START="StartCanvas"
PAD="$START/Pin/PinPad"
UNLOCK="$START/PinForAutoLogin/UnlockPin/PinPad"
ADD="MainCanvas/AddFriendPopUp/Add Friend/AddFriendPanel"
FRIENDS="MainCanvas/Contact/Panel/Scroll View For Alphabet/Viewport/Panel For Friend List"
INBOX="MainCanvas/Message/MessageMain/Message Scroll View/Viewport/Panel For Message"
SEE="MainCanvas/Message/SeeMsg"
WRITE="MainCanvas/Contact/Write Message"

# phone NAME SCRIPT: runs a script on that phone's data directory; prints its output.
phone() {
    local name="$1" script="$WORK/$1-$RANDOM.txt"
    cat > "$script"
    "$APP" --headless --clock real --server "127.0.0.1:$PORT" \
        --wallet-url "http://127.0.0.1:$PORT/wallet" --data-dir "$WORK/$name" \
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
        if k in d: print(d[k] if isinstance(d[k], str) else json.dumps(d[k])); break' "$1"; }

# digits PAD PIN: taps each digit of PIN on that pad.
digits() { for d in $(echo "$2" | grep -o .); do echo "tap $1/$d"; done; }
# new_account PIN: signs up with that PIN and waits for the main scene.
new_account() {
    echo "wait 1500"
    echo "tap $START/Welcome/SignUpBtn"
    digits "$PAD" "$1"
    digits "$PAD" "$1"
    echo "tap $START/Pin/SignUpPanel/NextSceneBtn"
    echo "wait-until MainCanvas/Message shown 5000"
}
# my_code: copies the own friend code (clipboard-get prints it) and closes the pop-up.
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
# sign_up D1 D2 D3 D4: signs up with that PIN and leaves the own code pop-up open.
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
# write_first TEXT: writes TEXT to the first friend of the list on screen.
write_first() {
    cat <<EOS
tap $FRIENDS/FriendRow0/writeMsgBtn
wait-until "$WRITE" shown 2000
type "$WRITE/MsgInput" $1
submit $WRITE/MsgInput
tap $WRITE/QuorvelBtn
wait-until "$WRITE" hidden 2000
wait 1000
EOS
}
