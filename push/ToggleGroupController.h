#pragma once
// One on/off switch of the settings screen. Its state lives in the integer
// preference named by ToggleName (1 off, 2 on, 0 never set); the knob is the
// switch's clip: "AnimationSpeed" 1 runs it to the on end, -1 to the off end,
// 0 holds it. The push switch ("PushNotification") also tells the server.
//
//   auto& sw = switchView.add<ToggleGroupController>(app);
//   sw.ToggleName = "PushNotification";
//   sw.Knob = &knob;  sw.bindKnobAnimation();  ui::onClick(switchView, [&sw] { sw.OnClickToggle();
//   });
#include <cstdint>
#include <string>

#include "platform/AppProcess.h"
#include "platform/engine/Component.h"
#include "platform/engine/View.h"
#include "platform/engine/Wiring.h"

namespace qv {

class NetworkRequestEventHandler;

// Where the knob sits along the track at a point of its clip (0 off end, 1 on end).
float knobOffset(float clipTime01, float trackWidth, float knobSize);

class ToggleGroupController : public Component {
  public:
    static constexpr const char* kSpeed = "AnimationSpeed";

    explicit ToggleGroupController(AppProcess& app) : app_(app) {}

    std::string ToggleName;
    int32_t ToggleState = 0;
    Animator* ToggleAnimator = nullptr;  // the switch view's own animator
    View* AlertPopup = nullptr;
    NetworkRequestEventHandler* networkRequestEventHandler = nullptr;
    View* Knob = nullptr;  // moved along the track as the clip plays
    Color onColor{0.2f, 0.6f, 0.4f, 1};
    Color offColor{0.8f, 0.8f, 0.82f, 1};

    // Gives the switch view its knob clip, held at the off end, with the two end events.
    void bindKnobAnimation(float seconds = 0.2f);

    void onEnable() override;  // reads the state; an on switch runs its knob to the on end
    void update(float dt) override;

    void OnClickToggle();
    void OnAnimationEndPoint();     // on end of the clip
    void OnAnimationLStartPoint();  // off end of the clip
    void PopUpNotification();

    void requireViews(RequiredViews& need) const override { need(Knob, "Knob"); }

  private:
    void setDirection(float direction);
    void play(float direction);
    void hold();
    AppProcess& app_;
};

}  // namespace qv
