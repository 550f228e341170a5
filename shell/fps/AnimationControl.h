#pragma once
// Screen animations. Every animated view has an animator with the float
// parameter "Animation Speed" (1 forward, -1 backward) and a player speed
// (1 running, 0 frozen); events at the clip's start and end points call the
// stop operations, which leave the clip resting and the flags right.
//
// Cycle of a screen: shown (plays forward) -> resting at the end point
// (StopForwardAnimation) -> back button (StartBackAnimation) -> start point
// (StopBackwardAnimation: panel hidden) -> shown again later.
#include "platform/AppProcess.h"
#include "platform/engine/Component.h"
#include "platform/engine/View.h"
#include "platform/engine/Wiring.h"

namespace qv {

class AnimationControl : public Cloneable<AnimationControl> {
  public:
    explicit AnimationControl(AppProcess& app) : app_(app) {}
    void remap(const ViewMap& map) override;

    View* BackgroundPanel = nullptr;
    View* CurrentPanel = nullptr;

    void onEnable() override;   // plays forward; shows BackgroundPanel
    void onDisable() override;  // hidden mid-play: the clip's flag is lowered
    void StartBackAnimation();
    void StopForwardAnimation();     // end point
    void StopForwardAnimationQR();   // end point, leaves IsBurning and BackgroundPanel
    void StopBackwardAnimation();    // start point
    void StopBackwardAnimationQR();  // start point, also hides BackgroundPanel
    void SetPlayingAniBool();

    // Binds the start and end events of this view's clip to the stop operations.
    void bindClipEvents(bool qr = false);

  private:
    Animator* anim() const { return view().animator(); }
    void stopForward(bool qr);
    void stopBackward(bool qr);
    AppProcess& app_;

  public:
    void requireViews(RequiredViews& need) const override {
        need(CurrentPanel, "CurrentPanel");  // BackgroundPanel is optional
    }
};

// Gives a view an animator of `clipSeconds` with an AnimationControl bound to
// its start and end points; CurrentPanel is the view itself.
AnimationControl& addScreenAnimation(View& view, AppProcess& app, float clipSeconds = 0.3f,
                                     bool qr = false);

}  // namespace qv
