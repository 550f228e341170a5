#pragma once
// A phone on the start scene, with the paths of its screens and the moves a
// user makes there (PIN digits, pasting a key). Tests of other screens start
// from it to sign up the way a user does.
#include <string>

#include "identity/crypto/Libsodium.h"
#include "identity/keystore/SignUpAndIn.h"
#include "identity/pin/UnlockedIdentity.h"
#include "scenes/Scenes.h"
#include "tests/support/Phone.h"
#include "tests/support/TestAccount.h"

namespace qv::starttest {

inline const std::string kCanvas = "StartCanvas";
inline const std::string kWelcome = kCanvas + "/Welcome";
inline const std::string kSignIn = kCanvas + "/SignIn";
inline const std::string kSignInPanel = kSignIn + "/SignInPanel";
inline const std::string kPin = kCanvas + "/Pin";
inline const std::string kPinPad = kPin + "/PinPad";
inline const std::string kSignUpPanel = kPin + "/SignUpPanel";
inline const std::string kAutoLogin = kCanvas + "/PinForAutoLogin";
inline const std::string kUnlockPad = kAutoLogin + "/UnlockPin/PinPad";
inline const std::string kWarning = kAutoLogin + "/WarningPopup";
inline const std::string kSceneLoader = kCanvas + "/SceneLoader";
inline const std::string kOnboarding = kCanvas + "/Onboarding";

// The loading animation is over after this long.
inline constexpr int64_t kLoadingMs = 1300;

// A seed and its identity, made once per use.
using Key = test::TestAccount;

class StartPhone : public test::Phone {
  public:
    StartPhone() = default;
    explicit StartPhone(test::PhoneOptions options) : test::Phone(std::move(options)) {}

    // The start scene with its loading animation played.
    void open() {
        load(kStartScene);
        run(kLoadingMs);
    }
    void digits(const std::string& padPath, const std::string& pin) {
        for (char c : pin) tap(padPath + "/" + std::string(1, c));
    }
    std::string prompt(const std::string& padPath) { return text(padPath + "/EnterVerifyPin"); }
    Color promptColor(const std::string& padPath) {
        return view(padPath + "/EnterVerifyPin").textColor;
    }
    UnlockedIdentity& unlocked() { return UnlockedIdentity::of(app()); }
    SignUpAndIn& store() { return SignUpAndIn::of(app()); }

    // A stored account under pin, made the way sign-up makes it, then locked.
    void storeAccount(const std::string& pin) {
        SignUpAndIn::StartSignUp(app(), pin);
        forgetUnlockedIdentity(app());
    }
    // Sign-up from the welcome page, ending on the panel after sign-up.
    void signUp(const std::string& pin) {
        tap(kWelcome + "/SignUpBtn");
        digits(kPinPad, pin);
        digits(kPinPad, pin);
    }
    // From the panel after sign-up into the main scene; false when it never
    // shows.
    bool enterMainScene() {
        tap(kSignUpPanel + "/NextSceneBtn");
        if (!runUntilShown("MainCanvas/Message", 3000)) return false;
        run(100);
        return true;
    }
    void pasteKey(const std::string& key) {
        type(kSignInPanel + "/PrivateKeyInput", key);
        tap(kSignInPanel + "/SignInConfirmBtn");
    }
};

}  // namespace qv::starttest
