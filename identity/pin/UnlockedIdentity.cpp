/*
 * Holds the seed and PIN of the unlocked account and ties them to the key store.
 * UnlockedIdentity::of installs a link in SignUpAndIn, through which the store can write the seed,
 * read the PIN and clear the pad's digits. forgetUnlockedIdentity empties both sides, so the
 * account and the key store lock together.
 */
#include "identity/pin/UnlockedIdentity.h"

#include <memory>

#include "identity/crypto/Wipe.h"
#include "identity/keystore/SignUpAndIn.h"
#include "identity/pin/PinEntryState.h"
#include "platform/AppProcess.h"

namespace qv {
namespace {

// The key store's view of the PIN pad: the seed it unlocks lands in
// MyPrivateKeyMemory, the wallet slots open with userPin.
class PinPadKeyStoreLink final : public PinPadLink {
  public:
    explicit PinPadKeyStoreLink(AppProcess& app) : app_(app) {}
    void setPrivateKeyMemory(const std::string& seedHex) override {
        app_.account<UnlockedIdentity>().MyPrivateKeyMemory = seedHex;
    }
    void clearDigitsAndEntries() override {
        PinEntryState& s = PinEntryState::of(app_);
        s.ResetPIN1234();
        s.ResetPINAB();
    }
    std::string userPin() const override { return app_.account<UnlockedIdentity>().userPin; }

  private:
    AppProcess& app_;
};

}  // namespace

UnlockedIdentity::~UnlockedIdentity() {
    wipe(MyPrivateKeyMemory);
    wipe(userPin);
}

UnlockedIdentity& UnlockedIdentity::of(AppProcess& app) {
    UnlockedIdentity& id = app.account<UnlockedIdentity>();
    SignUpAndIn& store = SignUpAndIn::of(app);
    // Once a link of this type is in place, further calls leave it alone.
    if (!dynamic_cast<PinPadKeyStoreLink*>(store.pinPad.get())) {
        // Values a stand-in link was given before the pad linked in are kept.
        if (auto* held = dynamic_cast<HeldPinPadLink*>(store.pinPad.get())) {
            // Only empty fields take the held values, so a seed or PIN already set here wins; the
            // held copies are wiped before the link is replaced.
            if (id.MyPrivateKeyMemory.empty()) id.MyPrivateKeyMemory = held->MyPrivateKeyMemory;
            if (id.userPin.empty()) id.userPin = held->pin;
            wipe(held->MyPrivateKeyMemory);
            wipe(held->pin);
        }
        store.pinPad = std::make_shared<PinPadKeyStoreLink>(app);
    }
    return id;
}

void forgetUnlockedIdentity(AppProcess& app) {
    UnlockedIdentity& id = UnlockedIdentity::of(app);
    wipe(id.MyPrivateKeyMemory);
    wipe(id.userPin);
    SignUpAndIn& store = SignUpAndIn::of(app);
    wipe(store.PrivateKeyBeforeEncription);
    store.NewKeyPair.reset();
    // clear() alone would free the seed strings without overwriting them, so each is wiped first.
    for (auto& [name, seed] : store.walletKeyDictionary) wipe(seed);
    store.walletKeyDictionary.clear();
    store.walletNameDictionary.clear();
    store.walletPubDictionary.clear();
    store.walletAddressDictionary.clear();
    PinEntryState& pad = PinEntryState::of(app);
    pad.ResetPIN1234();
    pad.ResetPINAB();
    pad.MyPin.clear();
    // Without this, a PIN half typed at lock time would put the next digit in a later slot.
    pad.ButtonLevel = 0;
    pad.firstpin = true;
}

}  // namespace qv
