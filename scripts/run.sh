#!/usr/bin/env bash
# Installs what Quorvel needs, builds it, starts the reference server on
# loopback and opens the app (a phone-shaped window) pointed at it.
#
#   scripts/run.sh               first phone (starts the server)
#   scripts/run.sh --phone 2     a second phone, in a second window, on the same server
#
# Options:
#   --phone N        which phone: each has its own data directory (default 1)
#   --port PORT      loopback port of the reference server (default 8787)
#   --no-install     skip installing the system packages
#   --no-build       skip building
#   --build-dir DIR  where to build (default build/release)
#   -- ARGS...       passed on to the app
# Data lives under ${XDG_DATA_HOME:-~/.local/share}/quorvel/: server/ for the
# reference server, phone1/, phone2/, ... for the phones. The server keeps
# running while any phone opened by this script is still open.
# Without a display, run the app through its headless driver
# (quorvel --headless, see the README) or in a virtual display: xvfb-run -a scripts/run.sh
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ORIGINAL_ARGS="$*"
PHONE=1
PORT=8787
INSTALL=1
BUILD=1
BUILD_DIR="$ROOT/build/release"
APP_ARGS=()

die() {
    echo "run.sh: $*" >&2
    exit 2
}

# The comment block at the top of this file, without its '#'.
usage() { sed -n '2,/^[^#]/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; }
needs_value() { [ $# -ge 2 ] && [ -n "$2" ] && [ "${2#--}" = "$2" ] || die "$1 needs a value (see --help)"; }

while [ $# -gt 0 ]; do
    case "$1" in
        --phone) needs_value "$@"; PHONE="$2"; shift 2 ;;
        --port) needs_value "$@"; PORT="$2"; shift 2 ;;
        --no-install) INSTALL=0; shift ;;
        --no-build) BUILD=0; shift ;;
        --build-dir) needs_value "$@"; BUILD_DIR="$2"; shift 2 ;;
        --help|-h) usage; exit 0 ;;
        --) shift; APP_ARGS=("$@"); break ;;
        *) die "unknown option '$1' (see --help)" ;;
    esac
done
[[ "$PHONE" =~ ^[1-9][0-9]?$ ]] || die "--phone wants a number from 1 to 99"
if ! [[ "$PORT" =~ ^[0-9]+$ ]] || [ "$PORT" -lt 1 ] || [ "$PORT" -gt 65535 ]; then
    die "--port wants 1..65535"
fi

DATA_HOME="${XDG_DATA_HOME:-$HOME/.local/share}/quorvel"
SERVER_DIR="$DATA_HOME/server"
PHONE_DIR="$DATA_HOME/phone$PHONE"

# --- no display: say so before building anything ----------------------------
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    B="$BUILD_DIR"
    cat <<EOF >&2
run.sh: there is no display here (neither DISPLAY nor WAYLAND_DISPLAY is set), so no
window can open. Two ways on:

  # a virtual display: the same window, drawn off screen
  xvfb-run -a $0 $ORIGINAL_ARGS

  # the headless driver, which reads commands from standard input or a script
  # file ('tap PATH', 'type PATH TEXT', 'wait MS', 'dump', 'screenshot FILE',
  # listed in the README). Build once, start the reference server, then the app:
  cmake -S $ROOT -B $B -G Ninja -DCMAKE_BUILD_TYPE=Release
  cmake --build $B --target quorvel quorvel-devserver
  $B/devserver/quorvel-devserver --listen 127.0.0.1:$PORT --data-dir $SERVER_DIR
  $B/app/quorvel --headless --data-dir $PHONE_DIR --server 127.0.0.1:$PORT \\
      --wallet-url http://127.0.0.1:$PORT/wallet --builtin-contact ADDRESS+BOXKEY
  (ADDRESS+BOXKEY: "address" and "boxPublicKey" of $SERVER_DIR/service-account.json)
EOF
    exit 1
fi

# --- install -----------------------------------------------------------------
if [ "$INSTALL" = 1 ]; then
    if "$ROOT/scripts/install-deps.sh" --check >/dev/null; then
        echo "run.sh: build dependencies are present"
    else
        echo "run.sh: installing build dependencies"
        "$ROOT/scripts/install-deps.sh"
    fi
fi

