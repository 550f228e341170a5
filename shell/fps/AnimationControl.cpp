#include "shell/fps/AnimationControl.h"

namespace qv {

void AnimationControl::onEnable() {
    // A screen hidden other than by its back animation (a tab change, a hide
    // by code) must open forward again, not play backward and hide itself.
    if (Animator* a = anim()) {
        a->setFloat("Animation Speed", 1);
        a->speed = 1;
    }
    if (BackgroundPanel) BackgroundPanel->setActive(true);
}

// Hidden before its clip reached an end (closed by code while opening), the
// end's stop never comes: the flag it raised is lowered here instead, or the
// screen would be drawn at full rate for good.
void AnimationControl::onDisable() {
    if (Animator* a = anim(); a && a->playing()) app_.fps.IsPlayingAnimation = false;
}

void AnimationControl::StartBackAnimation() {
    if (Animator* a = anim()) {
        a->setFloat("Animation Speed", -1);
        a->speed = 1;
    }
    app_.fps.IsPlayingAnimation = true;
}

void AnimationControl::stopForward(bool qr) {
    Animator* a = anim();
    if (a && a->getFloat("Animation Speed") == 1) {
        app_.fps.IsPlayingAnimation = false;
        a->setFloat("Animation Speed", -1);
        a->speed = 0;
        if (!qr) {
            app_.fps.IsBurning = false;
            if (BackgroundPanel) BackgroundPanel->setActive(false);
        }
    } else {
        app_.fps.IsPlayingAnimation = true;
    }
}

void AnimationControl::stopBackward(bool qr) {
    Animator* a = anim();
    if (a && a->getFloat("Animation Speed") == -1) {
        app_.fps.IsPlayingAnimation = false;
        a->setFloat("Animation Speed", 1);
        a->speed = 0;
        if (CurrentPanel) CurrentPanel->setActive(false);
        if (qr && BackgroundPanel) BackgroundPanel->setActive(false);
    } else {
        app_.fps.IsPlayingAnimation = true;
    }
}

void AnimationControl::StopForwardAnimation() {
    stopForward(false);
}
void AnimationControl::StopForwardAnimationQR() {
    stopForward(true);
}
void AnimationControl::StopBackwardAnimation() {
    stopBackward(false);
}
void AnimationControl::StopBackwardAnimationQR() {
    stopBackward(true);
}
void AnimationControl::SetPlayingAniBool() {
    app_.fps.IsPlayingAnimation = true;
}

void AnimationControl::bindClipEvents(bool qr) {
    Animator* a = anim();
    if (!a) a = &view().addAnimator(0.3f);
    // Bound to this component, so that a copy of the view stops its own copy.
    a->addEvent(0.f, *this, [qr](Component& c) {
        auto& self = static_cast<AnimationControl&>(c);
        qr ? self.StopBackwardAnimationQR() : self.StopBackwardAnimation();
    });
    a->addEvent(a->length(), *this, [qr](Component& c) {
        auto& self = static_cast<AnimationControl&>(c);
        qr ? self.StopForwardAnimationQR() : self.StopForwardAnimation();
    });
}

AnimationControl& addScreenAnimation(View& view, AppProcess& app, float clipSeconds, bool qr) {
    if (!view.animator()) view.addAnimator(clipSeconds);
    auto& control = view.add<AnimationControl>(app);
    control.CurrentPanel = &view;
    control.bindClipEvents(qr);
    return control;
}

void AnimationControl::remap(const ViewMap& map) {
    BackgroundPanel = map(BackgroundPanel);
    CurrentPanel = map(CurrentPanel);
}

}  // namespace qv
