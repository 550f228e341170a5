#pragma once
// The introduction's progress bar: its animation runs on to the next page
// mark and stops there. Each mark's event calls StopAnimation.
#include "platform/engine/Component.h"
#include "platform/engine/Wiring.h"

namespace qv {

class AppProcess;
class View;

class ScreenBarStopper : public Component {
  public:
    explicit ScreenBarStopper(AppProcess& app) : app_(app) {}
    View* AnimationBar = nullptr;  // the view that carries the bar animation

    void awake() override;  // AnimationStopper = 0
    void StopAnimation();

  private:
    AppProcess& app_;

  public:
    void requireViews(RequiredViews& need) const override { need(AnimationBar, "AnimationBar"); }
};

// Draws the bar: the fill's width follows the bar animation's clip time, one
// page per second of clip and one more for the first page.
class ProgressBarFill : public Component {
  public:
    View* AnimationBar = nullptr;
    View* Fill = nullptr;
    float fullWidth = 0;
    void update(float dt) override;

    void requireViews(RequiredViews& need) const override {
        need(AnimationBar, "AnimationBar");
        need(Fill, "Fill");
    }
};

}  // namespace qv
