# Shared by the headless end-to-end scripts: the reference server on a free
# loopback port, phones as data directories, and the steps every script takes.
# Source it with NAME set, after `set -euo pipefail`:  . headless_lib.sh QUORVEL QUORVEL_DEVSERVER
# With SERVER_LOG=yes the server is not quiet and its diagnostics, what it saw,
# go to $WORK/server.log for the script to check. With START_SERVER=no no
# server starts: the script starts its own with start_instance.
APP="$1"
SERVER="$2"
WORK="$(mktemp -d)"
SERVER_PID=""
PIDS=()  # every server and live phone still running, ended on exit
# ended PID: that process was ended and waited for; nothing to end on exit.
ended() {
    local p keep=()
    for p in "${PIDS[@]}"; do [ "$p" = "$1" ] || keep+=("$p"); done
    PIDS=("${keep[@]}")
}
cleanup() {
    local pid
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() { echo "$NAME: $*" >&2; exit 1; }

# A free loopback port.
free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}
# The server's port, which the phones reach (a script with several instances
# sets it for each phone: PORT=$OTHER phone ben).
PORT="$(free_port)"
# start_instance PORT DIR [OPTIONS]: a server on PORT with its data in DIR;
# its process id in INSTANCE_PID once it listens.
start_instance() {
    local port="$1" dir="$2"
    shift 2
    if [ "${SERVER_LOG:-}" = yes ]; then
        "$SERVER" --listen "127.0.0.1:$port" --data-dir "$dir" --no-service-account \
            "$@" 2>>"$WORK/server.log" &
    else
        "$SERVER" --listen "127.0.0.1:$port" --data-dir "$dir" --no-service-account \
            --quiet "$@" &
    fi
    INSTANCE_PID=$!
    PIDS+=("$INSTANCE_PID")
    for _ in $(seq 1 400); do
        (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && return 0
        kill -0 "$INSTANCE_PID" 2>/dev/null || fail "the server on port $port did not start"
        sleep 0.05
    done
    fail "the server on port $port does not listen after 20 s"
}
# start_server [OPTIONS]: the server on $PORT with its data in $WORK/server;
# stop_server ends it (start it again on the same port and data with more options).
start_server() {
    start_instance "$PORT" "$WORK/server" "$@"
    SERVER_PID=$INSTANCE_PID
}
stop_server() {
    kill "$SERVER_PID" 2>/dev/null || true
    wait "$SERVER_PID" 2>/dev/null || true
    ended "$SERVER_PID"
    SERVER_PID=""
}
[ "${START_SERVER:-yes}" = no ] || start_server

START="StartCanvas"
PAD="$START/Pin/PinPad"
UNLOCK="$START/PinForAutoLogin/UnlockPin/PinPad"
ADD="MainCanvas/AddFriendPopUp/Add Friend/AddFriendPanel"
FRIENDS="MainCanvas/Contact/Panel/Scroll View For Alphabet/Viewport/Panel For Friend List"
INBOX="MainCanvas/Message/MessageMain/Message Scroll View/Viewport/Panel For Message"
SEE="MainCanvas/Message/SeeMsg"
WRITE="MainCanvas/Contact/Write Message"
WALLET="MainCanvas/Wallet"
ROWS="$WALLET/WalletMain/Scroll View/Viewport/Content"
DETAIL="$WALLET/Coindetail"
HISTORY="$DETAIL/History/Viewport/Content"
AMOUNT="$WALLET/SendAmount"
TO="$WALLET/SendToContact/wallet_bg2/Contacts/Viewport/Panel For Friend List"

# The app of phone NAME on the server of $PORT.
app_of() {
    "$APP" --headless --clock real --server "127.0.0.1:$PORT" \
        --wallet-url "http://127.0.0.1:$PORT/wallet" --data-dir "$WORK/$1" "${@:2}"
}
# phone NAME SCRIPT: runs a script on that phone's data directory; prints its output.
phone() {
    local name="$1" script="$WORK/$1-$RANDOM.txt"
    cat > "$script"
    app_of "$name" --script "$script" > "$script.out" 2>"$script.err" || {
        cat "$script.out" "$script.err" >&2
        fail "$name's script failed"
    }
    cat "$script.out"
}
# A phone whose app stays up, its commands coming one by one through a pipe:
# live_start NAME starts it on the server of $PORT, live NAME COMMAND... sends
# commands (or live_run NAME, those of its input), live_end NAME quits it.
# Its answers go to $WORK/NAME.out.
declare -A LIVE_FD LIVE_PID
live_start() {
    local fd
    rm -f "$WORK/$1.in"
    mkfifo "$WORK/$1.in"
    app_of "$1" < "$WORK/$1.in" > "$WORK/$1.out" 2> "$WORK/$1.err" &
    LIVE_PID[$1]=$!
    PIDS+=("$!")
    exec {fd}> "$WORK/$1.in"
    LIVE_FD[$1]=$fd
}
live() { printf '%s\n' "${@:2}" >&"${LIVE_FD[$1]}"; }
live_run() { local l; while IFS= read -r l; do live "$1" "$l"; done; }
live_end() {
    local fd="${LIVE_FD[$1]}"
    live "$1" quit
    exec {fd}>&-
    wait "${LIVE_PID[$1]}" 2>/dev/null || true
    ended "${LIVE_PID[$1]}"
}
# live_wait NAME COMMAND MATCH CHECK [ARG...]: sends COMMAND until the newest
# answer line holding MATCH passes CHECK (a python program reading that line on
# its input, with the ARGs), 10 s at the most; prints that line.
live_wait() {
    local name="$1" command="$2" match="$3" check="$4" i last=""
    for i in $(seq 1 100); do
        live "$name" "$command"
        sleep 0.1
        last="$(grep -F -- "$match" "$WORK/$name.out" | tail -1 || true)"
        if [ -n "$last" ] && printf '%s' "$last" | python3 -c "$check" "${@:5}"; then
            printf '%s\n' "$last"
            return 0
        fi
    done
    cat "$WORK/$name.out" "$WORK/$name.err" >&2
    fail "$name: '$command' never passed: $check (last: $last)"
}
# live_until NAME KEY PYTHON-CONDITION-ON-VALUE [COMMAND]: asks the phone
# (COMMAND, by default KEY) until the answer's KEY fits; prints that answer.
live_until() {
    live_wait "$1" "${4:-$2}" "\"$2\":" \
        "import json,sys; v=json.load(sys.stdin)['$2']; sys.exit(0 if ($3) else 1)"
}
# live_text NAME PATH TEXT: asks for the text at PATH until it is TEXT.
live_text() {
    live_wait "$1" "text $2" "{\"path\":\"$2\",\"text\":" \
        "import json,sys; sys.exit(0 if json.load(sys.stdin)['text'] == sys.argv[1] else 1)" "$3" \
        > /dev/null
}
json_field() { python3 -c 'import json,sys; k=sys.argv[1]
for l in sys.stdin:
    l=l.strip()
    if l.startswith("{"):
        d=json.loads(l)
        if k in d: print(d[k] if isinstance(d[k], str) else json.dumps(d[k])); break' "$1"; }

# The texts a script's "text" commands printed, one a line, and its errors.
texts() { python3 -c '
import json,sys
for l in sys.stdin:
    l=l.strip()
    if l.startswith("{"):
        d=json.loads(l)
        if "text" in d: print(d["text"])
        if "error" in d: print("ERROR", d["error"], d.get("line"))'; }

# digits PAD PIN: taps each digit of PIN on that pad.
digits() { for d in $(echo "$2" | grep -o .); do echo "tap $1/$d"; done; }
# send_points AMOUNT PIN: from an open wallet, sends AMOUNT to the first friend
# of the list; prints that friend's name, the confirmation's amount and
# recipient and the closing pop-up's text, and closes it.
send_points() {
    echo "tap $DETAIL/sendBtn"
    echo "wait 1000"
    digits "$AMOUNT/Keypad" "$1"
    cat <<EOS
tap $AMOUNT/sendBtn
text $TO/SendFriendRow0/NickName
tap $TO/SendFriendRow0
text $WALLET/SendConfirmPopup/SendAmount
text $WALLET/SendConfirmPopup/SendTo
tap $WALLET/SendConfirmPopup/ConfirmBtn
EOS
    digits "$WALLET/WalletPin/PinPad" "$2"
    cat <<EOS
wait-until $WALLET/WalletPopUp shown 5000
text $WALLET/WalletPopUp/Content
tap $WALLET/WalletPopUp/Box/OkBtn
EOS
}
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
