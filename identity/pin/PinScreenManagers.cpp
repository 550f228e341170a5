#include "identity/pin/PinScreenManagers.h"

#include <sodium.h>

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
    std::string& waiting = SignUpAndIn::of(app_).PrivateKeyBeforeEncription;
    if (!waiting.empty()) sodium_memzero(waiting.data(), waiting.size());
    waiting.clear();
}

void PIN_Mgr::onEnable() {
    readyForFirstEntry(PinEntryState::of(app_));
    dots.hideAll();
}

}  // namespace qv