# --- build -------------------------------------------------------------------
if [ "$BUILD" = 1 ]; then
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$BUILD_DIR" --target quorvel quorvel-devserver
fi
find_binary() {
    find "$BUILD_DIR" -type f -name "$1" -perm -u+x 2>/dev/null | head -n 1
}
BUILD_DIR="$(cd "$BUILD_DIR" 2>/dev/null && pwd)" || die "no build directory $BUILD_DIR (run without --no-build)"
APP="$(find_binary quorvel)"
SERVER="$(find_binary quorvel-devserver)"
[ -n "$APP" ] || die "no quorvel binary under $BUILD_DIR (run without --no-build)"
[ -n "$SERVER" ] || die "no quorvel-devserver binary under $BUILD_DIR (run without --no-build)"

mkdir -p "$SERVER_DIR" "$PHONE_DIR"
chmod 700 "$DATA_HOME" "$SERVER_DIR" "$PHONE_DIR"
APP_FLAGS=(--data-dir "$PHONE_DIR" --server "127.0.0.1:$PORT"
           --wallet-url "http://127.0.0.1:$PORT/wallet")

# --- the reference server ----------------------------------------------------
# Every open phone leaves its process id in run/; the server started here
# stops when the last of them closes, whichever window that is.
port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null; }
RUN_DIR="$DATA_HOME/run"
SERVER_PID_FILE="$RUN_DIR/server-$PORT.pid"
mkdir -p "$RUN_DIR"
chmod 700 "$RUN_DIR"
echo $$ > "$RUN_DIR/phone-$PORT.$$"
other_phones_open() {
    local f pid
    for f in "$RUN_DIR/phone-$PORT".*; do
        [ -e "$f" ] || continue
        pid="${f##*.}"
        [ "$pid" = "$$" ] && continue
        if kill -0 "$pid" 2>/dev/null; then return 0; fi
        rm -f "$f"  # left by a run that was killed
    done
    return 1
}
is_our_server() { [ -r "/proc/$1/cmdline" ] && tr '\0' ' ' <"/proc/$1/cmdline" | grep -q quorvel-devserver; }
leave() {
    rm -f "$RUN_DIR/phone-$PORT.$$"
    other_phones_open && return 0
    [ -s "$SERVER_PID_FILE" ] || return 0
    local pid
    pid="$(cat "$SERVER_PID_FILE")"
    if is_our_server "$pid"; then
        echo "run.sh: the last phone closed; stopping the reference server"
        kill "$pid" 2>/dev/null || true
    fi
    rm -f "$SERVER_PID_FILE"
}
trap leave EXIT
trap 'exit 130' INT TERM

if port_open; then
    # Another run (the first phone) started the server; this one only adds a phone.
    echo "run.sh: using the server already listening on 127.0.0.1:$PORT"
else
    echo "run.sh: starting the reference server on 127.0.0.1:$PORT (data in $SERVER_DIR)"
    # In a session of its own, so that Ctrl+C in this terminal leaves it to the other phones.
    setsid "$SERVER" --listen "127.0.0.1:$PORT" --data-dir "$SERVER_DIR" --quiet </dev/null &
    SERVER_PID=$!
    echo "$SERVER_PID" > "$SERVER_PID_FILE"
    for _ in $(seq 1 100); do
        port_open && [ -s "$SERVER_DIR/service-account.json" ] && break
        kill -0 "$SERVER_PID" 2>/dev/null || die "the reference server stopped at start (port $PORT in use?)"
        sleep 0.1
    done
    port_open || die "the reference server did not come up on port $PORT"
fi

# The server's service account is the app's built-in contact.
ACCOUNT="$SERVER_DIR/service-account.json"
[ -s "$ACCOUNT" ] || die "no $ACCOUNT: is the server on port $PORT ours?"
ADDRESS="$(grep -o '"address" *: *"[^"]*"' "$ACCOUNT" | sed 's/.*"\([^"]*\)"$/\1/')"
BOXKEY="$(grep -o '"boxPublicKey" *: *"[^"]*"' "$ACCOUNT" | sed 's/.*"\([^"]*\)"$/\1/')"
[[ "$ADDRESS" =~ ^0x1k[0-9a-fA-F]{44}$ ]] || die "unexpected address in $ACCOUNT"
[[ "$BOXKEY" =~ ^[0-9a-fA-F]{64}$ ]] || die "unexpected box key in $ACCOUNT"

# --- the app -----------------------------------------------------------------
echo "run.sh: opening phone $PHONE (data in $PHONE_DIR)"
set +e
"$APP" "${APP_FLAGS[@]}" --builtin-contact "$ADDRESS+$BOXKEY" --phone "$PHONE" "${APP_ARGS[@]}"
STATUS=$?
set -e
exit $STATUS
