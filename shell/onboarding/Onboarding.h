/*
 * Declares the component that holds the introduction's views and its step count. The view pointers
 * start out null and are filled from outside; requireViews names those that must be set. The
 * button handlers change pages through the private helpers, and the count is shared with the
 * progress bar through the AppProcess.
 */
#pragma once
// The five-page introduction shown to a new user.
#include <array>
#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Wiring.h"

namespace qv {

class AppProcess;
class View;

class Onboarding : public Component {
  public:
    explicit Onboarding(AppProcess& app) : app_(app) {}

    View* OnboardingPage = nullptr;
    // Presses of Next since awake; from 0 to 4 it equals the index of the page on show.
    int32_t LevelIdentifier = 0;
    View* OnboardingAddFriend = nullptr;
    View* OnboardingGroupFriend = nullptr;
    View* OnboardingSendQuorvel = nullptr;
    View* OnboardingReadQuorvel = nullptr;
    View* OnboardingEnjoyQuorvel = nullptr;
    View* OnboardingHeader = nullptr;
    View* OnboardingContents = nullptr;
    View* LevelControllingAnimation = nullptr;  // carries the page animation
    View* NextButton = nullptr;
    View* StartQuorvelButton = nullptr;
    View* SceneLoader = nullptr;

    void awake() override;  // the screen is first loaded

    void OnboardingNextButton();
    void OnboardingNextButtonClick(int32_t level);
    void LevelStop();
    void StartQuorvel();

  private:
    std::array<View*, 5> pictures() const;
    // The index is used on the page table unchecked, so callers must keep it within the range.
    void setPage(int index);  // 0..4: title and text
    void setAnimation(float value);

    AppProcess& app_;

  public:
    // Every View pointer above is listed; a newly added one needs its own entry here.
    void requireViews(RequiredViews& need) const override {
        need(OnboardingPage, "OnboardingPage");
        need(OnboardingAddFriend, "OnboardingAddFriend");
        need(OnboardingGroupFriend, "OnboardingGroupFriend");
        need(OnboardingSendQuorvel, "OnboardingSendQuorvel");
        need(OnboardingReadQuorvel, "OnboardingReadQuorvel");
        need(OnboardingEnjoyQuorvel, "OnboardingEnjoyQuorvel");
        need(OnboardingHeader, "OnboardingHeader");
        need(OnboardingContents, "OnboardingContents");
        need(LevelControllingAnimation, "LevelControllingAnimation");
        need(NextButton, "NextButton");
        need(StartQuorvelButton, "StartQuorvelButton");
        need(SceneLoader, "SceneLoader");
    }
};

}  // namespace qv
