#pragma once
// The two components that ready a PIN screen when it is shown: Login_Mgr on
// the sign-up/sign-in choice (a PIN chosen from there makes a new account),
// PIN_Mgr on a pad's page.
#include "identity/pin/PinDots.h"
#include "platform/engine/Component.h"

namespace qv {

class AppProcess;

class Login_Mgr : public Component {
  public:
    explicit Login_Mgr(AppProcess& app) : app_(app) {}
    PinDots dots;  // the dots of its pad
    void onEnable() override;

  private:
    AppProcess& app_;
};

class PIN_Mgr : public Component {
  public:
    explicit PIN_Mgr(AppProcess& app) : app_(app) {}
    PinDots dots;
    void onEnable() override;
    void onDisable() override { dots.hideAll(); }

  private:
    AppProcess& app_;
};

}  // namespace qv
