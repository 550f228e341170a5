// Every write of signing up and of changing the PIN fails in turn: each run
// leaves the account as it was or as it was meant to become, never half of
// each, and a failed save says so on the pad.
#include <gtest/gtest.h>

#include "identity/pin/PinFeedback.h"
#include "identity/prefs/PrefKeys.h"
#include "tests/support/FaultLoop.h"
#include "tests/support/StartPhone.h"

namespace qv::starttest {
namespace {

using namespace prefkeys;

// The seed the stored account opens with this PIN, or "" when it does not.
std::string seedUnder(PreferenceStore& prefs, const std::string& key, const std::string& pin) {
    try {
        return Libsodium::DecryptSeed(prefs.GetString(key), pin);
    } catch (const std::exception&) {
        return {};
    }
}

// The settings file only remembers the address for a later sign-in: a failure
// there is logged and the account goes on.
bool onlyTheSettingsFileFailed(StartPhone& phone) {
    const WriteFaults& faults = *phone.app().writeFaults();
    if (!faults.fired() || faults.failedWrite().find("SettingJson") == std::string::npos)
        return false;
    EXPECT_TRUE(phone.log().contains("setAddressAndSave error"));
    return true;
}

// Opening the start scene writes the vibration switch's default: every write
// of the opening failing in turn is logged, and the welcome page comes up.
TEST(StoreFaults, OpeningTheStart) {
    test::forEveryWriteFailure([](int failAt) {
        StartPhone phone;
        test::armWriteFault(phone.app(), failAt);
        EXPECT_NO_THROW(phone.open());
        const bool failed = phone.app().writeFaults()->fired();
        EXPECT_TRUE(phone.shown(kWelcome));
        if (failed) {
            const std::string what = phone.app().writeFaults()->failedWrite();
            EXPECT_TRUE(
                phone.log().contains("Vibration switch not saved: " + what + " failed (injected)"))
                << what;
            EXPECT_EQ(phone.prefs().GetInt(Vibration), NeverSet) << "tried again at the next start";
        } else {
            EXPECT_EQ(phone.prefs().GetInt(Vibration), On);
        }
        return failed;
    });
}

TEST(StoreFaults, SigningUp) {
    test::forEveryWriteFailure([](int failAt) {
        StartPhone phone;
        phone.open();
        phone.tap(kWelcome + "/SignUpBtn");
        phone.digits(kPinPad, "1234");
        phone.digits(kPinPad, "123");
        test::armWriteFault(phone.app(), failAt);
        phone.tap(kPinPad + "/4");
        const bool failed = phone.app().writeFaults()->fired();
        SCOPED_TRACE(phone.app().writeFaults()->failedWrite());
        PreferenceStore& prefs = phone.prefs();
        if (hasAccount(prefs)) {  // the new account, whole
            const std::string seed = seedUnder(prefs, MyPrivateKey.str(), "1234");
            EXPECT_FALSE(seed.empty());
            EXPECT_EQ(seedUnder(prefs, WalletKey(1), "1234"), seed);
        } else {  // no account, and nothing of one
            EXPECT_FALSE(phone.unlocked().unlocked());
            EXPECT_TRUE(prefs.GetString(MyAddress).empty());
        }
        const bool settingsOnly = onlyTheSettingsFileFailed(phone);
        if (settingsOnly) {
            EXPECT_TRUE(hasAccount(prefs));
        }
        EXPECT_EQ(phone.shown(kSignUpPanel), !failed || settingsOnly);
        if (failed && !settingsOnly) {
            EXPECT_EQ(phone.prompt(kPinPad), pinprompt::NotSaved);
            EXPECT_EQ(phone.promptColor(kPinPad), pinprompt::kErrorColor);
        }
        return failed;
    });
}

TEST(StoreFaults, ChangingThePin) {
    const std::string kChange = "MainCanvas/Settings/Security/PinChangePage";
    test::forEveryWriteFailure([&](int failAt) {
        StartPhone phone;
        phone.storeAccount("1234");
        const std::string seed = seedUnder(phone.prefs(), MyPrivateKey.str(), "1234");
        phone.open();
        phone.digits(kUnlockPad, "1234");
        phone.run(1600);
        EXPECT_EQ(phone.scene(), kMainScene);
        const Key second = Key::fresh();
        EXPECT_TRUE(SignUpAndIn::AddWallet(phone.app(), second.seed));
        phone.tap("MainCanvas/BottomBar/SettingsTab");
        phone.tap("MainCanvas/Settings/SettingsMain/SettingsList/SecurityEntry");
        phone.tap("MainCanvas/Settings/Security/ChangePinBtn");
        phone.digits(kChange + "/PinPad", "1234");
        phone.digits(kChange + "/PinPad", "5678");
        phone.digits(kChange + "/PinPad", "567");
        test::armWriteFault(phone.app(), failAt);
        phone.tap(kChange + "/PinPad/8");
        const bool failed = phone.app().writeFaults()->fired();
        SCOPED_TRACE(phone.app().writeFaults()->failedWrite());
        // The account and every wallet open with one PIN, the old or the new.
        PreferenceStore& prefs = phone.prefs();
        const std::string pin =
            seedUnder(prefs, MyPrivateKey.str(), "5678").empty() ? "1234" : "5678";
        EXPECT_EQ(seedUnder(prefs, MyPrivateKey.str(), pin), seed);
        EXPECT_EQ(seedUnder(prefs, WalletKey(1), pin), seed);
        EXPECT_EQ(seedUnder(prefs, WalletKey(2), pin), second.seed);
        EXPECT_EQ(phone.unlocked().userPin, pin) << "the PIN in memory is the stored one";
        const bool settingsOnly = onlyTheSettingsFileFailed(phone);
        if (settingsOnly) {
            EXPECT_EQ(pin, "5678");
        }
        EXPECT_EQ(phone.shown(kChange + "/ChangeSuccessPanel"), !failed || settingsOnly);
        if (failed && !settingsOnly) {
            EXPECT_EQ(phone.prompt(kChange + "/PinPad"), pinprompt::NotSaved);
        } else {
            EXPECT_EQ(pin, "5678");
        }
        return failed;
    });
}

}  // namespace
}  // namespace qv::starttest
