#pragma once
// Flag keeping of views that animate while shown (the QR view, the connecting
// indicator) and of buttons that end a scroll.
#include "platform/AppProcess.h"
#include "platform/engine/Component.h"
#include "platform/engine/View.h"
#include "platform/engine/Wiring.h"

namespace qv {

class AnimationOnDisable : public Cloneable<AnimationOnDisable> {
  public:
    explicit AnimationOnDisable(AppProcess& app) : app_(app) {}
    void remap(const ViewMap& map) override;

    bool isQR = false;
    bool isConnecting = false;
    bool isON = false;
    View* SetActiveObj = nullptr;

    void onEnable() override;   // when shown
    void onDisable() override;  // when hidden: IsPlayingAnimation cleared
    void SetObjectOn();
    void SetObjectOff();
    void ButtonClickFpsControl();  // clears IsScroll

  private:
    AppProcess& app_;

  public:
    void requireViews(RequiredViews& need) const override {
        if (isConnecting) need(SetActiveObj, "SetActiveObj");
    }
};

}  // namespace qv
