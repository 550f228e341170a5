#!/usr/bin/env bash
# The wallet through the headless driver: Ann sees her granted points,
# imports and renames a second wallet, sends 250 points to her friend Ben
# through the keypad, the confirmation and the PIN; both balances move by
# exactly 250, both histories list the transfer, and the imported wallet is
# deleted from the settings list after the confirmation. Then Ann gets 30
# small grants: her history of 32 entries pages in while she scrolls it,
# through ten row views.
#
#   wallet-road.sh QUORVEL QUORVEL_DEVSERVER
set -euo pipefail

if [ $# -ne 2 ] || [ ! -x "$1" ] || [ ! -x "$2" ]; then
    echo "usage: wallet-road.sh QUORVEL QUORVEL_DEVSERVER" >&2
    exit 2
fi
NAME=headless_wallet
. "$(dirname "$0")/../tests/e2e/headless_lib.sh"

SETTINGS="MainCanvas/Settings/Account_Security"

ANN_CODE="$(sign_up 1 2 3 4 | phone ann | json_field clipboard)"
BEN_CODE="$({ sign_up 5 6 7 8; add_friend "$ANN_CODE" Ann open; } | phone ben | json_field clipboard)"
[ ${#BEN_CODE} -eq 113 ] || fail "Ben's code is not a friend code: '$BEN_CODE'"
SEED="$(python3 -c 'import secrets; print(secrets.token_hex(32))')"

ANN="$({ unlock 1 2 3 4; add_friend "$BEN_CODE" Ben; cat <<EOS
tap MainCanvas/BottomBar/WalletTab
wait 1500
text "$ROWS/WalletRow0/wallet_bg/Balance"
tap "$WALLET/WalletMain/AddWalletBtn"
type "$WALLET/ImportWallet/PrivateKeyInput" $SEED
text "$WALLET/ImportWallet/ShowPrivateKeyByte"
tap "$WALLET/ImportWallet/ImportBtn"
wait 500
tap "$ROWS/WalletRow1/wallet_bg/EditBtn"
type "$ROWS/WalletRow1/wallet_bg/WalletNameInputField" Savings
tap "$ROWS/WalletRow1/wallet_bg/SaveBtn"
text "$ROWS/WalletRow1/wallet_bg/WalletNameInputField"
tap "$ROWS/WalletRow0/OpenBtn"
wait 1500
$(send_points 250 1234)
wait 1500
text "$DETAIL/TransferDetailBalance"
text "$HISTORY/0/AmountPill/AmountText"
text "$HISTORY/0/SendToText"
tap "$HISTORY/0"
text "$WALLET/Transfer detail/typeText"
text "$WALLET/Transfer detail/tradertext"
text "$WALLET/Transfer detail/AmountPill/amountText"
tap MainCanvas/BottomBar/SettingsTab
tap MainCanvas/Settings/SettingsMain/SettingsList/SecurityEntry
tap MainCanvas/Settings/Security/WalletsBtn
text "$SETTINGS/MyWalletPanel/Scroll View/Viewport/Content/MyWalletRow1/MyAddress"
tap "$SETTINGS/MyWalletPanel/Scroll View/Viewport/Content/MyWalletRow1/deleteBtn"
tap "$SETTINGS/DeleteWalletPopup/Card/DeleteBtn"
prefs
quit
EOS
} | phone ann)"
LENGTH="$(printf '%s\n' "$ANN" | python3 -c '
import json,sys
for l in sys.stdin:
    l=l.strip()
    if l.startswith("{"):
        d=json.loads(l)
        if "prefs" in d: print(d["prefs"].get("WalletLength"))')"
[ "$LENGTH" = 1 ] || fail "Ann still has $LENGTH wallets after the delete"
ANN="$(printf '%s\n' "$ANN" | texts)"
expected="$(printf '%s\n' "1,000" "Bytes : 64/64" "Savings" "Ben" "250 ZP" "Ben" \
    "Transaction" "has been completed" "750" "-250 ZP" "Ben" "Withdrawal" "Ben" "250 ZP" "Savings")"
[ "$ANN" = "$expected" ] || fail "Ann saw:
$ANN
expected:
$expected"

BEN="$({ unlock 5 6 7 8; cat <<EOS
tap MainCanvas/BottomBar/WalletTab
wait 1500
text "$ROWS/WalletRow0/wallet_bg/Balance"
tap "$ROWS/WalletRow0/OpenBtn"
wait 1500
text "$HISTORY/0/SendToText"
text "$HISTORY/1/AmountPill/AmountText"
text "$HISTORY/1/SendToText"
tap "$HISTORY/1"
text "$WALLET/Transfer detail/typeText"
quit
EOS
} | phone ben | texts)"
# Ben's own grant came when his wallet was first asked about: after the transfer.
expected="$(printf '%s\n' "1,250" "Vorod 50" "+250 ZP" "Ann" "Deposit")"
[ "$BEN" = "$expected" ] || fail "Ben saw:
$BEN
expected:
$expected"
# A long history: 30 grants of 1 to 30 points, newest last, each its own entry.
ANN_ADDRESS="${ANN_CODE%%+*}"
GRANTS=()
for k in $(seq 1 30); do GRANTS+=(--grant "$ANN_ADDRESS" "$k"); done
stop_server
start_server "${GRANTS[@]}"

# Each dump of the history prints its loaded height and the amounts on its
# shown row views, top first; the tree counts every row view it has.
LONG="$({ unlock 1 2 3 4; cat <<EOS
tap MainCanvas/BottomBar/WalletTab
wait 1000
tap "$ROWS/WalletRow0/OpenBtn"
wait 1500
dump "$HISTORY"
scroll "$DETAIL/History" 0 0
wait 1500
dump "$HISTORY"
tree
quit
EOS
} | phone ann | python3 -c '
import json,sys
for l in sys.stdin:
    l=l.strip()
    if not l.startswith("{"): continue
    d=json.loads(l)
    if "error" in d: print("ERROR", d["error"], d.get("line"))
    if "dump" in d:
        rows=[c for c in d["dump"].get("children",[]) if c["name"].isdigit()]
        rows.sort(key=lambda c: -c["position"][1])
        pills=[p for c in rows for p in c.get("children",[]) if p["name"]=="AmountPill"]
        amounts=[t["text"] for p in pills for t in p.get("children",[]) if t["name"]=="AmountText"]
        print(round(d["dump"]["size"][1] / rows[0]["size"][1]), " ".join(amounts))
    if "tree" in d:
        views=[p for p in d["tree"] if p.startswith(sys.argv[1]+"/") and
               p[len(sys.argv[1])+1:].isdigit()]
        print("row views", len(views))' "$HISTORY")"
# 32 entries, 20 a page: the first page; then, flung to the end, the second
# page has come in and the list shows its last entries, 24 to 32 (the tenth
# view would show a 33rd and is hidden).
expected="$(printf '%s\n' \
    "20 +30 ZP +29 ZP +28 ZP +27 ZP +26 ZP +25 ZP +24 ZP +23 ZP +22 ZP +21 ZP" \
    "32 +7 ZP +6 ZP +5 ZP +4 ZP +3 ZP +2 ZP +1 ZP -250 ZP +1,000 ZP" \
    "row views 10")"
[ "$LONG" = "$expected" ] || fail "Ann's long history showed:
$LONG
expected:
$expected"
echo "$NAME: ok"
