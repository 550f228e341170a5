#!/usr/bin/env bash
# Signing out through the headless driver against the reference server: Ann
# has a friend, a note waiting and two wallets (the second imported), signs
# out (confirming, after copying her key), lands on the welcome page, signs up
# again and finds nothing of the old account: one wallet, the new one's. The
# server saw the connection closed with "Sign Out" and the request that clears
# the push token of her old address.
#
#   headless_signout.sh QUORVEL QUORVEL_DEVSERVER
set -euo pipefail

if [ $# -ne 2 ] || [ ! -x "$1" ] || [ ! -x "$2" ]; then
    cat >&2 <<'USAGE'
usage: headless_signout.sh QUORVEL QUORVEL_DEVSERVER
  QUORVEL            the app binary (for example build/release/app/quorvel)
  QUORVEL_DEVSERVER  the reference server (for example build/release/devserver/quorvel-devserver)
Starts the server on a free loopback port, signs up two phones in temporary
folders, gives one a friend, a waiting note and a second wallet, signs it out
and up again, and checks that nothing of the old account is left. Exit status
0 when it held.
USAGE
    exit 2
fi
NAME=headless_signout
# Not quiet: its diagnostic lines are what the server saw.
SERVER_LOG=yes
. "$(dirname "$0")/headless_lib.sh"
SIGNOUT="MainCanvas/Settings/SignOutPopup/Card"
WALLET="MainCanvas/Wallet"
ROWS="$WALLET/WalletMain/Scroll View/Viewport/Content"
MYWALLETS="MainCanvas/Settings/Account_Security/MyWalletPanel/Scroll View/Viewport/Content"
# The second wallet's key: fixed, so a failure can be replayed.
SEED=66b13706ec000c38f0eeff7fccf69c11c78ac9a31f0c1accecfa57d56c89cebb

# nth_prefs N: the Nth "prefs" dump (1-based) among the JSON lines on stdin, as JSON.
nth_prefs() { python3 -c 'import json,sys; n=int(sys.argv[1]); seen=[]
for l in sys.stdin:
    l=l.strip()
    if l.startswith("{"):
        d=json.loads(l)
        if "prefs" in d: seen.append(d["prefs"])
print(json.dumps(seen[n-1]))' "$1"; }
# texts_at PATH: every text the script read at PATH, in order, one a line.
texts_at() { python3 -c 'import json,sys; p=sys.argv[1]
for l in sys.stdin:
    l=l.strip()
    if l.startswith("{"):
        d=json.loads(l)
        if d.get("path") == p: print(d["text"])' "$1"; }

BEN_CODE="$({ new_account 5678; my_code; echo quit; } | phone ben | json_field clipboard)"
[ ${#BEN_CODE} -eq 113 ] || fail "Ben's code is not a friend code: '$BEN_CODE'"
ANN_CODE="$({ new_account 1234; my_code; echo quit; } | phone ann | json_field clipboard)"
[ ${#ANN_CODE} -eq 113 ] || fail "Ann's code is not a friend code: '$ANN_CODE'"
ANN_ADDRESS="${ANN_CODE%%+*}"
BEN_ADDRESS="${BEN_CODE%%+*}"

# Ben befriends Ann and leaves her a note.
{ unlock 5 6 7 8; add_friend "$ANN_CODE" Ann; write_first '"for your eyes only"'; echo quit; } | phone ben > /dev/null

# Ann: a friend, the note waiting, a second wallet imported from a fixed key;
# she copies her key, signs out and up again.
OUT="$({ unlock 1 2 3 4; add_friend "$BEN_CODE" Ben; cat <<EOS
tap MainCanvas/BottomBar/MessageTab
wait-until "$INBOX/InboxRow0" shown 5000
tap MainCanvas/BottomBar/WalletTab
wait-until "$ROWS/WalletRow0" shown 5000
tap "$WALLET/WalletMain/AddWalletBtn"
wait-until "$WALLET/ImportWallet" shown 2000
type "$WALLET/ImportWallet/PrivateKeyInput" $SEED
tap "$WALLET/ImportWallet/ImportBtn"
wait-until "$ROWS/WalletRow1" shown 5000
text "$ROWS/WalletRow0/wallet_bg/WalletNameInputField"
text "$ROWS/WalletRow1/wallet_bg/WalletNameInputField"
prefs
tap MainCanvas/BottomBar/SettingsTab
tap MainCanvas/Settings/SettingsMain/SettingsList/SecurityEntry
wait-until MainCanvas/Settings/Security shown 2000
tap MainCanvas/Settings/Security/WalletsBtn
wait-until "$MYWALLETS/MyWalletRow1" shown 2000
text "$MYWALLETS/MyWalletRow0/MyAddress"
text "$MYWALLETS/MyWalletRow1/MyAddress"
text "$MYWALLETS/MyWalletRow1/MyDataImg/MyDataText"
tap MainCanvas/Settings/Account_Security/BackBtn
tap MainCanvas/Settings/Security/BackBtn
wait-until MainCanvas/Settings/SettingsMain shown 2000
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
new_account 9999; cat <<EOS
wait 1500
prefs
tap MainCanvas/BottomBar/WalletTab
wait-until "$ROWS/WalletRow0" shown 5000
text "$ROWS/WalletRow0/wallet_bg/WalletNameInputField"
tap MainCanvas/BottomBar/SettingsTab
tap MainCanvas/Settings/SettingsMain/SettingsList/SecurityEntry
wait-until MainCanvas/Settings/Security shown 2000
tap MainCanvas/Settings/Security/WalletsBtn
wait-until "$MYWALLETS/MyWalletRow0" shown 2000
text "$MYWALLETS/MyWalletRow0/MyAddress"
text "$MYWALLETS/MyWalletRow0/MyDataImg/MyDataText"
tap MainCanvas/BottomBar/ContactTab
tree
quit
EOS
} | phone ann)"

KEY="$(printf '%s\n' "$OUT" | json_field clipboard)"
[ ${#KEY} -eq 64 ] || fail "the key offered before signing out is not a key: '$KEY'"
[ "$(printf '%s\n' "$OUT" | json_field scene)" = 0 ] || fail "not back on the start scene"

# Before signing out: two wallets, the second the imported one.
BEFORE="$(printf '%s\n' "$OUT" | nth_prefs 1)"
python3 - "$BEFORE" <<'EOF' || fail "the second wallet was not imported: $BEFORE"
import json, sys
prefs = json.loads(sys.argv[1])
ok = (prefs.get("WalletLength") == 2 and prefs.get("WalletName1") == "wallet1"
      and prefs.get("WalletName2") == "wallet2" and prefs.get("WalletKey2")
      and prefs.get("WalletKey2") != prefs.get("WalletKey1"))
sys.exit(0 if ok else 1)
EOF
NAMES="$(printf '%s\n' "$OUT" | texts_at "$ROWS/WalletRow0/wallet_bg/WalletNameInputField")"
[ "$NAMES" = "$(printf '%s\n' wallet1 wallet1)" ] ||
    fail "the first wallet row read, before and after signing out: '$NAMES'"
NAME2="$(printf '%s\n' "$OUT" | texts_at "$ROWS/WalletRow1/wallet_bg/WalletNameInputField")"
[ "$NAME2" = wallet2 ] || fail "the imported wallet's row reads '$NAME2'"
SETTING_NAMES="$(printf '%s\n' "$OUT" | texts_at "$MYWALLETS/MyWalletRow0/MyAddress")"
[ "$SETTING_NAMES" = "$(printf '%s\n' wallet1 wallet1)" ] ||
    fail "the settings' first wallet row read, before and after signing out: '$SETTING_NAMES'"
[ "$(printf '%s\n' "$OUT" | texts_at "$MYWALLETS/MyWalletRow1/MyAddress")" = wallet2 ] ||
    fail "the settings list does not show the imported wallet"
[ "$(printf '%s\n' "$OUT" | texts_at "$MYWALLETS/MyWalletRow1/MyDataImg/MyDataText")" = "$SEED" ] ||
    fail "the settings list does not hold the imported key"

AFTER="$(printf '%s\n' "$OUT" | nth_prefs 2)"
python3 - "$AFTER" <<'EOF' || fail "preferences left after the sign-out: $AFTER"
import json, sys
prefs = json.loads(sys.argv[1])
# The start scene sets its vibration switch again; nothing else may be there.
sys.exit(0 if set(prefs) <= {"Vibration"} else 1)
EOF

AGAIN="$(printf '%s\n' "$OUT" | nth_prefs 3)"
python3 - "$AGAIN" "$ANN_ADDRESS" <<'EOF' || fail "the new account is not clean: $AGAIN"
import json, sys
prefs, old = json.loads(sys.argv[1]), sys.argv[2]
ok = (prefs.get("MyAddress") not in ("", None, old)
      and prefs.get("WalletLength") == 1 and prefs.get("WalletName1") == "wallet1"
      and "WalletKey2" not in prefs and prefs.get("WalletKey1") == prefs.get("MyPrivateKey")
      and not any(k.startswith("Opp") or k.startswith("Friend") for k in prefs))
sys.exit(0 if ok else 1)
EOF

# The new account's one wallet holds its own key: neither the imported nor the old one.
NEW_KEY="$(printf '%s\n' "$OUT" | texts_at "$MYWALLETS/MyWalletRow0/MyDataImg/MyDataText")"
[ ${#NEW_KEY} -eq 64 ] || fail "the new account's wallet key reads '$NEW_KEY'"
[ "$NEW_KEY" != "$SEED" ] || fail "the new account's wallet is the imported one"
[ "$NEW_KEY" != "$KEY" ] || fail "the new account's wallet is the old account's"

TREE="$(printf '%s\n' "$OUT" | json_field tree)"
# The rows looked at exist, so their missing neighbours are really gone.
for row in "$ROWS/WalletRow0" "$MYWALLETS/MyWalletRow0"; do
    printf '%s' "$TREE" | grep -qF "\"$row\"" || fail "no row $row after signing up again: $TREE"
done
for row in "$ROWS/WalletRow1" "$MYWALLETS/MyWalletRow1"; do
    if printf '%s' "$TREE" | grep -qF "\"$row\""; then fail "a second wallet row survived: $row"; fi
done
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
