// Sending points: the keypad, the amount rule, the receiver tabs with the
// friend rows and the typed address, the confirmation and the PIN.
#include <gtest/gtest.h>

#include "contacts/store/SaveFriendData.h"
#include "tests/wallet_screens/WalletPhone.h"
#include "wallet/AmountKeypad.h"
#include "wallet/SendScreens.h"
#include "wallet/WalletState.h"

namespace qv::test {
namespace {

// Each case gives applyAmountKey a field and a key and compares the whole text that comes back, so
// the commas are checked with the digits: "12,345" and erase must give "1,234", not "12,34".
TEST(AmountKeypad, KeysEditTheMoneyFormText) {
    struct Case {
        const char* field;
        const char* key;
        const char* after;
    };
    // The two ignored keys leave by different ways: "x" does not parse as a number, while "10"
    // parses but is neither a digit from 0 to 9 nor the erase key 11.
    const Case cases[] = {
        {"", "0", "0"},
        {"0", "0", "0"},
        {"0", "7", "7"},
        {"1,234", "5", "12,345"},
        {"12,345", "11", "1,234"},
        {"1,000", "11", "100"},
        {"", "11", ""},
        {"7", "11", ""},
        {"12", "10", "12"},
        {"12", "x", "12"},
        // 15 digits at most, kept exactly.
        {"99,999,999,999,999", "9", "999,999,999,999,999"},
        {"999,999,999,999,999", "9", "999,999,999,999,999"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(applyAmountKey(c.field, c.key).text, c.after) << c.field << " + " << c.key;
    // The focus flag goes with erasing the last character; the table above compares the text
    // alone.
    EXPECT_TRUE(applyAmountKey("7", "11").focus);
    // Plain equality is right here: fifteen nines lie below 2^53, so a double holds the number
    // exactly.
    EXPECT_EQ(amountOfField("999,999,999,999,999"), 999999999999999.0);
    EXPECT_EQ(amountOfField(""), 0);
}

class SendPhone : public WalletPhone {
  public:
    const std::string kDetail = kWallet + "/Coindetail";
    const std::string kAmount = kWallet + "/SendAmount";
    const std::string kTo = kWallet + "/SendToContact";
    const std::string kConfirm = kWallet + "/SendConfirmPopup";

    // Leaves the phone on the amount screen of the first wallet. Row 0 has to exist, and the app
    // is run after each tap before the next screen is used.
    void openSend() {
        openWallet();
        tap(row(0) + "/OpenBtn");
        run(100);
        tap(kDetail + "/sendBtn");
        run(100);
    }
    // Taps one key per character, so "1000" makes four separate edits. The erase key has a
    // two-character name and is tapped by its path instead; keys("11") would type the digit 1
    // twice.
    void keys(const std::string& digits) {
        for (char c : digits) tap(kAmount + "/Keypad/" + std::string(1, c));
    }
    bool sendable() { return canTap(kAmount + "/sendBtn"); }
    Color labelColor() { return view(kAmount + "/sendBtn/Text").textColor; }
};

// The fake server's default balance of 1000 sets the bound. The amounts 0, 7, empty, 1,000 and
// 1,001 then walk over both edges of 0 < amount <= balance, with the button's label colour checked
// beside its state.
TEST(SendAmountScreen, ZeroThenSevenEraseToEmptyAndTheBalanceBound) {
    SendPhone phone;
    phone.openSend();
    ASSERT_TRUE(phone.shown(phone.kAmount));
    EXPECT_EQ(phone.text(phone.kDetail + "/TransferDetailBalance"), "1,000");
    EXPECT_EQ(phone.text(phone.kAmount + "/SendAmountBalance"), "1,000 ZP");
    EXPECT_FALSE(phone.sendable());
    EXPECT_EQ(phone.labelColor(), kSendDisabledColor);

    // The second 0 is ignored because the field already reads "0", and an amount of 0 is not above
    // the lower bound.
    phone.keys("00");
    EXPECT_EQ(phone.text(phone.kAmount + "/amountInput"), "0");
    EXPECT_FALSE(phone.sendable());
    // The 7 is appended to the digits as "07", which reads as 7, so the leading zero goes when the
    // text is formatted again.
    phone.keys("7");
    EXPECT_EQ(phone.text(phone.kAmount + "/amountInput"), "7");
    EXPECT_TRUE(phone.sendable());
    EXPECT_EQ(phone.labelColor(), (Color{1, 1, 1, 1}));
    phone.tap(phone.kAmount + "/Keypad/11");
    EXPECT_EQ(phone.text(phone.kAmount + "/amountInput"), "");
    EXPECT_FALSE(phone.sendable());

    // An amount equal to the balance may still be sent.
    phone.keys("1000");
    EXPECT_EQ(phone.text(phone.kAmount + "/amountInput"), "1,000");
    EXPECT_TRUE(phone.sendable());
    // Erasing turns "1,000" into "100", and the 1 then makes "1,001", one point over the balance.
    phone.tap(phone.kAmount + "/Keypad/11");
    phone.keys("1");
    EXPECT_EQ(phone.text(phone.kAmount + "/amountInput"), "1,001");
    EXPECT_FALSE(phone.sendable());
    EXPECT_EQ(phone.labelColor(), kSendDisabledColor);
}

TEST(SendReceiver, FriendRowsTabsTypedAddressAndTheWholeSend) {
    SendPhone phone;
    // The friends are saved in the reverse of their name order, so the order of the rows cannot
    // come from the order of saving.
    const TestAccount zoe = TestAccount::fresh(), ann = TestAccount::fresh();
    SaveFriendData::SaveNewFriendData(phone.app(),
                                      {zoe.boxPublicKey, "zoe", "TagBtn1", zoe.address});
    SaveFriendData::SaveNewFriendData(phone.app(),
                                      {ann.boxPublicKey, "Ann", "TagBtn2", ann.address});
    phone.openSend();
    phone.keys("250");
    phone.tap(phone.kAmount + "/sendBtn");
    ASSERT_TRUE(phone.shown(phone.kTo));

    const std::string bg = phone.kTo + "/wallet_bg2";
    EXPECT_TRUE(phone.shown(bg + "/Contacts"));
    EXPECT_FALSE(phone.shown(bg + "/AddressPanel"));
    // The tab that is not selected has its label dimmed to an alpha of 0.4; after the switch
    // below, the other label is the dimmed one.
    EXPECT_EQ(phone.view(bg + "/Tabs/AddressTab/Address").textColor.a, 0.4f);
    // NickName order, "Ann" < "quorvel" < "zoe"; the built-in contact is not
    // listed but keeps its row.
    const std::string rows = bg + "/Contacts/Viewport/Panel For Friend List/SendFriendRow";
    EXPECT_EQ(phone.text(rows + "0/NickName"), "Ann");
    EXPECT_FALSE(phone.canTap(rows + "1"));
    EXPECT_FALSE(phone.shown(rows + "1/NickName"));
    EXPECT_EQ(phone.text(rows + "2/NickName"), "zoe");
    // Row 2 lies two steps of 60 below 130, at y = 10, which shows that the unlisted row 1 still
    // takes up its space.
    EXPECT_EQ(phone.view(rows + "2").position.y, 130 - 60 * 2);

    // A typed address: only one that passes the check value.
    phone.tap(bg + "/Tabs/AddressTab");
    EXPECT_TRUE(phone.shown(bg + "/AddressPanel"));
    EXPECT_EQ(phone.view(bg + "/Tabs/ContactsTab/Contacts").textColor.a, 0.4f);
    std::string wrong = zoe.address;
    // One character changes and the length stays the same, so a length check alone cannot refuse
    // this address. The choice between A and B makes sure the character really differs.
    wrong[10] = wrong[10] == 'A' ? 'B' : 'A';
    const std::string own = phone.store().walletAddressDictionary.at("wallet1");
    // The last entry is a real address, that of the sending wallet itself, so it has to get a
    // message of its own rather than the one for unreadable addresses.
    const std::pair<std::string, const char*> refused[] = {
        {std::string(48, 'x'), "This is invaild address."},
        {wrong, "This is invaild address."},
        {zoe.address.substr(0, 47), "This is invaild address."},
        {own, "This is same account"},
    };
    for (const auto& [typed, error] : refused) {
        phone.type(bg + "/AddressPanel/addressInput", typed);
        phone.tap(bg + "/AddressPanel/SendBtn");
        EXPECT_EQ(phone.text(bg + "/AddressPanel/errorMsg"), error) << typed;
        EXPECT_FALSE(phone.shown(phone.kConfirm));
    }
    // A pasted friend card gives its address; the pop-up shows it in brackets.
    phone.type(bg + "/AddressPanel/addressInput", zoe.address + "+" + zoe.boxPublicKey);
    phone.tap(bg + "/AddressPanel/SendBtn");
    ASSERT_TRUE(phone.shown(phone.kConfirm));
    EXPECT_EQ(phone.text(phone.kConfirm + "/SendAmount"), "250 ZP");
    EXPECT_EQ(phone.text(phone.kConfirm + "/SendTo"), "[" + zoe.address + "]");
    // Back drops the send: the amount screen is empty and cannot send.
    phone.tap(phone.kConfirm + "/BackBtn");
    EXPECT_FALSE(phone.shown(phone.kTo));
    EXPECT_EQ(phone.text(phone.kAmount + "/amountInput"), "");
    EXPECT_FALSE(phone.sendable());

    // A friend row: the nickname, then the PIN, the loading view, the result.
    phone.keys("250");
    phone.tap(phone.kAmount + "/sendBtn");
    // The amount had to be keyed in again because Back emptied it. Row 0 is Ann, as checked above.
    phone.tap(rows + "0");
    ASSERT_TRUE(phone.shown(phone.kConfirm));
    EXPECT_EQ(phone.text(phone.kConfirm + "/SendTo"), "Ann");
    phone.tap(phone.kConfirm + "/ConfirmBtn");
    ASSERT_TRUE(phone.shown(kWallet + "/WalletPin"));
    // Requests made so far are dropped, so the search below sees only what the PIN entry sets off.
    phone.http->requests.clear();
    // These are the digits WalletPhone signed up with.
    for (char c : std::string("1357"))
        phone.tap(kWallet + "/WalletPin/PinPad/" + std::string(1, c));
    // The result comes only after the loop has polled the fake client, so the test waits for the
    // pop-up with a limit instead of looking at once.
    ASSERT_TRUE(phone.runUntilShown(kWalletPopUp, 3000));
    EXPECT_EQ(phone.text(kWalletPopUp + "/Content"), "Transaction\nhas been completed");
    EXPECT_FALSE(phone.shown(kWallet + "/loading"));
    bool sent = false;
    // The request has to carry the address of the tapped friend; zoe's was typed earlier in the
    // same test and must not be left over.
    for (const HttpRequest& r : phone.http->requests)
        if (r.url.ends_with("/sendToken")) {
            sent = true;
            EXPECT_NE(r.body.find(ann.address), std::string::npos);
        }
    EXPECT_TRUE(sent);
    phone.tap(kWalletPopUp + "/Box/OkBtn");
    EXPECT_FALSE(phone.shown(kWallet + "/WalletPin"));
    EXPECT_FALSE(phone.shown(phone.kAmount));
    EXPECT_TRUE(phone.shown(phone.kDetail));
}

}  // namespace
}  // namespace qv::test
