/*
 * Wipes the digits and entries of the shared pad state; neither reset touches MyPin, ButtonLevel
 * or firstpin, so callers set those themselves.
 */
#include "identity/pin/PinEntryState.h"

#include "identity/crypto/Wipe.h"
#include "platform/AppProcess.h"

namespace qv {
namespace {}  // namespace

void PinEntryState::ResetPIN1234() {
    wipe(pinnum1);
    wipe(pinnum2);
    wipe(pinnum3);
    wipe(pinnum4);
}

void PinEntryState::ResetPINAB() {
    wipe(pinnumA);
    wipe(pinnumB);
}

PinEntryState& PinEntryState::of(AppProcess& app) {
    return app.state<PinEntryState>();
}

}  // namespace qv
