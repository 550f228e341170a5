#pragma once
// The frame-rate policy: the screen is drawn every frame while something moves
// or the user touches the screen, otherwise only every tenth frame. The flags it
// reads live in the process (app.fps); any screen raises one while it animates,
// burns, scrolls or is typed into.
#include "platform/AppProcess.h"
#include "platform/engine/Component.h"

namespace qv {

class FpsController : public Component {
  public:
    static constexpr int kIdleFrameInterval = 10;
    static constexpr int kTargetFrameRate = 60;

    explicit FpsController(AppProcess& app) : app_(app) {}

    // Policy start: every flag down, vsync and 60 fps, and the "Vibration"
    // switch turned on when it was never set.
    static void policyStart(AppProcess& app);
    // Policy decision for one frame: recomputes IsScroll from FpsInteger and
    // returns the draw interval, 1 (every frame) or 10.
    static int frameInterval(FrameRateFlags& flags, const InputState& input);

    void awake() override;                  // at creation, once per scene
    void update(float dtSeconds) override;  // every frame

  private:
    AppProcess& app_;
};

}  // namespace qv
