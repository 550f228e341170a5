#include "push/ToggleGroupController.h"

#include <algorithm>

#include "identity/prefs/PrefKeys.h"
#include "platform/engine/Effects.h"
#include "push/FirebaseInitializer.h"
#include "server_link/NetworkRequestEventHandler.h"

namespace qv {

float knobOffset(float clipTime01, float trackWidth, float knobSize) {
    const float travel = std::max(0.f, trackWidth - knobSize) / 2;
    return -travel + 2 * travel * std::clamp(clipTime01, 0.f, 1.f);
}

void ToggleGroupController::bindKnobAnimation(float seconds) {
    Animator& a = view().animator() ? *view().animator() : view().addAnimator(seconds);
    ToggleAnimator = &a;
    setDirection(0);
    a.speed = 0;
    a.addEvent(0.f, *this, [](Component& c) {
        static_cast<ToggleGroupController&>(c).OnAnimationLStartPoint();
    });
    a.addEvent(a.length(), *this,
               [](Component& c) { static_cast<ToggleGroupController&>(c).OnAnimationEndPoint(); });
    // The knob moves; the switch itself stays put while its clip plays.
    if (!view().get<ViewMotion>()) view().add<ViewMotion>(ViewMotion::None);
}

void ToggleGroupController::setDirection(float direction) {
    // The switch's clip calls its multiplier "AnimationSpeed"; the engine plays
    // every clip at "Animation Speed". Both say the same.
    ToggleAnimator->setFloat(kSpeed, direction);
    ToggleAnimator->setFloat("Animation Speed", direction);
}

void ToggleGroupController::play(float direction) {
    if (!ToggleAnimator) return;
    setDirection(direction);
    ToggleAnimator->speed = 1;
    // A knob already resting at that end gets no event from the clip: stop it here,
    // or the flag would keep the screen at full rate.
    if (direction < 0 && ToggleAnimator->time() <= 0) OnAnimationLStartPoint();
    if (direction > 0 && ToggleAnimator->time() >= ToggleAnimator->length()) OnAnimationEndPoint();
}

void ToggleGroupController::hold() {
    if (!ToggleAnimator) return;
    setDirection(0);
    ToggleAnimator->speed = 0;
}

void ToggleGroupController::onEnable() {
    if (!networkRequestEventHandler) {
        networkRequestEventHandler = view().get<NetworkRequestEventHandler>();
        if (!networkRequestEventHandler)
            networkRequestEventHandler = &view().add<NetworkRequestEventHandler>(app_);
    }
    ToggleState = app_.prefs().GetInt(ToggleName);
    if (ToggleState == prefkeys::On) play(1);
}

void ToggleGroupController::update(float /*dt*/) {
    if (!Knob || !ToggleAnimator) return;
    const float t = ToggleAnimator->normalizedTime();
    Knob->position.x = knobOffset(t, view().size.x, Knob->size.x);
    view().color = t >= 0.5f ? onColor : offColor;
}

void ToggleGroupController::OnClickToggle() {
    app_.fps.IsPlayingAnimation = true;
    const bool push = ToggleName == prefkeys::PushNotification.name;
    // The state first: a knob already at its end stops at once and looks at it.
    if (ToggleState == prefkeys::Off) {
        app_.prefs().SetInt(ToggleName, prefkeys::On);
        ToggleState = prefkeys::On;
        play(1);
        if (push) FirebaseInitializer::enableFCM(app_);
    } else {  // on, or never set
        app_.prefs().SetInt(ToggleName, prefkeys::Off);
        ToggleState = prefkeys::Off;
        play(-1);
        if (push) FirebaseInitializer::disableFCM(app_);
    }
}

void ToggleGroupController::OnAnimationEndPoint() {
    if (ToggleState != prefkeys::On) return;
    app_.fps.IsPlayingAnimation = false;
    hold();
}

void ToggleGroupController::OnAnimationLStartPoint() {
    if (ToggleState != prefkeys::Off) return;
    app_.fps.IsPlayingAnimation = false;
    hold();
}

void ToggleGroupController::PopUpNotification() {
    if (AlertPopup) AlertPopup->setActive(true);
}

}  // namespace qv
