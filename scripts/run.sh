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
# reference server, phone1/, phone2/, ... for the phones.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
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

while [ $# -gt 0 ]; do
    case "$1" in
        --phone) PHONE="${2:-}"; shift 2 ;;
        --port) PORT="${2:-}"; shift 2 ;;
        --no-install) INSTALL=0; shift ;;
        --no-build) BUILD=0; shift ;;
        --build-dir) BUILD_DIR="${2:-}"; shift 2 ;;
        --help|-h) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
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

# --- install -----------------------------------------------------------------
have_deps() {
    command -v cmake >/dev/null && command -v ninja >/dev/null && command -v pkg-config >/dev/null &&
        pkg-config --exists sdl2 imgui freetype2 libsodium libpng libcurl sqlite3 openssl icu-uc \
            libqrencode zxing nlohmann_json &&
        [ -f /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ] &&
        [ -f /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc ] &&
        [ -f /usr/share/fonts/truetype/noto/NotoColorEmoji.ttf ]
}
if [ "$INSTALL" = 1 ]; then
    if have_deps; then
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

# --- no display: the headless driver instead -----------------------------------
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    cat <<EOF
run.sh: there is no display here (neither DISPLAY nor WAYLAND_DISPLAY is set), so no
window can open. Quorvel runs without a window through its headless driver:

  # the reference server, in one terminal
  $SERVER --listen 127.0.0.1:$PORT --data-dir $SERVER_DIR

  # the app, in another: it reads commands from standard input or a script file;
  # ADDRESS+BOXKEY are "address" and "boxPublicKey" of $SERVER_DIR/service-account.json
  $APP --headless ${APP_FLAGS[*]} --builtin-contact ADDRESS+BOXKEY

Commands such as 'tap PATH', 'type PATH TEXT', 'wait MS', 'dump' and
'screenshot FILE' (a PNG of exactly what the window would show) are listed in
the README.
EOF
    exit 1
fi

# --- the reference server ----------------------------------------------------
port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null; }
SERVER_PID=""
stop_server() {
    if [ -n "$SERVER_PID" ] && kill -0 "$SERVER_PID" 2>/dev/null; then
        kill "$SERVER_PID" 2>/dev/null || true
        wait "$SERVER_PID" 2>/dev/null || true
    fi
}
trap stop_server EXIT
trap 'exit 130' INT TERM

if port_open; then
    # Another run (the first phone) owns the server; this one only adds a phone.
    echo "run.sh: using the server already listening on 127.0.0.1:$PORT"
else
    echo "run.sh: starting the reference server on 127.0.0.1:$PORT (data in $SERVER_DIR)"
    "$SERVER" --listen "127.0.0.1:$PORT" --data-dir "$SERVER_DIR" --quiet &
    SERVER_PID=$!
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
