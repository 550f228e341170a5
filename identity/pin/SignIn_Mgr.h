#pragma once
// Sign-in on a new device with a pasted private key. The key waits in the key
// store until the new PIN is entered twice; the account stored on the device
// so far stays unlockable until that sign-in commits.
#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Wiring.h"

namespace qv {

class AppProcess;
class View;

class SignIn_Mgr : public Component {
  public:
    explicit SignIn_Mgr(AppProcess& app) : app_(app) {}

    View* PrivateKeyInput = nullptr;
    View* ErrorMsg = nullptr;
    View* ShowPrivateKeyByte = nullptr;
    View* BackBtn = nullptr;
    // What the back button does: close this screen, or (an account exists)
    // lead on to the next page. Set by the scene.
    std::function<void()> closePage;
    std::function<void()> toNextPage;

    void awake() override;
    void onEnable() override;

    void ByteChecker();  // on every change of the input
    void SignIn();       // the sign-in button
    void Back();         // the back button

  private:
    AppProcess& app_;
    bool backLeadsOn_ = false;

  public:
    void requireViews(RequiredViews& need) const override {
        need(PrivateKeyInput, "PrivateKeyInput");
        need(ErrorMsg, "ErrorMsg");
        need(ShowPrivateKeyByte, "ShowPrivateKeyByte");
        need(BackBtn, "BackBtn");
    }
};

}  // namespace qv
