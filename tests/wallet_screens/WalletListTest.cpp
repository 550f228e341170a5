// The wallet main list, the import screen, renaming, the information screen
// and the wallet list of the settings, driven as a user drives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "tests/support/FaultLoop.h"
#include "tests/wallet_screens/WalletPhone.h"

namespace qv::test {
namespace {

// openWallet leaves the wallet tab before it returns, so the second call shows the list anew; that
// is when the added wallet gets its row.
TEST(WalletList, RowsFollowTheKeyStoreEachTimeShownWithTheirBalances) {
    WalletPhone phone;
    phone.openWallet();
    EXPECT_EQ(phone.rowName(0), "wallet1");
    EXPECT_EQ(phone.text(phone.row(0) + "/wallet_bg/Balance"), "1,000");
    EXPECT_EQ(phone.text(phone.row(0) + "/points/Zanthe point"), "1,000 ZP");
    EXPECT_FALSE(phone.exists(phone.row(1)));

    // A wallet added elsewhere appears the next time the list is shown, in
    // slot order, and the sweep writes its balance.
    ASSERT_TRUE(SignUpAndIn::AddWallet(phone.app(), TestAccount::newSeed()));
    // The responder reads this member at each request, so setting it before the list is shown
    // again is enough to change the answer. It holds for both wallets, as the server does not tell
    // them apart.
    phone.balance = "250.5";
    phone.openWallet();
    EXPECT_EQ(phone.rowName(0), "wallet1");
    EXPECT_EQ(phone.rowName(1), "wallet2");
    EXPECT_EQ(phone.text(phone.row(1) + "/points/Zanthe point"), "250.5 ZP");
    EXPECT_FALSE(phone.canTap(phone.row(0) + "/wallet_bg/SaveBtn"));
}

// The length is judged before the characters. A refused key stays in the field with its message,
// while an accepted one closes the screen and adds a row.
TEST(WalletImport, ChecksTheKeyInOrderAndKeepsWhatWasTyped) {
    WalletPhone phone;
    phone.openWallet();
    phone.tap(kWalletMain + "/AddWalletBtn");
    ASSERT_TRUE(phone.shown(kImport));
    EXPECT_EQ(phone.text(kImport + "/ShowPrivateKeyByte"), "Bytes : 0/64");
    EXPECT_FALSE(phone.shown(kImport + "/ErrorMsg"));

    std::string upper = TestAccount::newSeed();
    // The lambda takes an unsigned char because std::toupper is undefined for negative values.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // A seed made of digits alone would come through toupper unchanged and be a valid key, so one
    // capital letter is forced in.
    if (upper.find_first_of("ABCDEF") == std::string::npos) upper[0] = 'A';
    const std::string seed = TestAccount::newSeed();
    struct Case {
        std::string key, error;
    };
    // The first three keys have 63, 65 and 0 characters and fail on length. The last two have the
    // full 64 and get as far as the character check, where capital letters and "g" are refused.
    const Case cases[] = {
        {seed.substr(0, 63), "Wrong size of code. Please check your code"},
        {seed + "0", "Wrong size of code. Please check your code"},
        {"", "Wrong size of code. Please check your code"},
        {upper, "Wrong Code. Please Check your code"},
        {seed.substr(0, 63) + "g", "Wrong Code. Please Check your code"},
    };
    // The keys are typed one after another into the same open screen, so this also checks that the
    // counter and the message follow the latest key. The count of 1 shows that nothing was stored.
    for (const Case& c : cases) {
        phone.type(kImport + "/PrivateKeyInput", c.key);
        EXPECT_EQ(phone.text(kImport + "/ShowPrivateKeyByte"),
                  "Bytes : " + std::to_string(c.key.size()) + "/64");
        phone.tap(kImport + "/ImportBtn");
        EXPECT_TRUE(phone.shown(kImport + "/ErrorMsg")) << c.key;
        EXPECT_EQ(phone.text(kImport + "/ErrorMsg"), c.error) << c.key;
        EXPECT_EQ(phone.text(kImport + "/PrivateKeyInput"), c.key);
        EXPECT_EQ(phone.walletCount(), 1);
    }

    // The five refusals leave the screen usable: a good key typed into it now is stored and leads
    // back to the main list.
    phone.type(kImport + "/PrivateKeyInput", seed);
    phone.tap(kImport + "/ImportBtn");
    EXPECT_EQ(phone.walletCount(), 2);
    EXPECT_TRUE(phone.shown(kWalletMain));
    EXPECT_EQ(phone.rowName(1), "wallet2");

    // The same key again: the key store's pop-up, nothing stored; shown
    // again, the screen is empty.
    phone.tap(kWalletMain + "/AddWalletBtn");
    EXPECT_EQ(phone.text(kImport + "/PrivateKeyInput"), "");
    // This key passes the length and character checks, so the refusal comes from the key store and
    // is told in the wallet pop-up, not in the screen's own error line.
    phone.type(kImport + "/PrivateKeyInput", seed);
    phone.tap(kImport + "/ImportBtn");
    EXPECT_TRUE(phone.shown(kWalletPopUp));
    EXPECT_EQ(phone.text(kWalletPopUp + "/Content"), "Wallet already exists.");
    EXPECT_EQ(phone.walletCount(), 2);
}

TEST(WalletImport, TheEleventhWalletIsRefused) {
    WalletPhone phone;
    // Sign-up already made wallet 1, so adding 2 to 10 fills the last allowed place.
    for (int i = 2; i <= 10; ++i)
        ASSERT_TRUE(SignUpAndIn::AddWallet(phone.app(), TestAccount::newSeed()));
    phone.openWallet();
    // Rows count from 0 and wallet names from 1, so the tenth wallet is in row 9.
    EXPECT_EQ(phone.rowName(9), "wallet10");
    phone.tap(kWalletMain + "/AddWalletBtn");
    phone.type(kImport + "/PrivateKeyInput", TestAccount::newSeed());
    phone.tap(kImport + "/ImportBtn");
    EXPECT_EQ(phone.text(kWalletPopUp + "/Content"),
              "You can no longer create a wallet.\n10 is the maximum.");
    // The key itself is well formed, so the error line for bad keys stays hidden and only the
    // pop-up speaks.
    EXPECT_FALSE(phone.shown(kImport + "/ErrorMsg"));
    EXPECT_EQ(phone.walletCount(), 10);
}

// The steps build on each other: the name that one rename stores is the one the next starts from.
// The wallet in row 1 keeps its name under "WalletName2", since rows count from 0 and the stored
// names from 1.
TEST(WalletRename, SameTakenEmptyAndCancelledNames) {
    WalletPhone phone;
    ASSERT_TRUE(SignUpAndIn::AddWallet(phone.app(), TestAccount::newSeed()));
    phone.openWallet();
    const std::string bg = phone.row(1) + "/wallet_bg";
    const std::string field = bg + "/WalletNameInputField";
    // Goes through one whole edit and checks that the edit and save buttons change places. The
    // field has to be read-only again after saving whether or not the name was accepted, so the
    // checks hold for the refused name too.
    auto rename = [&](const std::string& name) {
        phone.tap(bg + "/EditBtn");
        EXPECT_TRUE(phone.shown(bg + "/SaveBtn"));
        EXPECT_FALSE(phone.shown(bg + "/EditBtn"));
        phone.type(field, name);
        phone.tap(bg + "/SaveBtn");
        EXPECT_TRUE(phone.shown(bg + "/EditBtn"));
        EXPECT_TRUE(phone.view(field).readOnly);
    };
    // Viewing: the name cannot be typed into.
    EXPECT_THROW(phone.type(field, "x"), HarnessError);

    // Saving the name unchanged must not be taken for a clash with the wallet's own entry.
    rename("wallet2");
    EXPECT_FALSE(phone.shown(kWalletPopUp));
    EXPECT_EQ(phone.prefs().GetString("WalletName2"), "wallet2");

    // The name belongs to the first wallet, so the save is refused and both the field and the
    // stored name stay at "wallet2".
    rename("wallet1");
    EXPECT_TRUE(phone.shown(kWalletPopUp));
    EXPECT_EQ(phone.text(kWalletPopUp + "/Content"), "Name wallet1 already exists.");
    EXPECT_EQ(phone.text(field), "wallet2");
    EXPECT_EQ(phone.prefs().GetString("WalletName2"), "wallet2");
    // The pop-up has to be closed here, or the later check that an empty name raises none would
    // find this one still open.
    phone.tap(kWalletPopUp + "/Box/OkBtn");

    rename("Savings");
    EXPECT_EQ(phone.prefs().GetString("WalletName2"), "Savings");
    // The dictionaries are keyed by wallet name, so a rename has to move the entry; if the old one
    // stayed, the same key would be listed under two names.
    EXPECT_TRUE(phone.store().walletKeyDictionary.contains("Savings"));
    EXPECT_FALSE(phone.store().walletKeyDictionary.contains("wallet2"));

    // An empty name is accepted like another and becomes the dictionary key "".
    rename("");
    EXPECT_FALSE(phone.shown(kWalletPopUp));
    EXPECT_EQ(phone.prefs().GetString("WalletName2"), "");
    EXPECT_TRUE(phone.store().walletAddressDictionary.contains(""));

    // Cancelled: the old name, nothing stored.
    phone.tap(bg + "/EditBtn");
    phone.type(field, "Spare");
    phone.tap(bg + "/CancelBtn");
    // The field returns to the stored name, which is the empty one saved just before, and not to
    // "Spare".
    EXPECT_EQ(phone.text(field), "");
    EXPECT_EQ(phone.prefs().GetString("WalletName2"), "");
    EXPECT_TRUE(phone.shown(bg + "/EditBtn"));
}

TEST(WalletInfo, ShowsAddressPlusPublicKeyUnderTheNameAndCopiesIt) {
    WalletPhone phone;
    phone.openWallet();
    phone.tap(phone.row(0) + "/wallet_bg/InfoBtn");
    ASSERT_TRUE(phone.shown(kInfo));
    const auto& s = phone.store();
    // The expected text is put together from the key store rather than read off the screen, so the
    // view and the clipboard are each checked against the source.
    const std::string expected =
        s.walletAddressDictionary.at("wallet1") + "+" + s.walletPubDictionary.at("wallet1");
    EXPECT_EQ(phone.text(kInfo + "/title"), "wallet1");
    EXPECT_EQ(phone.text(kInfo + "/KeyBox/walletKey"), expected);
    phone.tap(kInfo + "/CopyBtn");
    EXPECT_EQ(phone.clipboard().text, expected);
}

TEST(WalletSettings, OneRowPerWalletTheKeyOnRequestAndNoDeleteForTheFirst) {
    WalletPhone phone;
    phone.openWalletSettings();
    ASSERT_TRUE(phone.shown(phone.settingRow(0)));
    // The view called MyAddress shows the wallet's name.
    EXPECT_EQ(phone.text(phone.settingRow(0) + "/MyAddress"), "wallet1");
    EXPECT_FALSE(phone.shown(phone.settingRow(0) + "/deleteBtn"));
    EXPECT_FALSE(phone.exists(phone.settingRow(1)));

    const std::string seed = TestAccount::newSeed();
    ASSERT_TRUE(SignUpAndIn::AddWallet(phone.app(), seed));
    // Going back and opening the page again is what brings in the row of the wallet added
    // meanwhile.
    phone.tap(kAccountSecurity + "/BackBtn");
    phone.tap("MainCanvas/Settings/Security/WalletsBtn");
    const std::string second = phone.settingRow(1);
    EXPECT_EQ(phone.text(second + "/MyAddress"), "wallet2");
    // The key stays hidden until its button is tapped; the text then has to be the very seed the
    // wallet was added with.
    EXPECT_FALSE(phone.shown(second + "/MyDataImg"));
    phone.tap(second + "/ShowKeyBtn");
    EXPECT_TRUE(phone.shown(second + "/MyDataImg"));
    EXPECT_EQ(phone.text(second + "/MyDataImg/MyDataText"), seed);
}

// The deletion is opened twice, once to cancel and once to confirm, so it is also checked that a
// cancelled request leaves the wallet in place and can be made again.
TEST(WalletSettings, DeletingAsksFirstNamesTheWalletAndOffersTheKey) {
    WalletPhone phone;
    const std::string seed = TestAccount::newSeed();
    ASSERT_TRUE(SignUpAndIn::AddWallet(phone.app(), seed));
    phone.openWalletSettings();
    const std::string second = phone.settingRow(1);

    phone.tap(second + "/deleteBtn");
    ASSERT_TRUE(phone.shown(kDeletePopup));
    const std::string message = phone.text(kDeletePopup + "/Card/Message");
    // The name is searched for with its quotes, so the message has to name this wallet and not
    // just contain similar text.
    EXPECT_NE(message.find("\"wallet2\""), std::string::npos) << message;
    EXPECT_NE(message.find("cannot be recovered"), std::string::npos) << message;
    EXPECT_FALSE(phone.shown(kDeletePopup + "/Card/KeyBox"));
    phone.tap(kDeletePopup + "/Card/ShowKeyBtn");
    EXPECT_EQ(phone.text(kDeletePopup + "/Card/KeyBox/KeyText"), seed);
    phone.tap(kDeletePopup + "/Card/CancelBtn");
    EXPECT_EQ(phone.walletCount(), 2);

    phone.tap(second + "/deleteBtn");
    phone.tap(kDeletePopup + "/Card/DeleteBtn");
    EXPECT_FALSE(phone.shown(kDeletePopup));
    EXPECT_EQ(phone.walletCount(), 1);
    EXPECT_FALSE(phone.store().walletKeyDictionary.contains("wallet2"));
    EXPECT_FALSE(phone.exists(second));
    // The wallet left over is the first one, which still offers no deletion.
    EXPECT_FALSE(phone.shown(phone.settingRow(0) + "/deleteBtn"));
}

// The body runs with a write fault at different places and returns whether the fault fired. If it
// fired, the wallet must be wholly there; if not, wholly gone. No state in between is accepted.
TEST(WalletSettings, AFailedDeleteIsToldOnTheSettingsPageAndKeepsTheWallet) {
    forEveryWriteFailure([](int failAt) {
        // A new phone for each call keeps the leftovers of one failed deletion out of the next.
        WalletPhone phone;
        // ASSERT_TRUE cannot be used here: it returns without a value, and this lambda has to
        // return a bool.
        if (!SignUpAndIn::AddWallet(phone.app(), TestAccount::newSeed())) {
            ADD_FAILURE() << "no second wallet";
            return false;
        }
        phone.openWalletSettings();
        const std::string second = phone.settingRow(1);
        phone.tap(second + "/deleteBtn");
        // The fault is armed only once the pop-up is open, so that it strikes the writes of the
        // deletion and not those of sign-up or of adding the wallet.
        armWriteFault(phone.app(), failAt);
        phone.tap(kDeletePopup + "/Card/DeleteBtn");
        phone.run(100);
        // Whether the fault fired decides which outcome is right.
        const bool failed = phone.app().writeFaults()->fired();
        const std::string errorPopup = kAccountSecurity + "/WalletErrorPopup";
        EXPECT_TRUE(phone.shown(kAccountSecurity));
        EXPECT_FALSE(phone.shown(kDeletePopup));
        if (failed) {
            EXPECT_TRUE(phone.shown(errorPopup));
            EXPECT_NE(phone.text(errorPopup + "/Card/Message").find("could not be deleted"),
                      std::string::npos);
            // The stored count, the key store's dictionary and the row on the page are checked
            // separately, because a half-done deletion could leave them in disagreement.
            EXPECT_EQ(phone.walletCount(), 2);
            EXPECT_TRUE(phone.store().walletKeyDictionary.contains("wallet2"));
            EXPECT_TRUE(phone.shown(second));
            phone.tap(errorPopup + "/Card/OkBtn");
            EXPECT_FALSE(phone.shown(errorPopup));
        } else {
            EXPECT_FALSE(phone.shown(errorPopup));
            EXPECT_EQ(phone.walletCount(), 1);
            EXPECT_FALSE(phone.exists(second));
        }
        return failed;
    });
}

}  // namespace
}  // namespace qv::test
