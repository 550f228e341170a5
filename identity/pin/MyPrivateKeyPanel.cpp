/*
 * Copies the unlocked seed into the view on each showing; hiding wipes that copy and leaves the
 * key in UnlockedIdentity for other uses.
 */
#include "identity/pin/MyPrivateKeyPanel.h"

#include "identity/crypto/Wipe.h"
#include "identity/pin/UnlockedIdentity.h"
#include "platform/AppProcess.h"

namespace qv {

MyPrivateKeyPanel::MyPrivateKeyPanel(AppProcess& app) : app_(app) {}

void MyPrivateKeyPanel::onEnable() {
    if (PrivateKeyText) PrivateKeyText->text = UnlockedIdentity::of(app_).MyPrivateKeyMemory;
}

void MyPrivateKeyPanel::onDisable() {
    if (!PrivateKeyText) return;
    wipe(PrivateKeyText->text);
}

}  // namespace qv
