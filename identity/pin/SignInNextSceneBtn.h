#pragma once
// The button that leads on after sign-up: usable once an account key is stored.
#include "identity/prefs/PrefKeys.h"
#include "platform/AppProcess.h"
#include "platform/engine/Component.h"
#include "platform/engine/Wiring.h"

namespace qv {

class SignInNextSceneBtn : public Component {
  public:
    explicit SignInNextSceneBtn(AppProcess& app) : app_(app) {}
    View* NextSceneBtn = nullptr;
    void onEnable() override {
        if (NextSceneBtn && !app_.prefs().GetString(prefkeys::MyPrivateKey).empty())
            NextSceneBtn->interactable = true;
    }

  private:
    AppProcess& app_;

  public:
    void requireViews(RequiredViews& need) const override { need(NextSceneBtn, "NextSceneBtn"); }
};

}  // namespace qv
