#pragma once
// A loading decoration: each time it is shown, one of three slogans. On a
// loading screen (IsLoading) it also leads on to the next scene 1.5 s later.
#include <array>
#include <cstdint>
#include <random>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Wiring.h"

namespace qv {

class AppProcess;
class View;

class TextChanger : public Component {
  public:
    explicit TextChanger(AppProcess& app);

    static constexpr std::array<std::string_view, 3> kSlogans{
        "Do quorvel\nfor your privacy itself",
        "Your privacy is\nour priority",
        "Protect your private life\nwith quorvel",
    };
    static constexpr int64_t kSceneChangeMs = 1500;

    View* LoadingText = nullptr;
    bool IsLoading = false;

    void onEnable() override;

  private:
    AppProcess& app_;
    std::mt19937 random_;

  public:
    void requireViews(RequiredViews& need) const override { need(LoadingText, "LoadingText"); }
};

}  // namespace qv
