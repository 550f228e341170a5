#pragma once
// The five-page introduction shown to a new user.
#include <array>
#include <cstdint>

#include "platform/engine/Component.h"

namespace qv {

class AppProcess;
class View;

class Onboarding : public Component {
  public:
    explicit Onboarding(AppProcess& app) : app_(app) {}

    View* OnboardingPage = nullptr;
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
    void setPage(int index);  // 0..4: title and text
    void setAnimation(float value);

    AppProcess& app_;
};

}  // namespace qv
