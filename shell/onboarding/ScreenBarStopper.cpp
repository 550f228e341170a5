#include "shell/onboarding/ScreenBarStopper.h"

#include "platform/AppProcess.h"
#include "shell/onboarding/OnboardingCounters.h"

namespace qv {

void ScreenBarStopper::awake() {
    app_.state<OnboardingCounters>().AnimationStopper = 0;
}

void ScreenBarStopper::StopAnimation() {
    OnboardingCounters& c = app_.state<OnboardingCounters>();
    c.AnimationStopper += 1;
    if (c.AnimationStopper != c.LevelCounter || !AnimationBar) return;
    if (Animator* a = AnimationBar->animator()) {
        a->setFloat("Animation Speed", 0);
        a->speed = 0;
    }
}

void ProgressBarFill::update(float /*dt*/) {
    if (!AnimationBar || !Fill || !AnimationBar->animator()) return;
    // The clip runs from page 1 (time 0) to the last page (its end): the
    // first page already shows its share of the tour, the last all of it.
    const Animator& a = *AnimationBar->animator();
    const float pages = a.length() + 1;
    const float w = fullWidth * (a.time() + 1) / pages;
    Fill->setActive(w >= 1);  // a width of 0 would mean the parent's width
    if (w < 1) return;
    Fill->size.x = w;
    Fill->position.x = (w - fullWidth) / 2;  // grows from the left end
}

}  // namespace qv
