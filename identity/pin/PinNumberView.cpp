/*
 * Turns four digit presses into one PIN and sends it down one of four paths: confirming a payment,
 * unlocking the stored account, or the first or second entry of a new PIN. ButtonClickBehaviour
 * picks the path from isWallet, the preferences, a pasted key in SignUpAndIn and firstpin. Digits
 * and entries live in the shared PinEntryState, while a successful unlock, sign-up or sign-in
 * leaves the PIN in UnlockedIdentity. Both paths that test the stored PIN record the try with
 * recordPinTry, which decides how long the pad then refuses digits.
 */
#include "identity/pin/PinNumberView.h"

#include <exception>

#include "identity/crypto/Wipe.h"
#include "identity/keystore/SignUpAndIn.h"
#include "identity/pin/PinCheck.h"
#include "identity/pin/PinConfirmedSend.h"
#include "identity/pin/PinFeedback.h"
#include "identity/pin/PinThrottle.h"
#include "identity/pin/UnlockedIdentity.h"
#include "identity/pin/WaitTwo.h"
#include "identity/prefs/PrefKeys.h"
#include "platform/AppProcess.h"

namespace qv {
namespace {

void show(View* v, bool shown) {
    if (v) v->setActive(shown);
}

}  // namespace

PinNumberView::PinNumberView(AppProcess& app) : app_(app) {
    UnlockedIdentity::of(app_);  // the key store reports to this pad's state
}

bool PinNumberView::underAutoLogin() const {
    const View* parent = view().parent();
    const View* grand = parent ? parent->parent() : nullptr;
    return grand && grand->name == "PinForAutoLogin";
}

void PinNumberView::ResetPIN1234(AppProcess& app) {
    PinEntryState::of(app).ResetPIN1234();
}

void PinNumberView::ResetPINAB(AppProcess& app) {
    PinEntryState::of(app).ResetPINAB();
}

void PinNumberView::onEnable() {
    PinEntryState& s = PinEntryState::of(app_);
    tryCount = 0;
    s.firstpin = true;
    s.ResetPIN1234();
    s.ResetPINAB();
    pinprompt::show(EnterVerifyPin, pinprompt::EnterPin);
    // The flag is dropped first, so a countdown from an earlier showing does not count; the
    // refresh below replaces EnterPin only if a wait still runs.
    countdown_.hide();
    if (checksStoredPin()) countdown_.refresh(app_, EnterVerifyPin, pinprompt::EnterPin);
    if (underAutoLogin()) {
        show(WarningPopup, false);
        // Back at the unlock pad: a pasted key the user walked away from is
        // dropped, so these digits unlock the stored account.
        wipe(SignUpAndIn::of(app_).PrivateKeyBeforeEncription);
    }
}

// With an account stored and no pasted key this is true; a waiting key makes it false, so the
// digits become a new PIN. In wallet mode it is true whatever else holds.
bool PinNumberView::checksStoredPin() const {
    const bool keyWaiting = !SignUpAndIn::of(app_).PrivateKeyBeforeEncription.empty();
    return isWallet || (prefkeys::hasAccount(app_.prefs()) && !keyWaiting);
}

void PinNumberView::update(float /*dt*/) {
    if (countdown_.shown()) countdown_.refresh(app_, EnterVerifyPin, pinprompt::EnterPin);
}

void PinNumberView::OnclickDigit(int digit) {
    if (digit < 0 || digit > 9) return;
    PinEntryState::of(app_).MyPin = std::to_string(digit);
    ButtonClickBehaviour();
}

void PinNumberView::DeleteClickBehaviour() {
    pressDelete(PinEntryState::of(app_), dots);
}

void PinNumberView::ButtonClickBehaviour() {
    PinEntryState& s = PinEntryState::of(app_);
    // While wrong PINs make the pad wait, no digit is taken.
    if (checksStoredPin() && countdown_.refresh(app_, EnterVerifyPin, pinprompt::EnterPin)) return;
    std::optional<std::string> pin = pressDigit(s, dots);
    if (!pin) return;
    // A pasted key waiting for its PIN puts the pad in new-PIN mode even while
    // the old account (still unlockable until the sign-in commits) exists.
    if (isWallet)
        walletCheck(*pin);
    else if (checksStoredPin())
        unlock(*pin);
    else if (s.firstpin)
        firstEntry(*pin);
    else
        secondEntry(*pin);
    wipe(*pin);
}

void PinNumberView::walletCheck(const std::string& pin) {
    PinEntryState& s = PinEntryState::of(app_);
    s.pinnumA = pin;
    std::optional<std::string> seed = openAccountWithPin(app_.prefs(), pin);
    // Recorded right or wrong: a right PIN clears the stored count, a wrong one may start the wait
    // that the refresh below shows.
    recordPinTry(app_.prefs(), seed.has_value(), app_.clock().unixMs());
    if (seed) {
        wipe(*seed);
        show(loadingPopup, true);
        if (WalletMain)
            if (auto* send = WalletMain->get<PinConfirmedSend>()) send->SendToken();
    } else {
        vibrateOnWrongPin(app_);
        // tryCount is raised after this test, so 4 means four earlier wrong PINs and the pop-up
        // comes with the fifth; a sixth does not repeat it.
        if (tryCount == 4)
            SignUpAndIn::of(app_).wallet->showWalletPopUp(std::string(pinprompt::WalletPinWrong));
        pinprompt::show(EnterVerifyPin, pinprompt::PinWrong, true);
        countdown_.refresh(app_, EnterVerifyPin, pinprompt::EnterPin);
        ++tryCount;
    }
    s.ResetPIN1234();
    s.ResetPINAB();
}

void PinNumberView::unlock(const std::string& pin) {
    PinEntryState& s = PinEntryState::of(app_);
    s.pinnumA = pin;
    std::optional<std::string> seed = openAccountWithPin(app_.prefs(), pin);
    recordPinTry(app_.prefs(), seed.has_value(), app_.clock().unixMs());
    if (!seed) {
        vibrateOnWrongPin(app_);
        pinprompt::show(EnterVerifyPin, pinprompt::PinWrong, true);
        // Must follow the PinWrong prompt: from the fifth wrong PIN in a row the countdown
        // overwrites it, while after the first four no wait runs and PinWrong stays.
        countdown_.refresh(app_, EnterVerifyPin, pinprompt::EnterPin);
        return;
    }
    UnlockedIdentity& id = UnlockedIdentity::of(app_);
    id.MyPrivateKeyMemory = std::move(*seed);
    show(SceneLoader, true);
    // Seed and PIN are both set before GetAllWalletDictionary, because the wallet slots open with
    // userPin.
    id.userPin = pin;
    SignUpAndIn::GetAllWalletDictionary(app_);
    waitTwo(app_);
    pinprompt::show(EnterVerifyPin, pinprompt::EnterPin);
}

void PinNumberView::firstEntry(const std::string& pin) {
    PinEntryState& s = PinEntryState::of(app_);
    s.pinnumA = pin;
    s.ResetPIN1234();
    s.firstpin = false;
    pinprompt::show(EnterVerifyPin, pinprompt::VerifyPin);
}

void PinNumberView::secondEntry(const std::string& pin) {
    PinEntryState& s = PinEntryState::of(app_);
    s.pinnumB = pin;
    s.ResetPIN1234();
    if (s.pinnumA != s.pinnumB) {
        vibrateOnWrongPin(app_);
        pinprompt::show(EnterVerifyPin, pinprompt::PinDifferent, true);
        // Entries 1234 and 1243 end here: the next four digits overwrite pinnumA as a new first
        // entry, and a pasted key keeps waiting.
        s.firstpin = true;
        return;
    }
    if (SignUpAndIn::of(app_).PrivateKeyBeforeEncription.empty())
        signUp(pin);
    else
        signIn(pin);
}

void PinNumberView::signUp(const std::string& pin) {
    try {
        SignUpAndIn::StartSignUp(app_, pin);
        UnlockedIdentity::of(app_).userPin = pin;
        SignUpAndIn::GetAllWalletDictionary(app_);
        show(SignUpPanel, true);
    } catch (const std::exception&) {
        app_.log().write("StartSignUp error");
        // Without this the next four digits would be compared with the old pinnumA instead of
        // starting a new pair of entries.
        PinEntryState::of(app_).firstpin = true;
        pinprompt::show(EnterVerifyPin, pinprompt::NotSaved, true);
    }
}

void PinNumberView::signIn(const std::string& pin) {
    try {
        SignUpAndIn::StartSignIn(app_, pin);
        UnlockedIdentity::of(app_).userPin = pin;
        show(SceneLoader, true);
        SignUpAndIn::GetAllWalletDictionary(app_);
        waitTwo(app_);
        pinprompt::show(EnterVerifyPin, pinprompt::EnterPin);
    } catch (const std::exception&) {
        app_.log().write("StartSignIn error");  // the step ends; nothing was stored
        PinEntryState::of(app_).firstpin = true;
        pinprompt::show(EnterVerifyPin, pinprompt::NotSaved, true);
    }
}

// signUp only opens SignUpPanel, so moving on waits for this button; unlock and signIn call
// waitTwo themselves.
void PinNumberView::PopUpNextScene() {
    show(SceneLoader, true);
    waitTwo(app_);
}

}  // namespace qv
