#include "identity/pin/PinEntryState.h"

#include <sodium.h>

#include "platform/AppProcess.h"

namespace qv {
namespace {

void wipe(std::string& s) {
    if (!s.empty()) sodium_memzero(s.data(), s.size());
    s.clear();
}

}  // namespace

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
