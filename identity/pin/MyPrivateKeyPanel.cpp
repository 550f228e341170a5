#include "identity/pin/MyPrivateKeyPanel.h"

#include <sodium.h>

#include "identity/pin/UnlockedIdentity.h"
#include "platform/AppProcess.h"

namespace qv {

MyPrivateKeyPanel::MyPrivateKeyPanel(AppProcess& app) : app_(app) {}

void MyPrivateKeyPanel::onEnable() {
    if (PrivateKeyText) PrivateKeyText->text = UnlockedIdentity::of(app_).MyPrivateKeyMemory;
}

void MyPrivateKeyPanel::onDisable() {
    if (!PrivateKeyText) return;
    std::string& t = PrivateKeyText->text;
    if (!t.empty()) sodium_memzero(t.data(), t.size());
    t.clear();
}

}  // namespace qv
