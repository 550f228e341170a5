// Sign-up on a fresh install and unlocking a stored account on the start scene.
#include <gtest/gtest.h>

#include "identity/pin/PinEntryState.h"
#include "identity/pin/PinFeedback.h"
#include "identity/prefs/PrefKeys.h"
#include "tests/support/StartPhone.h"

namespace qv::starttest {
namespace {

using namespace prefkeys;

// Runs the PIN pad through its two roles on the start scene: choosing a PIN for a new account, and
// unlocking an account already stored. In sign-up the first entry is held in memory, and a
// matching second one creates the keys, stores them encrypted and leaves the app unlocked. In
// unlocking, four digits are tried against the stored account; a right PIN fills the key, the PIN
// and the wallet tables, and a wrong one adds to a stored failure count that can make the pad
// wait. Leaving the main scene empties what the unlock filled, so the pad is needed again.
TEST(SignUp, FreshInstallStoresTheEightKeysAndLoadsTheMainScene1500msAfterStart) {
    StartPhone phone;
    phone.open();
    EXPECT_TRUE(phone.shown(kWelcome));
    EXPECT_FALSE(phone.shown(kAutoLogin));
    EXPECT_FALSE(phone.shown(kCanvas + "/LoadingCanvas"));
    EXPECT_EQ(phone.prefs().GetInt(Vibration), On);  // the first start turns it on

    phone.tap(kWelcome + "/SignUpBtn");
    EXPECT_EQ(phone.prompt(kPinPad), "Enter PIN");
    phone.digits(kPinPad, "1234");
    EXPECT_EQ(phone.prompt(kPinPad), "Verify PIN");
    EXPECT_EQ(phone.promptColor(kPinPad), pinprompt::kPromptColor);
    // After one entry nothing may be stored, since a mistyped first PIN would otherwise lock the
    // owner out of the new account.
    EXPECT_TRUE(phone.prefs().GetString(MyPIN).empty());
    phone.digits(kPinPad, "1234");

    PreferenceStore& p = phone.prefs();
    for (prefkeys::Key k : {MyPrivateKey, MyPIN, MyPublicKey, MyBoxPublicKey, MyAddress})
        EXPECT_FALSE(p.GetString(k).empty()) << k.name;
    // The first wallet holds the very same ciphertext as the main key, so any change of PIN has to
    // replace both.
    EXPECT_EQ(p.GetString(WalletKey(1)), p.GetString(MyPrivateKey));
    EXPECT_EQ(p.GetString(WalletName(1)), "wallet1");
    EXPECT_EQ(p.GetInt(WalletLength), 1);
    // Rebuilds the chain from the stored ciphertext: the PIN opens the seed, the seed gives the
    // public key, and the public key gives the address. A mismatch at either link would leave an
    // account whose address does not belong to its key.
    const std::string seed = Libsodium::DecryptSeed(p.GetString(MyPrivateKey), "1234");
    EXPECT_EQ(Libsodium::make_key_pair(Libsodium::HexToBinary(seed)), p.GetString(MyPublicKey));
    EXPECT_EQ(Libsodium::make_address(p.GetString(MyPublicKey)), p.GetString(MyAddress));

    // Unlocked at once: the key in memory, the PIN, the wallet tables.
    EXPECT_EQ(phone.unlocked().MyPrivateKeyMemory, seed);
    EXPECT_EQ(phone.unlocked().userPin, "1234");
    EXPECT_EQ(phone.store().walletKeyDictionary.at("wallet1"), seed);
    EXPECT_TRUE(phone.store().PrivateKeyBeforeEncription.empty());

    ASSERT_TRUE(phone.shown(kSignUpPanel));
    phone.tap(kSignUpPanel + "/NextSceneBtn");
    EXPECT_TRUE(phone.shown(kSceneLoader));
    // The scene must still be the old one 1400 ms after the tap and the new one by 1600 ms, which
    // brackets the 1500 ms delay.
    phone.run(1400);
    EXPECT_EQ(phone.scene(), kStartScene);
    phone.run(200);
    EXPECT_EQ(phone.scene(), kMainScene);
    EXPECT_EQ(phone.unlocked().MyPrivateKeyMemory, seed);
}

TEST(SignUp, TheStartButtonWaitsForAStoredKey) {
    StartPhone phone;
    phone.open();
    phone.tap(kWelcome + "/SignUpBtn");
    EXPECT_FALSE(phone.view(kSignUpPanel + "/NextSceneBtn").interactable);
    // Eight digits are two complete entries, the PIN and its repeat. All zeros is a valid PIN and
    // must not be mistaken for an empty one.
    phone.digits(kPinPad, "00000000");
    EXPECT_TRUE(phone.view(kSignUpPanel + "/NextSceneBtn").interactable);
}

TEST(SignUp, MismatchingSecondEntryAsksForTheFirstAgain) {
    StartPhone phone;
    phone.prefs().SetInt(Vibration, On);
    phone.open();
    phone.tap(kWelcome + "/SignUpBtn");
    phone.digits(kPinPad, "1234");
    phone.digits(kPinPad, "4321");
    EXPECT_EQ(phone.prompt(kPinPad), "PIN Different, Please Re-Set");
    EXPECT_EQ(phone.promptColor(kPinPad), pinprompt::kErrorColor);
    // One vibration for the whole failed pair: the first entry, being neither right nor wrong,
    // causes none.
    EXPECT_EQ(phone.vibrator().count, 1);
    EXPECT_FALSE(hasAccount(phone.prefs()));
    EXPECT_FALSE(phone.shown(kSignUpPanel));

    // The next four digits are a first entry again.
    phone.digits(kPinPad, "4321");
    EXPECT_EQ(phone.prompt(kPinPad), "Verify PIN");
    phone.digits(kPinPad, "4321");
    EXPECT_TRUE(phone.shown(kSignUpPanel));
    // The stored PIN opens with 4321, the digits of the second round, so nothing of the rejected
    // 1234 pair was kept.
    EXPECT_TRUE(Libsodium::tryDecryptPin(phone.prefs().GetString(MyPIN), "4321"));
}

TEST(PinPad, DeleteTakesBackTheLastDotAndTheNextKeyOverwritesItsDigit) {
    StartPhone phone;
    phone.open();
    phone.tap(kWelcome + "/SignUpBtn");
    auto dot = [&](int n) { return phone.shown(kPinPad + "/Dots/img" + std::to_string(n)); };

    // Delete on an empty pad must leave the level at 0; a negative level would put the next digits
    // in the wrong places.
    phone.tap(kPinPad + "/Delete");  // nothing to take back
    EXPECT_EQ(PinEntryState::of(phone.app()).ButtonLevel, 0);
    phone.tap(kPinPad + "/5");
    phone.tap(kPinPad + "/6");
    EXPECT_TRUE(dot(1));
    EXPECT_TRUE(dot(2));
    phone.tap(kPinPad + "/Delete");
    EXPECT_TRUE(dot(1));
    EXPECT_FALSE(dot(2));
    phone.tap(kPinPad + "/Delete");
    EXPECT_FALSE(dot(1));
    phone.digits(kPinPad, "1234");  // the PIN is the last four digits pressed
    // The fourth digit completes the entry, which clears the dots for the next one. The finished
    // entry waits in pinnumA to be compared with the repeat, and the 5 and 6 deleted earlier must
    // not show up in it.
    for (int n = 1; n <= 4; ++n) EXPECT_FALSE(dot(n));
    EXPECT_EQ(PinEntryState::of(phone.app()).pinnumA, "1234");
    phone.digits(kPinPad, "1234");
    EXPECT_TRUE(Libsodium::tryDecryptPin(phone.prefs().GetString(MyPIN), "1234"));
}

// Starts each test with a stored account on the opened start scene, still locked. The account has
// to be stored before open, because open decides between the welcome page and the unlock pad. The
// seed is decrypted here directly, as the value a correct unlock must bring into memory.
class Unlock : public ::testing::Test {
  protected:
    void SetUp() override {
        phone.storeAccount("2580");
        seed = Libsodium::DecryptSeed(phone.prefs().GetString(MyPrivateKey), "2580");
        phone.open();
    }
    StartPhone phone;
    std::string seed;
};

TEST_F(Unlock, TheStoredAccountIsOfferedTheUnlockPad) {
    EXPECT_TRUE(phone.shown(kUnlockPad));
    EXPECT_EQ(phone.prompt(kUnlockPad), "Enter PIN");
    EXPECT_FALSE(phone.unlocked().unlocked());
}

TEST_F(Unlock, RightPinUnlocksRebuildsTheWalletsAndLoadsTheMainScene) {
    phone.digits(kUnlockPad, "2580");
    EXPECT_TRUE(phone.shown(kSceneLoader));
    EXPECT_EQ(phone.unlocked().MyPrivateKeyMemory, seed);
    EXPECT_EQ(phone.unlocked().userPin, "2580");
    EXPECT_EQ(phone.store().walletKeyDictionary.at("wallet1"), seed);
    EXPECT_EQ(phone.prompt(kUnlockPad), "Enter PIN");
    // Two frames beyond the 1500 ms delay leave room for the scene change to take effect.
    phone.run(1500 + 2 * test::Phone::kFrameMs);
    EXPECT_EQ(phone.scene(), kMainScene);
}

TEST_F(Unlock, WrongPinIsRefusedInRedAndVibratesOnlyWhenSwitchedOn) {
    phone.prefs().SetInt(Vibration, On);
    // Three wrong entries here and one more below make four, one short of the count at which the
    // pad starts to wait, so the right PIN at the end is still taken at once.
    for (int attempt = 0; attempt < 3; ++attempt) phone.digits(kUnlockPad, "0000");
    EXPECT_EQ(phone.prompt(kUnlockPad), "PIN wrong. Please try again");
    EXPECT_EQ(phone.promptColor(kUnlockPad), pinprompt::kErrorColor);
    EXPECT_EQ(phone.vibrator().count, 3);
    phone.prefs().SetInt(Vibration, Off);
    phone.digits(kUnlockPad, "0000");
    EXPECT_EQ(phone.vibrator().count, 3);

    phone.run(3000);
    EXPECT_EQ(phone.scene(), kStartScene);
    EXPECT_FALSE(phone.unlocked().unlocked());
    // A refused PIN must leave no trace in memory: neither the digits tried nor a partly filled
    // wallet table.
    EXPECT_TRUE(phone.unlocked().userPin.empty());
    EXPECT_TRUE(phone.store().walletKeyDictionary.empty());

    phone.digits(kUnlockPad, "2580");  // four wrong PINs cost nothing
    EXPECT_EQ(phone.unlocked().MyPrivateKeyMemory, seed);
}

// From the fifth wrong PIN in a row the pad waits, 30 s and then twice as
// long after each further wrong one, with the time left on the prompt; no
// digit is taken meanwhile, and nothing is ever wiped.
TEST_F(Unlock, RepeatedWrongPinsMakeThePadWaitLongerEachTime) {
    for (int attempt = 0; attempt < 5; ++attempt) phone.digits(kUnlockPad, "0000");
    EXPECT_EQ(phone.prompt(kUnlockPad), "Too many wrong PINs. Try again in 30 s");
    EXPECT_EQ(phone.promptColor(kUnlockPad), pinprompt::kErrorColor);
    // Digits pressed during the wait are dropped, not queued or counted: the prompt still counts
    // down from the same 30 s afterwards.
    phone.digits(kUnlockPad, "2580");
    EXPECT_FALSE(phone.unlocked().unlocked()) << "not even the right PIN while it waits";
    phone.run(10000);
    EXPECT_EQ(phone.prompt(kUnlockPad), "Too many wrong PINs. Try again in 20 s");
    // Together with the 10 s above this makes 30.1 s, just past the first wait, and the prompt
    // returns without a key being pressed.
    phone.run(20100);
    EXPECT_EQ(phone.prompt(kUnlockPad), "Enter PIN");

    // The count goes on after a wait has run out: the fifth failure costs 30 s, the sixth 60 s and
    // the seventh 120 s.
    phone.digits(kUnlockPad, "0000");
    EXPECT_EQ(phone.prompt(kUnlockPad), "Too many wrong PINs. Try again in 1 min 0 s");
    phone.run(60100);
    phone.digits(kUnlockPad, "0000");
    EXPECT_EQ(phone.prompt(kUnlockPad), "Too many wrong PINs. Try again in 2 min 0 s");
    EXPECT_TRUE(prefkeys::hasAccount(phone.prefs()));

    // Showing the pad again (a pause, a new start) does not end the wait.
    phone.load(kStartScene);
    phone.run(kLoadingMs);
    // The loading time counts towards the wait, so the reloaded pad shows slightly less than the
    // full 2 min 0 s instead of starting it afresh.
    EXPECT_EQ(phone.prompt(kUnlockPad), "Too many wrong PINs. Try again in 1 min 59 s");
    phone.run(120000);
    phone.digits(kUnlockPad, "2580");
    EXPECT_EQ(phone.unlocked().MyPrivateKeyMemory, seed);
    EXPECT_EQ(phone.prefs().GetInt(PinFailures), 0) << "a right PIN clears the count";
}

TEST_F(Unlock, PauseInTheMainSceneForgetsTheKeyAndAsksForThePinAgain) {
    phone.digits(kUnlockPad, "2580");
    phone.run(1600);
    ASSERT_EQ(phone.scene(), kMainScene);
    ASSERT_FALSE(phone.store().walletKeyDictionary.empty());

    phone.pause();
    // The scene change needs a frame to take effect. Key, PIN and both wallet tables must be empty
    // by then, before the app is resumed.
    phone.frame();
    EXPECT_EQ(phone.scene(), kStartScene);
    EXPECT_TRUE(phone.unlocked().MyPrivateKeyMemory.empty());
    EXPECT_TRUE(phone.unlocked().userPin.empty());
    EXPECT_TRUE(phone.store().walletKeyDictionary.empty());
    EXPECT_TRUE(phone.store().walletPubDictionary.empty());
    phone.resume();
    phone.run(kLoadingMs);
    EXPECT_TRUE(phone.shown(kUnlockPad));
    phone.digits(kUnlockPad, "2580");
    EXPECT_EQ(phone.unlocked().MyPrivateKeyMemory, seed);
}

TEST_F(Unlock, QuitInTheMainSceneForgetsTheKey) {
    phone.digits(kUnlockPad, "2580");
    phone.run(1600);
    ASSERT_EQ(phone.scene(), kMainScene);
    // Quitting has to clear the same secrets as a pause does, though no resume follows.
    phone.quit();
    phone.frame();
    EXPECT_EQ(phone.scene(), kStartScene);
    EXPECT_FALSE(phone.unlocked().unlocked());
    EXPECT_TRUE(phone.store().walletKeyDictionary.empty());
}

TEST_F(Unlock, ForgotPinWarnsBeforeLeadingToTheSignIn) {
    phone.tap(kAutoLogin + "/UnlockPin/ForgotBtn");
    EXPECT_TRUE(phone.shown(kWarning));
    // The pad is still there beneath the warning, so this asks whether a tap could reach the key,
    // not whether the key is visible.
    EXPECT_FALSE(phone.canTap(kUnlockPad + "/1"));  // covered by the warning
    phone.tap(kWarning + "/Card/CancelBtn");
    EXPECT_FALSE(phone.shown(kWarning));
    phone.tap(kAutoLogin + "/UnlockPin/ForgotBtn");
    phone.tap(kWarning + "/Card/UseKeyBtn");
    EXPECT_FALSE(phone.shown(kAutoLogin));
    EXPECT_TRUE(phone.shown(kSignInPanel));
    // With an account on the device, back leads on to the unlock pad.
    phone.tap(kSignInPanel + "/BackBtn");
    EXPECT_FALSE(phone.shown(kSignIn));
    EXPECT_TRUE(phone.shown(kUnlockPad));
    // The warning was left through its use-key button, not cancelled; it must not be lying over
    // the pad when the user comes back.
    EXPECT_FALSE(phone.shown(kWarning));
}

}  // namespace
}  // namespace qv::starttest
