/*
 * Takes digits one at a time and moves through three stages: the current PIN, the new PIN, and its
 * repeat. VerifyPin and firstpin say which stage a completed PIN belongs to, and the entry state
 * is shared through PinEntryState. The verified current PIN is kept in currentPin_, because
 * StartSignIn needs it to decrypt the wallets before encrypting them under the new one. It is
 * wiped on success, on restart and when the panel is hidden.
 */
#include "identity/pin/PinChange.h"

#include <exception>

#include "identity/crypto/Wipe.h"
#include "identity/keystore/SignUpAndIn.h"
#include "identity/pin/PinCheck.h"
#include "identity/pin/PinFeedback.h"
#include "identity/pin/PinThrottle.h"
#include "identity/pin/UnlockedIdentity.h"
#include "identity/prefs/PrefKeys.h"
#include "platform/AppProcess.h"

namespace qv {
namespace {}  // namespace

PinChange::PinChange(AppProcess& app) : app_(app) {
    UnlockedIdentity::of(app_);
}

void PinChange::onEnable() {
    PinEntryState& s = PinEntryState::of(app_);
    s.firstpin = true;
    VerifyPin = true;
    s.ResetPIN1234();
    s.ResetPINAB();
    wipe(currentPin_);
    pinprompt::show(EnterVerifyPin, pinprompt::EnterCurrentPin);
    countdown_.hide();
    countdown_.refresh(app_, EnterVerifyPin, pinprompt::EnterCurrentPin);
}

void PinChange::update(float /*dt*/) {
    if (countdown_.shown()) countdown_.refresh(app_, EnterVerifyPin, pinprompt::EnterCurrentPin);
}

void PinChange::onDisable() {
    wipe(currentPin_);
}

// Goes back to the first stage but leaves the prompt alone, so the caller shows the fitting one.
void PinChange::restart() {
    PinEntryState& s = PinEntryState::of(app_);
    VerifyPin = true;
    s.firstpin = true;
    s.ResetPIN1234();
    s.ResetPINAB();
    wipe(currentPin_);
}

void PinChange::OnclickDigit(int digit) {
    if (digit < 0 || digit > 9) return;
    PinEntryState::of(app_).MyPin = std::to_string(digit);
    ButtonClickBehaviour();
}

void PinChange::DeleteClickBehaviour() {
    pressDelete(PinEntryState::of(app_), dots);
}

// Expects the pressed digit in MyPin, and acts only when pressDigit hands back a completed PIN.
void PinChange::ButtonClickBehaviour() {
    PinEntryState& s = PinEntryState::of(app_);
    // The current PIN is a PIN tried like any other: the same waits apply.
    const bool checking = VerifyPin && prefkeys::hasAccount(app_.prefs());
    if (checking && countdown_.refresh(app_, EnterVerifyPin, pinprompt::EnterCurrentPin)) return;
    std::optional<std::string> pin = pressDigit(s, dots);
    if (!pin) return;
    if (checking) {
        verifyCurrent(*pin);
    } else if (s.firstpin) {
        s.pinnumA = *pin;
        s.ResetPIN1234();
        s.firstpin = false;
        pinprompt::show(EnterVerifyPin, pinprompt::VerifyNewPin);
    } else {
        confirmNew(*pin);
    }
    wipe(*pin);
}

void PinChange::verifyCurrent(const std::string& pin) {
    PinEntryState& s = PinEntryState::of(app_);
    s.pinnumA = pin;
    std::optional<std::string> seed = openAccountWithPin(app_.prefs(), pin);
    // Right and wrong tries are both recorded, and before the countdown is refreshed below, so
    // that a wait takes this try into account.
    recordPinTry(app_.prefs(), seed.has_value(), app_.clock().unixMs());
    if (!seed) {
        vibrateOnWrongPin(app_);
        pinprompt::show(EnterVerifyPin, pinprompt::PinWrong, true);
        countdown_.refresh(app_, EnterVerifyPin, pinprompt::EnterCurrentPin);
        return;
    }
    UnlockedIdentity::of(app_).MyPrivateKeyMemory = std::move(*seed);
    currentPin_ = pin;
    // firstpin is still true from onEnable or restart, so the next completed PIN becomes the new
    // one in pinnumA.
    VerifyPin = false;
    pinprompt::show(EnterVerifyPin, pinprompt::EnterNewPin);
}

void PinChange::confirmNew(const std::string& pin) {
    PinEntryState& s = PinEntryState::of(app_);
    s.pinnumB = pin;
    s.ResetPIN1234();
    if (s.pinnumA != s.pinnumB) {
        vibrateOnWrongPin(app_);
        pinprompt::show(EnterVerifyPin, pinprompt::PinDifferent, true);
        // Only the new PIN is asked for again; VerifyPin stays false, so the current PIN still
        // counts as verified.
        s.firstpin = true;
        return;
    }
    UnlockedIdentity& id = UnlockedIdentity::of(app_);
    // Without the account key in memory and a verified current PIN there is
    // nothing to re-encrypt: the stored account stays as it is.
    if (!id.unlocked() || currentPin_.empty()) {
        restart();
        pinprompt::show(EnterVerifyPin, pinprompt::EnterCurrentPin);
        return;
    }
    try {
        // StartSignIn reads the key from this working field, so it must be set before the call.
        SignUpAndIn::of(app_).PrivateKeyBeforeEncription = id.MyPrivateKeyMemory;
        SignUpAndIn::StartSignIn(app_, pin, currentPin_);
        // Changed only after StartSignIn returns; if it throws, the old PIN stays the unlock PIN.
        id.userPin = pin;
        wipe(currentPin_);
        pinprompt::show(EnterVerifyPin, pinprompt::EnterPin);
        if (ChangeSuccessPanel) ChangeSuccessPanel->setActive(true);
    } catch (const std::exception&) {
        // Nothing was stored; the old PIN still opens the account and its wallets.
        app_.log().write("PinChange error");
        // currentPin_ is still held here, so the user can try again from the new PIN onwards.
        s.firstpin = true;
        pinprompt::show(EnterVerifyPin, pinprompt::NotSaved, true);
    }
}

}  // namespace qv
