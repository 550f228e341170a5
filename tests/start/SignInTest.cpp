// Sign-in with a pasted private key: the two error texts, the byte counter,
// completing with a new PIN, and backing out with the old account intact.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "identity/pin/SignInKeyRules.h"
#include "identity/prefs/PrefKeys.h"
#include "tests/support/StartPhone.h"

namespace qv::starttest {
namespace {

using namespace prefkeys;

TEST(SignInKeyRules, LengthIsCheckedBeforeTheCharacters) {
    const std::string good(64, 'a');
    struct Case {
        std::string input;
        std::optional<std::string_view> error;
    } cases[] = {
        {good, std::nullopt},
        {"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef", std::nullopt},
        {std::string(63, 'a'), signinkey::WrongSize},
        {std::string(65, 'a'), signinkey::WrongSize},
        {"", signinkey::WrongSize},
        {std::string(63, 'a') + "A", signinkey::WrongCode},  // upper-case hex is refused
        {std::string(63, 'a') + "g", signinkey::WrongCode},
        {std::string(63, 'a') + " ", signinkey::WrongCode},
        // 64 characters of which one takes two bytes: a size that is right, a code that is not.
        {std::string(63, 'a') + "\xc3\xa9", signinkey::WrongCode},
    };
    for (const Case& c : cases) EXPECT_EQ(signinkey::check(c.input), c.error) << c.input;
    EXPECT_EQ(signinkey::byteCounter(""), "Bytes : 0/64");
    EXPECT_EQ(signinkey::byteCounter("\xc3\xa9z"), "Bytes : 3/64");
}

TEST(SignIn, WrongKeysShowTheirErrorAndStoreNothing) {
    StartPhone phone;
    phone.open();
    phone.tap(kWelcome + "/SignInBtn");
    EXPECT_FALSE(phone.shown(kWelcome));
    EXPECT_FALSE(phone.shown(kSignInPanel + "/ErrorMsg"));
    EXPECT_EQ(phone.text(kSignInPanel + "/ShowPrivateKeyByte"), "Bytes : 0/64");

    const Key key = Key::fresh();
    phone.pasteKey(key.seed.substr(1));
    EXPECT_EQ(phone.text(kSignInPanel + "/ShowPrivateKeyByte"), "Bytes : 63/64");
    EXPECT_TRUE(phone.shown(kSignInPanel + "/ErrorMsg"));
    EXPECT_EQ(phone.text(kSignInPanel + "/ErrorMsg"), "Wrong size of code. Please check your code");

    std::string upper = key.seed;
    upper[10] = 'F';
    upper[11] = 'A';
    phone.pasteKey(upper);
    EXPECT_EQ(phone.text(kSignInPanel + "/ErrorMsg"), "Wrong Code. Please Check your code");
    EXPECT_FALSE(phone.shown(kPin));
    EXPECT_TRUE(phone.store().PrivateKeyBeforeEncription.empty());
    EXPECT_EQ(phone.prefs().GetString(MyPrivateKey), "");
}

TEST(SignIn, PastedKeyWithANewPinBecomesTheAccount) {
    StartPhone phone;
    phone.open();
    phone.tap(kWelcome + "/SignInBtn");
    const Key key = Key::fresh();
    phone.clipboard().text = key.seed;
    phone.tap(kSignInPanel + "/PasteBtn");
    EXPECT_EQ(phone.text(kSignInPanel + "/ShowPrivateKeyByte"), "Bytes : 64/64");
    phone.tap(kSignInPanel + "/SignInConfirmBtn");
    EXPECT_FALSE(phone.shown(kSignInPanel + "/ErrorMsg"));
    ASSERT_TRUE(phone.shown(kPinPad));
    EXPECT_EQ(phone.text(kSignInPanel + "/PrivateKeyInput"), "");  // the field lets go of it

    phone.digits(kPinPad, "7777");
    EXPECT_EQ(phone.prompt(kPinPad), "Verify PIN");
    phone.digits(kPinPad, "7777");
    EXPECT_TRUE(phone.shown(kSceneLoader));
    EXPECT_EQ(phone.prefs().GetString(MyPublicKey), key.publicKey);
    EXPECT_EQ(phone.prefs().GetString(MyAddress), key.address);
    EXPECT_EQ(phone.unlocked().MyPrivateKeyMemory, key.seed);
    EXPECT_EQ(phone.unlocked().userPin, "7777");
    EXPECT_EQ(phone.store().walletAddressDictionary.at("wallet1"), key.address);
    EXPECT_TRUE(phone.store().PrivateKeyBeforeEncription.empty());
    phone.run(1500 + 2 * test::Phone::kFrameMs);
    EXPECT_EQ(phone.scene(), kMainScene);
}

// A wrong-key error is about the text that was checked: the next edit of the
// field, by typing or by Paste, takes it away before Continue is tapped again.
TEST(SignIn, TheWrongKeyErrorGoesAtTheNextEdit) {
    StartPhone phone;
    phone.open();
    phone.tap(kWelcome + "/SignInBtn");
    const Key key = Key::fresh();
    const std::string error = kSignInPanel + "/ErrorMsg";

    phone.pasteKey("abc");
    ASSERT_TRUE(phone.shown(error));
    phone.type(kSignInPanel + "/PrivateKeyInput", "abcd");
    EXPECT_FALSE(phone.shown(error));

    phone.tap(kSignInPanel + "/SignInConfirmBtn");
    ASSERT_TRUE(phone.shown(error));
    phone.clipboard().text = key.seed;
    phone.tap(kSignInPanel + "/PasteBtn");
    EXPECT_FALSE(phone.shown(error));
    EXPECT_FALSE(phone.shown(kPin));  // only Continue goes on
}

// The stored account stays unlockable until the new sign-in commits.
TEST(SignIn, BackingOutOfThePinKeepsTheOldAccount) {
    StartPhone phone;
    phone.storeAccount("1234");
    const std::string oldPin = phone.prefs().GetString(MyPIN);
    const std::string oldSeed =
        Libsodium::DecryptSeed(phone.prefs().GetString(MyPrivateKey), "1234");
    phone.open();
    phone.tap(kAutoLogin + "/UnlockPin/ForgotBtn");
    phone.tap(kWarning + "/Card/UseKeyBtn");
    const Key key = Key::fresh();
    phone.pasteKey(key.seed);
    ASSERT_TRUE(phone.shown(kPinPad));
    EXPECT_EQ(phone.prefs().GetString(MyPIN), oldPin);
    // The pad takes the waiting key for new-PIN mode although an account exists.
    phone.digits(kPinPad, "1234");
    EXPECT_EQ(phone.prompt(kPinPad), "Verify PIN");
    EXPECT_FALSE(phone.unlocked().unlocked());

    phone.tap(kPin + "/BackBtn");
    EXPECT_FALSE(phone.shown(kPin));
    ASSERT_TRUE(phone.shown(kUnlockPad));
    EXPECT_TRUE(phone.store().PrivateKeyBeforeEncription.empty());
    phone.digits(kUnlockPad, "1234");
    EXPECT_EQ(phone.unlocked().MyPrivateKeyMemory, oldSeed);
    EXPECT_EQ(phone.prefs().GetString(MyPIN), oldPin);
}

TEST(SignIn, LeavingAfterPastingStillOffersTheUnlockPadOnTheNextStart) {
    StartPhone phone;
    phone.storeAccount("1234");
    phone.open();
    phone.tap(kAutoLogin + "/UnlockPin/ForgotBtn");
    phone.tap(kWarning + "/Card/UseKeyBtn");
    phone.pasteKey(Key::fresh().seed);
    ASSERT_TRUE(phone.shown(kPinPad));

    phone.open();  // the app is started again
    EXPECT_TRUE(hasAccount(phone.prefs()));
    EXPECT_TRUE(phone.shown(kUnlockPad));
    EXPECT_TRUE(phone.store().PrivateKeyBeforeEncription.empty());
}

// On a fresh device a key pasted and abandoned does not turn a later sign-up
// into a sign-in with that key.
TEST(SignIn, AnAbandonedKeyIsDroppedOnTheWayBackToSignUp) {
    StartPhone phone;
    phone.open();
    phone.tap(kWelcome + "/SignInBtn");
    const Key key = Key::fresh();
    phone.pasteKey(key.seed);
    phone.tap(kPin + "/BackBtn");  // no account: the pad closes onto the sign-in screen
    EXPECT_TRUE(phone.shown(kSignInPanel));
    EXPECT_FALSE(phone.shown(kAutoLogin));
    phone.tap(kSignInPanel + "/BackBtn");
    EXPECT_TRUE(phone.shown(kWelcome));
    EXPECT_FALSE(phone.shown(kSignIn));
    EXPECT_TRUE(phone.store().PrivateKeyBeforeEncription.empty());

    phone.signUp("4444");
    EXPECT_TRUE(phone.shown(kSignUpPanel));
    EXPECT_NE(phone.prefs().GetString(MyPublicKey), key.publicKey);
}

// A damaged or emptied preferences.sqlite: the app still starts, at the
// welcome page (the account is in the file that was kept aside), and says why.
TEST(SignIn, ADamagedPreferenceStoreIsKeptAsideAndTheWelcomePageSaysSo) {
    for (const std::string& damage : {std::string(3000, '#'), std::string()}) {
        SCOPED_TRACE(damage.size());
        test::TempDir tmp("qv-prefs");
        const std::string dir = tmp.str();
        {
            StartPhone phone({.storage = test::Storage::Disk, .dataDir = dir});
            phone.storeAccount("1234");
            ASSERT_FALSE(phone.prefs().GetString(MyAddress).empty());
        }
        std::filesystem::remove(dir + "/preferences.sqlite-wal");
        std::filesystem::remove(dir + "/preferences.sqlite-shm");
        std::ofstream(dir + "/preferences.sqlite", std::ios::binary | std::ios::trunc) << damage;
        {
            StartPhone phone({.storage = test::Storage::Disk, .dataDir = dir});
            phone.open();
            EXPECT_TRUE(phone.shown(kWelcome));
            EXPECT_FALSE(phone.shown(kAutoLogin));
            ASSERT_TRUE(phone.shown(kWelcome + "/SetAsideNotice"));
            const std::string notice = phone.text(kWelcome + "/SetAsideNotice");
            EXPECT_NE(notice.find("kept it aside as preferences.sqlite.damaged-"),
                      std::string::npos)
                << notice;
            bool logged = false;
            for (const auto& line : phone.app().log().lines())
                logged = logged || line.find("Preference store unreadable") == 0;
            EXPECT_TRUE(logged);
            phone.tap(kWelcome + "/SignUpBtn");  // the page works as on a new install
        }
        {
            StartPhone phone({.storage = test::Storage::Disk, .dataDir = dir});
            phone.open();
            EXPECT_FALSE(phone.shown(kWelcome + "/SetAsideNotice")) << "said once";
        }
    }
}

}  // namespace
}  // namespace qv::starttest
