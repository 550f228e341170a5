/*
 * Steps the introduction through its pages. awake zeroes the step count and puts up the first
 * page's text; each press of Next then swaps text and picture, sets the animation running and
 * raises the count. The count is copied to the process-wide OnboardingCounters, where
 * ScreenBarStopper compares it with the marks passed to decide when the bar halts.
 */
#include "shell/onboarding/Onboarding.h"

#include "platform/AppProcess.h"
#include "shell/onboarding/OnboardingCounters.h"
#include "shell/onboarding/OnboardingPages.h"

namespace qv {
namespace {

void show(View* v, bool shown) {
    if (v) v->setActive(shown);
}

}  // namespace

std::array<View*, 5> Onboarding::pictures() const {
    return {OnboardingAddFriend, OnboardingGroupFriend, OnboardingSendQuorvel,
            OnboardingReadQuorvel, OnboardingEnjoyQuorvel};
}

void Onboarding::awake() {
    app_.state<OnboardingCounters>().LevelCounter = 0;
    LevelIdentifier = 0;
    setPage(0);
    app_.fps.IsQROn = true;  // full frame rate while the introduction runs
}

void Onboarding::setPage(int index) {
    const onboarding::Page& p = onboarding::kPages[static_cast<size_t>(index)];
    if (OnboardingHeader) OnboardingHeader->text = std::string(p.title);
    if (OnboardingContents) OnboardingContents->text = onboarding::text(p);
}

void Onboarding::setAnimation(float value) {
    if (!LevelControllingAnimation) return;
    if (Animator* a = LevelControllingAnimation->animator()) {
        a->setFloat("Animation Speed", value);
        a->speed = value;
    }
}

void Onboarding::OnboardingNextButton() {
    OnboardingNextButtonClick(LevelIdentifier);
}

void Onboarding::OnboardingNextButtonClick(int32_t level) {
    setAnimation(1);
    const auto pics = pictures();
    // Levels 0 to 2 lead to pages 1 to 3: level 1 hides pics[1], shows pics[2] and sets the text
    // of page 2. Level 3, like any other value, goes to the last page, where the start button
    // replaces Next.
    if (level >= 0 && level <= 2) {
        setPage(level + 1);
        show(pics[static_cast<size_t>(level)], false);
        show(pics[static_cast<size_t>(level) + 1], true);
    } else {
        setPage(4);
        show(OnboardingReadQuorvel, false);
        show(OnboardingEnjoyQuorvel, true);
        show(NextButton, false);
        show(StartQuorvelButton, true);
    }
    // After the second press both counts are 2, so the bar halts at its second mark.
    LevelIdentifier += 1;
    app_.state<OnboardingCounters>().LevelCounter = LevelIdentifier;
}

void Onboarding::LevelStop() {
    setAnimation(0);
}

void Onboarding::StartQuorvel() {
    LevelIdentifier = 0;
    show(SceneLoader, true);
    show(OnboardingPage, false);
}

}  // namespace qv
