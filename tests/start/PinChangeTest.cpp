// Changing the PIN from the settings, and the private-key view beside it.
#include <gtest/gtest.h>

#include "identity/pin/PinFeedback.h"
#include "identity/prefs/PrefKeys.h"
#include "tests/support/StartPhone.h"

namespace qv::starttest {
namespace {

using namespace prefkeys;

// Follows a PIN change from the settings through to the next unlock, and checks what it leaves in
// the preferences, in the unlocked state and in the wallet table. The fixture starts each test
// unlocked in the main scene with two wallets and the change pad open. The pad takes the current
// PIN, a new one and its repeat, in that order, and the stored values change only once the repeat
// matches. Locking and unlocking again then proves that the stored wallets open with the new PIN.
const std::string kSecurity = "MainCanvas/Settings/Security";
const std::string kChange = kSecurity + "/PinChangePage";
const std::string kChangePad = kChange + "/PinPad";

class PinChangeFlow : public ::testing::Test {
  protected:
    // The order matters: the seed is read from storage under the old PIN as an independent
    // reference, and the second wallet is added only after the unlock has put the PIN in memory. A
    // failed ASSERT in SetUp keeps the test body from running.
    void SetUp() override {
        phone.storeAccount("1234");
        seed = Libsodium::DecryptSeed(phone.prefs().GetString(MyPrivateKey), "1234");
        phone.open();
        phone.digits(kUnlockPad, "1234");
        phone.run(1600);
        ASSERT_EQ(phone.scene(), kMainScene);
        second = Key::fresh();
        ASSERT_TRUE(SignUpAndIn::AddWallet(phone.app(), second.seed));
        phone.tap("MainCanvas/BottomBar/SettingsTab");
        phone.tap("MainCanvas/Settings/SettingsMain/SettingsList/SecurityEntry");
        phone.tap(kSecurity + "/ChangePinBtn");
    }
    // Pausing locks the app, the single frame lets the return to the start scene happen, and the
    // loading time must pass before the unlock pad can be used.
    void relock() {
        phone.pause();
        phone.frame();
        phone.resume();
        phone.run(kLoadingMs);
        ASSERT_EQ(phone.scene(), kStartScene);
    }
    StartPhone phone;
    std::string seed;
    Key second;
};

TEST_F(PinChangeFlow, NewPinUnlocksAfterwardsWithEveryWallet) {
    EXPECT_EQ(phone.prompt(kChangePad), "Enter Current PIN");
    phone.digits(kChangePad, "9999");
    EXPECT_EQ(phone.prompt(kChangePad), "PIN wrong. Please try again");
    EXPECT_EQ(phone.promptColor(kChangePad), pinprompt::kErrorColor);
    // The wrong PIN left the pad at its first step, so these digits are taken as the current PIN
    // again.
    phone.digits(kChangePad, "1234");
    EXPECT_EQ(phone.prompt(kChangePad), "Enter New PIN");
    phone.digits(kChangePad, "5678");
    EXPECT_EQ(phone.prompt(kChangePad), "Verify New PIN");
    phone.digits(kChangePad, "5678");
    EXPECT_EQ(phone.prompt(kChangePad), "Enter PIN");
    EXPECT_TRUE(phone.shown(kChange + "/ChangeSuccessPanel"));
    EXPECT_EQ(phone.unlocked().userPin, "5678");
    EXPECT_EQ(phone.unlocked().MyPrivateKeyMemory, seed);

    // A wallet added after the change is stored under the new PIN.
    const Key third = Key::fresh();
    ASSERT_TRUE(SignUpAndIn::AddWallet(phone.app(), third.seed));
    EXPECT_EQ(Libsodium::DecryptSeed(phone.prefs().GetString(WalletKey(3)), "5678"), third.seed);

    phone.tap(kChange + "/ChangeSuccessPanel/DoneBtn");
    EXPECT_FALSE(phone.shown(kChange));

    relock();
    phone.digits(kUnlockPad, "1234");
    EXPECT_EQ(phone.prompt(kUnlockPad), "PIN wrong. Please try again");
    EXPECT_FALSE(phone.unlocked().unlocked());
    phone.digits(kUnlockPad, "5678");
    EXPECT_EQ(phone.unlocked().MyPrivateKeyMemory, seed);
    // The table is rebuilt from storage after the lock, so all three seeds can match only if the
    // wallets stored before the change were encrypted again under 5678.
    const auto& wallets = phone.store().walletKeyDictionary;
    ASSERT_EQ(wallets.size(), 3u);
    EXPECT_EQ(wallets.at("wallet1"), seed);
    EXPECT_EQ(wallets.at("wallet2"), second.seed);
    EXPECT_EQ(wallets.at("wallet3"), third.seed);
}

TEST_F(PinChangeFlow, MismatchingNewEntriesChangeNothing) {
    const std::string storedPin = phone.prefs().GetString(MyPIN);
    phone.digits(kChangePad, "1234");
    phone.digits(kChangePad, "5678");
    phone.digits(kChangePad, "8765");
    EXPECT_EQ(phone.prompt(kChangePad), "PIN Different, Please Re-Set");
    EXPECT_EQ(phone.prefs().GetString(MyPIN), storedPin);
    // After a mismatch the pad goes back to the first new entry and not to the current PIN: 1111
    // counts as a new PIN and the pad asks for its repeat.
    phone.digits(kChangePad, "1111");
    EXPECT_EQ(phone.prompt(kChangePad), "Verify New PIN");
}

TEST_F(PinChangeFlow, ConfirmedWithoutTheKeyInMemoryLeavesTheAccountAlone) {
    const std::string storedPin = phone.prefs().GetString(MyPIN);
    const std::string storedKey = phone.prefs().GetString(MyPrivateKey);
    const std::string storedWallet2 = phone.prefs().GetString(WalletKey(2));
    phone.digits(kChangePad, "1234");
    // Cleared after the current PIN was accepted, so the missing key can only be noticed at a
    // later step. Without it the flow must stop before any stored value is replaced, since a new
    // PIN beside keys under the old one would lock the account out.
    phone.unlocked().MyPrivateKeyMemory.clear();  // locked while the screen was up
    phone.digits(kChangePad, "5678");
    phone.digits(kChangePad, "5678");
    EXPECT_FALSE(phone.shown(kChange + "/ChangeSuccessPanel"));
    EXPECT_EQ(phone.prompt(kChangePad), "Enter Current PIN");
    EXPECT_EQ(phone.prefs().GetString(MyPIN), storedPin);
    EXPECT_EQ(phone.prefs().GetString(MyPrivateKey), storedKey);
    EXPECT_EQ(phone.prefs().GetString(WalletKey(2)), storedWallet2);
    EXPECT_EQ(phone.unlocked().userPin, "1234");
}

TEST_F(PinChangeFlow, PrivateKeyViewShowsTheKeyOnlyWhileOpen) {
    phone.tap(kChange + "/BackBtn");
    phone.tap(kSecurity + "/PrivateKeyBtn");
    const std::string text = kSecurity + "/MyPrivateKey/Card/KeyBox/PrivateKeyText";
    EXPECT_EQ(phone.text(text), seed);
    phone.tap(kSecurity + "/MyPrivateKey/Card/CloseBtn");
    EXPECT_FALSE(phone.shown(kSecurity + "/MyPrivateKey"));
    // The label's text must be emptied as well as hidden, or the key would remain in the view.
    EXPECT_EQ(phone.view(text).text, "");
}

}  // namespace
}  // namespace qv::starttest
