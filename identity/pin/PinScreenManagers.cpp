/*
 * Puts the shared PIN entry back to its first digit and first entry when a screen is shown, so a
 * half-typed PIN does not carry over.
 */
#include "identity/pin/PinScreenManagers.h"

#include "identity/crypto/Wipe.h"
#include "identity/keystore/SignUpAndIn.h"
#include "platform/AppProcess.h"

namespace qv {
namespace {

void readyForFirstEntry(PinEntryState& s) {
    s.ResetPIN1234();
    s.ResetPINAB();
    s.firstpin = true;
    s.ButtonLevel = 0;
}

}  // namespace

void Login_Mgr::onEnable() {
    readyForFirstEntry(PinEntryState::of(app_));
    dots.hideAll();
    // A key left waiting would send the pad to signIn instead of signUp.
    wipe(SignUpAndIn::of(app_).PrivateKeyBeforeEncription);
}

void PIN_Mgr::onEnable() {
    readyForFirstEntry(PinEntryState::of(app_));
    dots.hideAll();
}

}  // namespace qv
