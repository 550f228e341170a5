#pragma once
// The loading animation of the start scene. Its clip calls
// StartLoadingAnimation at the start point and LoadingAnimationDone at the end.
#include "platform/engine/Component.h"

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
};

}  // namespace qv
