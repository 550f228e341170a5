#pragma once
// The loading animation of the start scene. Its clip calls
// StartLoadingAnimation at the start point and LoadingAnimationDone at the end.
#include "platform/engine/Component.h"
#include "platform/engine/Wiring.h"

namespace qv {

class AppProcess;
class View;

class LoadingPage : public Component {
  public:
    explicit LoadingPage(AppProcess& app) : app_(app) {}

    View* PinForAutoLogin = nullptr;  // the unlock pad
    View* LoadingCanvas = nullptr;

    void StartLoadingAnimation();  // shows the unlock pad when an account exists
    void LoadingAnimationDone();

  private:
    AppProcess& app_;

  public:
    void requireViews(RequiredViews& need) const override {
        need(PinForAutoLogin, "PinForAutoLogin");
        need(LoadingCanvas, "LoadingCanvas");
    }
};

}  // namespace qv
